// The plug-in's export table: 30 stdcall entry points at fixed ordinals
// (the family's export table; the module definition file is made from
// it). Nine do work; the rest only answer. Every entry point that works
// is noexcept and runs inside the boundary (support/boundary.h): an
// error behind it is reported with its name, the documented result
// returned, and the library stays usable.
#include "plugin/exports.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <type_traits>

#include "family/export_table.h"
#include "family/host_messages.h"
#include "family/host_shape.h"
#include "measure/controller.h"
#include "plugin/analysis.h"
#include "support/boundary.h"
#include "support/version.h"

using namespace zarvek;

namespace {
const char kVersion[] = ZARVEK_VERSION_TEXT;
static_assert(sizeof kVersion - 1 == 7,
              "GetVersionNo gives seven characters, no more, no fewer");

// Bytes a stdcall function of this type removes from the stack.
template <typename R, typename... A>
constexpr int StackBytes(R(ZARVEK_STDCALL*)(A...) noexcept) {
  return (0 + ... + static_cast<int>((sizeof(A) + 3) / 4 * 4));
}
template <typename R>
constexpr bool ResultIs(const char* kind) {
  const char* want = std::is_same<R, bool>::value      ? "Bool"
                     : std::is_same<R, int32_t>::value ? "Zero32"
                                                       : "None";
  for (; *want && *want == *kind; ++want, ++kind) {
  }
  return *want == *kind;
}
template <typename R, typename... A>
constexpr bool Returns(R(ZARVEK_STDCALL*)(A...) noexcept, const char* kind) {
  return ResultIs<R>(kind);
}

#define ZV_PIN(name, ordinal, bytes, result, role)                     \
  static_assert(StackBytes(&::name) == (bytes),                        \
                #name " must remove " #bytes " bytes from the stack"); \
  static_assert(Returns(&::name, #result), #name " must return " #result);
ZARVEK_EXPORT_TABLE(ZV_PIN)
#undef ZV_PIN

// Resolves the panel under the mouse to an image index; -1 when the
// panel shows no image. A panel or image index the host's own tables do
// not hold is treated the same way rather than read past their ends.
int32_t PanelImage(int32_t panel, const ViewState* vs, const DisplayMap* map) {
  if (panel < 0 || panel >= vs->PanelCount || panel >= kMaxPanels) return -1;
  int32_t s = vs->Panels[panel].Slot;
  if (s < 0) return -1;
  int32_t image = map->SlotImages[s];
  if (image < 0 || image >= TheController()->ImageCount()) return -1;
  return image;
}
}  // namespace

#define ZV_ANSWER(name) \
  bool ZARVEK_STDCALL name(ZV_UNUSED7) noexcept { return true; }

extern "C" {

ZV_ANSWER(CallBack10)
ZV_ANSWER(CallBack09)
ZV_ANSWER(CallBack08)
ZV_ANSWER(CallBack07)
ZV_ANSWER(CallBack06)
ZV_ANSWER(CallBack05)
ZV_ANSWER(CallBack04)
ZV_ANSWER(CallBack03)
ZV_ANSWER(CallBack02)
ZV_ANSWER(CallBack01)
ZV_ANSWER(ResumeReq)
ZV_ANSWER(SuspendReq)
ZV_ANSWER(KeyUp)
ZV_ANSWER(KeyPress)
ZV_ANSWER(ImageDblClick)
ZV_ANSWER(ImageClick)
ZV_ANSWER(ChangeLevWin)
ZV_ANSWER(ChangeImage)

int32_t ZARVEK_STDCALL CreateAnaObj(Unused, Unused) noexcept { return 0; }
int32_t ZARVEK_STDCALL EditOpenAna(ZV_UNUSED7) noexcept { return 0; }
int32_t ZARVEK_STDCALL GetNowImage(ZV_UNUSED7) noexcept { return 0; }

void ZARVEK_STDCALL GetVersionNo(char* buffer) noexcept {
  // Exactly the seven characters, no terminating NUL.
  GuardedVoid("GetVersionNo",
              [&] { std::memcpy(buffer, kVersion, sizeof kVersion - 1); });
}

namespace {

// Says so to the user and ends the analysis for the host, once. No
// analysis stays open over a refusal: one that was open ends first, as a
// normal close ends it, and the one message tells the host of both.
bool HostFits(HostStartInfo* start, vcl::List* images) {
  std::string why;
  if (CheckHostShape(images, &why)) return true;
  HWND host =
      start ? reinterpret_cast<HWND>(static_cast<intptr_t>(start->HostWnd))
            : nullptr;
  EndTheAnalysisForRefusal(host);
  const std::string text =
      "Zarvek cannot work with this host: its objects are not of the "
      "shape Zarvek is built for.\n\n" +
      why + ".";
  MessageBoxA(host, text.c_str(), "Zarvek", MB_OK | MB_ICONERROR);
  if (host) PostMessageW(host, kMsgAnalysisEnded, 0, 0);
  return false;
}

}  // namespace

bool ZARVEK_STDCALL OpenAnalysis(HostStartInfo* start, vcl::List* images,
                                 ViewState* view, Unused, Unused,
                                 DisplayMap* map, Unused) noexcept {
  return Guarded("OpenAnalysis", true, [&] {
    // A host whose objects are not of the shape this library speaks is
    // refused before anything of it is touched.
    if (!HostFits(start, images)) return true;
    // The host opens one analysis at a time. Should it open another, the
    // first is ended quietly so that only one controller ever exists; a
    // placement it had under way ends as a close would end it (the
    // unfinished measurement goes, the host's controls come back), but
    // the host is not told that analysis ended.
    OpenTheAnalysis(start, images, view, map);
    return true;
  });
}

bool ZARVEK_STDCALL StartAnalysis(ZV_UNUSED7) noexcept {
  return Guarded("StartAnalysis", true, [&] {
    StartTheAnalysis();
    return true;
  });
}

bool ZARVEK_STDCALL CloseAnalysis(CloseRequest* request, Unused, Unused, Unused,
                                  Unused, Unused, Unused) noexcept {
  return Guarded("CloseAnalysis", true, [&] {
    if (TheController()) CloseTheAnalysis(request->Mode);
    return true;
  });
}

bool ZARVEK_STDCALL ImageMouseOn(MouseButtonRecord* r, Unused, ViewState* view,
                                 Unused, Unused, DisplayMap* map,
                                 Unused) noexcept {
  return Guarded("ImageMouseOn", true, [&] {
    if (r->Button == kRightButton || !TheController()) return true;
    int32_t image = PanelImage(r->Panel, view, map);
    if (image < 0) return true;
    return TheController()->MouseDown(image, r->Button, r->Shift, r->X, r->Y);
  });
}

bool ZARVEK_STDCALL ImageMouseMove(MouseMoveRecord* r, Unused, ViewState* view,
                                   Unused, Unused, DisplayMap* map,
                                   Unused) noexcept {
  return Guarded("ImageMouseMove", true, [&] {
    if (!TheController()) return true;
    int32_t image = PanelImage(r->Panel, view, map);
    if (image < 0) return true;
    return TheController()->MouseMove(image, r->Shift, r->X, r->Y);
  });
}

bool ZARVEK_STDCALL ImageMouseOff(MouseButtonRecord* r, Unused, ViewState* view,
                                  Unused, Unused, DisplayMap* map,
                                  Unused) noexcept {
  return Guarded("ImageMouseOff", true, [&] {
    if (r->Button == kRightButton || !TheController()) return true;
    int32_t image = PanelImage(r->Panel, view, map);
    if (image < 0) return true;
    return TheController()->MouseUp(image, r->Button, r->Shift, r->X, r->Y);
  });
}

bool ZARVEK_STDCALL KeyDown(KeyEventRecord* r, Unused, Unused, Unused, Unused,
                            Unused, Unused) noexcept {
  return Guarded("KeyDown", true, [&] {
    if (!TheController()) return true;
    uint16_t key = r->Key;
    return TheController()->HandleKey(key, r->Shift);
  });
}

bool ZARVEK_STDCALL ImageWheel(WheelEventRecord* r, Unused, Unused, Unused,
                               Unused, Unused, Unused) noexcept {
  return Guarded("ImageWheel", true, [&] {
    r->WheelFlag = 0;
    return true;
  });
}

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
