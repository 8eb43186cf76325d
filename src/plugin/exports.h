// The entry points with their arguments as the host passes them. Every
// argument is 32 bits (records by address); an argument an entry point
// does not use is an Unused. The declarations are pinned against the
// family's export table at compile time (exports.cpp).
#pragma once
#include <cstdint>

#include "family/abi.h"
#include "family/host_records.h"

namespace zarvek {
using Unused = int32_t;
}  // namespace zarvek

// Seven 32-bit arguments: under stdcall the callee removes them, 7 x 4 = 28 bytes, so an entry
// point must keep all seven even when it reads none, or the host's stack is off after the call.
#define ZV_UNUSED7                                                \
  zarvek::Unused, zarvek::Unused, zarvek::Unused, zarvek::Unused, \
      zarvek::Unused, zarvek::Unused, zarvek::Unused

extern "C" {

// The ten numbered callbacks answer true without reading an argument or needing an open analysis.
bool ZARVEK_STDCALL CallBack10(ZV_UNUSED7) noexcept;
bool ZARVEK_STDCALL CallBack09(ZV_UNUSED7) noexcept;
bool ZARVEK_STDCALL CallBack08(ZV_UNUSED7) noexcept;
bool ZARVEK_STDCALL CallBack07(ZV_UNUSED7) noexcept;
bool ZARVEK_STDCALL CallBack06(ZV_UNUSED7) noexcept;
bool ZARVEK_STDCALL CallBack05(ZV_UNUSED7) noexcept;
bool ZARVEK_STDCALL CallBack04(ZV_UNUSED7) noexcept;
bool ZARVEK_STDCALL CallBack03(ZV_UNUSED7) noexcept;
bool ZARVEK_STDCALL CallBack02(ZV_UNUSED7) noexcept;
bool ZARVEK_STDCALL CallBack01(ZV_UNUSED7) noexcept;
// Takes two arguments instead of seven, so it removes 8 bytes; the answer is a constant 0.
int32_t ZARVEK_STDCALL CreateAnaObj(zarvek::Unused, zarvek::Unused) noexcept;
int32_t ZARVEK_STDCALL EditOpenAna(ZV_UNUSED7) noexcept;
int32_t ZARVEK_STDCALL GetNowImage(ZV_UNUSED7) noexcept;
bool ZARVEK_STDCALL ResumeReq(ZV_UNUSED7) noexcept;
bool ZARVEK_STDCALL SuspendReq(ZV_UNUSED7) noexcept;
bool ZARVEK_STDCALL KeyUp(ZV_UNUSED7) noexcept;
bool ZARVEK_STDCALL KeyPress(ZV_UNUSED7) noexcept;
// The controller gets a copy of the record's Key, so a change it makes to the key does not reach
// the host's record. Without an open analysis the answer is true.
bool ZARVEK_STDCALL KeyDown(zarvek::KeyEventRecord* key, zarvek::Unused,
                            zarvek::Unused, zarvek::Unused, zarvek::Unused,
                            zarvek::Unused, zarvek::Unused) noexcept;
bool ZARVEK_STDCALL ImageDblClick(ZV_UNUSED7) noexcept;
bool ZARVEK_STDCALL ImageClick(ZV_UNUSED7) noexcept;
// Clears WheelFlag in the host's record and answers true, whether or not an analysis is open.
bool ZARVEK_STDCALL ImageWheel(zarvek::WheelEventRecord* wheel, zarvek::Unused,
                               zarvek::Unused, zarvek::Unused, zarvek::Unused,
                               zarvek::Unused, zarvek::Unused) noexcept;
// A right-button release answers true before the panel is looked up and does not reach the
// controller.
bool ZARVEK_STDCALL ImageMouseOff(zarvek::MouseButtonRecord* mouse,
                                  zarvek::Unused, zarvek::ViewState* view,
                                  zarvek::Unused, zarvek::Unused,
                                  zarvek::DisplayMap* map,
                                  zarvek::Unused) noexcept;
// The panel leads to an image in two steps: with Slot 5 in the panel's entry of view and
// SlotImages[5] equal to 7 in map, the controller gets image 7. A panel without a valid image
// answers true and the move is dropped. No button is tested here, unlike in the press and release.
bool ZARVEK_STDCALL ImageMouseMove(zarvek::MouseMoveRecord* mouse,
                                   zarvek::Unused, zarvek::ViewState* view,
                                   zarvek::Unused, zarvek::Unused,
                                   zarvek::DisplayMap* map,
                                   zarvek::Unused) noexcept;
// Once the button and panel tests pass, the result is the controller's own answer; an exception
// turns it into true.
bool ZARVEK_STDCALL ImageMouseOn(zarvek::MouseButtonRecord* mouse,
                                 zarvek::Unused, zarvek::ViewState* view,
                                 zarvek::Unused, zarvek::Unused,
                                 zarvek::DisplayMap* map,
                                 zarvek::Unused) noexcept;
bool ZARVEK_STDCALL ChangeLevWin(ZV_UNUSED7) noexcept;
bool ZARVEK_STDCALL ChangeImage(ZV_UNUSED7) noexcept;
bool ZARVEK_STDCALL StartAnalysis(ZV_UNUSED7) noexcept;
// The request is read only while an analysis is open; otherwise the call does nothing and answers
// true.
bool ZARVEK_STDCALL CloseAnalysis(zarvek::CloseRequest* request, zarvek::Unused,
                                  zarvek::Unused, zarvek::Unused,
                                  zarvek::Unused, zarvek::Unused,
                                  zarvek::Unused) noexcept;
// True does not mean that an analysis opened: a refused host and a swallowed exception give it
// too. On refusal the host is told by a posted kMsgAnalysisEnded, provided start carries a window
// handle.
bool ZARVEK_STDCALL OpenAnalysis(zarvek::HostStartInfo* start,
                                 zarvek::vcl::List* images,
                                 zarvek::ViewState* view, zarvek::Unused,
                                 zarvek::Unused, zarvek::DisplayMap* map,
                                 zarvek::Unused) noexcept;
// Copies the seven characters of the version text, without a NUL.
void ZARVEK_STDCALL GetVersionNo(char* buffer) noexcept;

}  // extern "C"
