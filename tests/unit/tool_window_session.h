// A tool-window session for the unit tests: a controller made directly
// over test records, and a hidden host window that records the messages
// the library sends to the host.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dist_test_objects.h"
#include "family/host_messages.h"
#include "measure/dist_info.h"
#include "support/window_binding.h"
#include "measure/controller.h"
#include "plugin/analysis.h"
#include "test_support.h"
#include "ui/dist_form.h"
#include "ui/paste_form.h"

namespace zarvek::testing {

inline void Pump() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

// A hidden top-level window standing in for the host window: it records
// the host messages with the blocks they carry.
class HostWindow {
 public:
  struct Message {
    UINT msg;
    int32_t wp;
    std::array<uint8_t, kMessageBlockSize> block;
  };

  HostWindow() {
    static bool registered = false;
    if (!registered) {
      WNDCLASSW wc = {};
      wc.lpfnWndProc = &Proc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"ZarvekTestHost";
      registered = RegisterClassW(&wc) != 0;
    }
    hwnd_ =
        CreateWindowExW(0, L"ZarvekTestHost", L"host", WS_POPUP, 0, 0, 10, 10,
                        nullptr, nullptr, GetModuleHandleW(nullptr), this);
  }
  ~HostWindow() { DestroyWindow(hwnd_); }
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  HWND Handle() const { return hwnd_; }
  std::vector<Message> Take() {
    Pump();
    return std::move(log_);
  }
  static int CountOf(const std::vector<Message>& log, UINT msg) {
    int n = 0;
    for (const Message& m : log) n += m.msg == msg;
    return n;
  }
  // Cursor numbers sent, in order.
  static std::vector<int32_t> Cursors(const std::vector<Message>& log) {
    std::vector<int32_t> c;
    for (const Message& m : log)
      if (m.msg == kMsgSetCursor) c.push_back(m.wp);
    return c;
  }

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = BoundObject<HostWindow>(h, msg, lp);
    if (self && msg >= kMsgAnalysisEnded && msg <= kMsgRedrawPanels) {
      Message m = {msg, static_cast<int32_t>(wp), {}};
      if (lp)
        std::memcpy(m.block.data(), reinterpret_cast<void*>(lp),
                    kMessageBlockSize);
      self->log_.push_back(m);
      return 0;
    }
    return DefWindowProcW(h, msg, wp, lp);
  }

  HWND hwnd_;
  std::vector<Message> log_;
};

using Log = std::vector<HostWindow::Message>;

// Panels (by index) named in the redraw requests of a log.
inline std::vector<int32_t> RedrawnPanels(const Log& log) {
  std::vector<int32_t> p;
  for (const auto& m : log) {
    if (m.msg != kMsgRedrawPanel) continue;
    int32_t panel;
    std::memcpy(&panel, m.block.data(), 4);
    p.push_back(panel);
  }
  return p;
}

}  // namespace zarvek::testing

namespace zarvek {
// The tests stand in for the host and the windows where they set up a
// situation directly (a placement under way, a locked host).
struct TDistProcTestAccess {
  static AnalysisState& Of(TDistProc& p) { return p.state_; }
  static ToolView* View(TDistProc& p) { return p.view_; }
};
struct TDistFormTestAccess {
  // The paste window the tool window holds, open or released and not
  // destroyed yet.
  static TPasteForm* Paste(TDistForm& f) {
    return f.paste_ ? f.paste_.get() : f.releasedPaste_;
  }
  static TDistInfo* ShownObject(TDistForm& f) { return f.ShownObject; }
};
struct TPasteFormTestAccess {
  static int32_t SelectMode(const TPasteForm& f) { return f.SelectMode; }
};
}  // namespace zarvek

namespace zarvek::testing {

// The open analysis's controller and its windows, as the module holds
// them; null when there are none.
inline TDistProc* Controller() { return TheController(); }
inline TDistForm* ToolWindow() {
  TDistProc* p = Controller();
  return p ? static_cast<TDistForm*>(TDistProcTestAccess::View(*p)) : nullptr;
}
inline TPasteForm* PasteWindow() {
  TDistForm* f = ToolWindow();
  return f ? TDistFormTestAccess::Paste(*f) : nullptr;
}

inline AnalysisState& TestState() {
  return TDistProcTestAccess::Of(*Controller());
}

// One analysis over test records: images shown one per panel, the
// controller and its tool window. Ends quietly when it goes.
class Analysis {
 public:
  Analysis() : view_(new ViewState()) {
    map_.SlotImages = slots_;
    view_->PreviewColor = RGB(0, 255, 0);
    view_->ToolLeft = 40;
    view_->ToolTop = 30;
  }
  ~Analysis() {
    CloseTheAnalysis(1);
    Pump();
  }
  Analysis(const Analysis&) = delete;
  Analysis& operator=(const Analysis&) = delete;

