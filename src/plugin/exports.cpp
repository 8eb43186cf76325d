// The plug-in's export table: 30 stdcall entry points at fixed ordinals
// (see Zarvek.def). Nine do work; the rest only answer. Every entry point
// is noexcept with a catch-all: an error behind it is swallowed, the
// documented result returned, and the library stays usable.
#include <windows.h>

#include <cstring>

#include "family/host_records.h"
#include "measure/dist_proc.h"
#include "plugin/analysis.h"
#include "support/boundary.h"

using namespace zarvek;

namespace {
const char kVersion[] = "1.1.1.0";

template <typename T>
T* Rec(int32_t address) {
  return reinterpret_cast<T*>(static_cast<intptr_t>(address));
}

// Resolves the panel under the mouse to an image index; -1 when the
// panel shows no image. A panel or image index the host's own tables do
// not hold is treated the same way rather than read past their ends.
int32_t PanelImage(int32_t panel, int32_t viewState, int32_t displayMap) {
  ViewState* vs = Rec<ViewState>(viewState);
  if (panel < 0 || panel >= vs->PanelCount || panel >= kMaxPanels) return -1;
  int32_t s = vs->Panels[panel].Slot;
  if (s < 0) return -1;
  int32_t image = Rec<DisplayMap>(displayMap)->SlotImages[s];
  if (image < 0 || image >= DistProc->ImageCount()) return -1;
  return image;
}
}  // namespace

#define ZV_ARGS7 int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, \
                 int32_t a6, int32_t a7
#define ZV_ANSWER(name)                                               \
  extern "C" bool __stdcall name(ZV_ARGS7) noexcept { return true; }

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

int32_t __stdcall CreateAnaObj(int32_t a1, int32_t a2) noexcept { return 0; }
int32_t __stdcall EditOpenAna(ZV_ARGS7) noexcept { return 0; }
int32_t __stdcall GetNowImage(ZV_ARGS7) noexcept { return 0; }

void __stdcall GetVersionNo(int32_t buffer) noexcept {
  // Exactly the seven characters, no terminating NUL.
  GuardedVoid([&] {
    std::memcpy(Rec<char>(buffer), kVersion, sizeof kVersion - 1);
  });
}

bool __stdcall OpenAnalysis(ZV_ARGS7) noexcept {
  return Guarded(true, [&] {
    // The host opens one analysis at a time. Should it open another, the
    // first is ended quietly so that only one controller ever exists; a
    // placement it had under way ends as a close would end it (the
    // unfinished measurement goes, the host's controls come back), but
    // the host is not told that analysis ended.
    OpenTheAnalysis(Rec<HostStartInfo>(a1), Rec<HostList>(a2),
                    Rec<ViewState>(a3), Rec<DisplayMap>(a6));
    return true;
  });
}

bool __stdcall StartAnalysis(ZV_ARGS7) noexcept {
  return Guarded(true, [&] {
    StartTheAnalysis();
    return true;
  });
}

bool __stdcall CloseAnalysis(ZV_ARGS7) noexcept {
  return Guarded(true, [&] {
    if (DistProc) CloseTheAnalysis(Rec<CloseRequest>(a1)->Mode);
    return true;
  });
}

bool __stdcall ImageMouseOn(ZV_ARGS7) noexcept {
  return Guarded(true, [&] {
    auto* r = Rec<MouseButtonRecord>(a1);
    if (r->Button == kRightButton || !DistProc) return true;
    int32_t image = PanelImage(r->Panel, a3, a6);
    if (image < 0) return true;
    return DistProc->MouseDown(image, r->Button, r->Shift, r->X, r->Y);
  });
}

bool __stdcall ImageMouseMove(ZV_ARGS7) noexcept {
  return Guarded(true, [&] {
    auto* r = Rec<MouseMoveRecord>(a1);
    if (!DistProc) return true;
    int32_t image = PanelImage(r->Panel, a3, a6);
    if (image < 0) return true;
    return DistProc->MouseMove(image, r->Shift, r->X, r->Y);
  });
}

bool __stdcall ImageMouseOff(ZV_ARGS7) noexcept {
  return Guarded(true, [&] {
    auto* r = Rec<MouseButtonRecord>(a1);
    if (r->Button == kRightButton || !DistProc) return true;
    int32_t image = PanelImage(r->Panel, a3, a6);
    if (image < 0) return true;
    return DistProc->MouseUp(image, r->Button, r->Shift, r->X, r->Y);
  });
}

bool __stdcall KeyDown(ZV_ARGS7) noexcept {
  return Guarded(true, [&] {
    auto* r = Rec<KeyEventRecord>(a1);
    if (!DistProc) return true;
    uint16_t key = r->Key;
    return DistProc->HandleKey(key, r->Shift);
  });
}

bool __stdcall ImageWheel(ZV_ARGS7) noexcept {
  return Guarded(true, [&] {
    Rec<WheelEventRecord>(a1)->WheelFlag = 0;
    return true;
  });
}

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