  // An image shown in a panel of its own (panel p shows image p).
  TestImage& AddImage(int16_t w = 400, int16_t h = 300) {
    owned_.emplace_back(new TestImage(w, h));
    const int32_t index = images_.Count;
    images_.Add(owned_.back()->Record());
    view_->Panels[index].Slot = index;
    slots_[index] = index;
    view_->PanelCount = index + 1;
    return *owned_.back();
  }
  TestImage& Img(int i) { return *owned_.at(static_cast<size_t>(i)); }

  static TDist2Info* AddDist2(TestImage& img, int32_t x1, int32_t y1,
                              int32_t x2, int32_t y2, bool selected = true) {
    return img.Objects().Push(NewFinished<TDist2Info>(
        img.Record(), 0, selected ? 1 : 0, {x1, y1, x2, y2}));
  }
  static TDist3Info* AddDist3(TestImage& img, int32_t x1, int32_t y1,
                              int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                              bool selected = true) {
    return img.Objects().Push(NewFinished<TDist3Info>(
        img.Record(), 0, selected ? 1 : 0, {x1, y1, x2, y2, x3, y3}));
  }

  // Opens and starts the analysis (the window is shown).
  void Open() {
    start_.AppHandle =
        static_cast<int32_t>(reinterpret_cast<intptr_t>(host_.Handle()));
    start_.HostWnd = start_.AppHandle;
    start_.KindId = kKindDistance;
    OpenTheAnalysis(&start_, &images_, view_.get(), &map_);
    ASSERT_NE(ToolWindow(), nullptr);
    Controller()->Start();
    host_.Take();
  }
  // The host's messages since the last call.
  Log Take() { return host_.Take(); }

  // Entry index of image i is being placed (placing has locked the host).
  void Placing(int i, TDistInfo* m) {
    vcl::ObjectList* objects = Img(i).Record()->Objects;
    for (int32_t j = 0; j < objects->Count; ++j)
      if (objects->At(j) == m) TestState().CurObject = j;
    TestState().CurImage = i;
    TestState().CurPlaced = m;
    TestState().HostLocked = 1;
    m->PlaceState = kPlaceFirstLeg;
    m->Selected = 0;
  }

  HWND Form() const { return ToolWindow()->Handle(); }
  HWND Ctl(int id) const { return FindControl(Form(), id); }
  std::wstring Text(int id) const {
    wchar_t buf[64] = {};
    GetWindowTextW(Ctl(id), buf, 64);
    return buf;
  }
  bool PageShown(int page) const { return IsWindowVisible(Ctl(page)) != FALSE; }
  void Click(int id) { SendMessageW(Ctl(id), BM_CLICK, 0, 0); }
  void Key(HWND to, WPARAM vk) { SendMessageW(to, WM_KEYDOWN, vk, 0); }

  // Replaces the edit's text by typing, as the user does.
  void Type(int id, const wchar_t* text) {
    HWND e = Ctl(id);
    SetFocus(e);
    ASSERT_EQ(GetFocus(), e);
    SendMessageW(e, EM_SETSEL, 0, -1);
    SendMessageW(e, WM_CHAR, VK_BACK, 0);
    for (const wchar_t* c = text; *c; ++c) SendMessageW(e, WM_CHAR, *c, 0);
  }
  // Moves the focus on to another control of the window.
  void Leave() { SetFocus(Ctl(ctl::BkStsCheckBox)); }

  PreviewBitmap& Thumbnail(int id) const {
    return static_cast<ImageBox*>(Control::FromHandle(Ctl(id)))->Picture();
  }

 private:
  HostWindow host_;
  TestList images_{false};
  std::vector<std::unique_ptr<TestImage>> owned_;
  std::unique_ptr<ViewState> view_;
  int32_t slots_[kMaxPanels] = {};
  DisplayMap map_ = {};
  HostStartInfo start_ = {};
};

}  // namespace zarvek::testing
