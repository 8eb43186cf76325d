// The controller's order of work over several images, seen from the host
// window and from a stand-in for the tool window that records when it is
// refreshed and hidden: the Delete key and a normal close.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tool_window_session.h"

namespace zarvek {
namespace {

using testing::FakeFamilyObject;
using testing::HostWindow;
using testing::TestImage;
using testing::TestList;

// The tool window and the analysis owner as the controller sees them;
// every refresh and hide is written into one event list with the host's
// messages, in the order they happened.
class Recorder final : public ToolView, public AnalysisOwner {
 public:
  explicit Recorder(HostWindow& host) : host_(host) {}

  std::vector<std::string> Events() {
    Drain();
    return std::move(events_);
  }

  HWND Handle() const override { return nullptr; }
  void SetPosition(int, int) override {}
  void UpdateView() override { Mark("refresh"); }
  void HideView() override { Mark("hide"); }
  void SetPosText(const char*) override {}
  void SetDist2Down(bool) override {}
  void SetDist3Down(bool) override {}
  void PasteImageClicked(int32_t) override {}
  void ClosePaste() override {}
  void ReleaseToolWindow() override {}
  void CloseRequested() override {}

 private:
  void Mark(const char* what) {
    Drain();
    events_.push_back(what);
  }
  void Drain() {
    for (const HostWindow::Message& m : host_.Take()) {
      int32_t panel = 0;
      std::memcpy(&panel, m.block.data(), 4);
      switch (m.msg) {
        case kMsgRedrawPanel:
          events_.push_back("redraw panel " + std::to_string(panel));
          break;
        case kMsgRedrawPanels:
          events_.push_back("redraw all");
          break;
        case kMsgHostControls:
          events_.push_back(m.wp ? "disable" : "enable");
          break;
        case kMsgSetCursor:
          events_.push_back("cursor " + std::to_string(m.wp));
          break;
        case kMsgAnalysisEnded:
          events_.push_back("ended");
          break;
        default:
          events_.push_back("message " + std::to_string(m.msg));
      }
    }
  }

  HostWindow& host_;
  std::vector<std::string> events_;
};

// Three images, image i shown in panel i and image 0 also in panel 3.
// Selected measurements of ours in images 0 and 2; image 1 holds an
// unselected one of ours and a selected block of another plug-in.
class ControllerOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      images_.emplace_back(new TestImage(400, 300));
      list_.Add(images_.back()->Record());
      view_.Panels[i].Slot = i;
      slots_[i] = i;
    }
    view_.Panels[3].Slot = 3;
    slots_[3] = 0;
    view_.PanelCount = 4;
    map_.SlotImages = slots_;
    a_ = Add(0, true);
    keep_ = Add(0, false);
    other_ = Add(1, false);
    foreign_ =
        Img(1).Objects().Push(new FakeFamilyObject(kKindScale, "TCrossScale"));
    foreign_->Selected = 1;
    b_ = Add(2, true);
    c_ = Add(2, true);

    start_.HostWnd =
        static_cast<int32_t>(reinterpret_cast<intptr_t>(host_.Handle()));
    start_.KindId = kKindDistance;
    proc_.reset(new TDistProc(recorder_, start_, &list_, &view_, &map_));
    proc_->AttachView(&recorder_, &start_);
    recorder_.Events();
  }

  TestImage& Img(int i) { return *images_[static_cast<size_t>(i)]; }
  TDist2Info* Add(int image, bool selected) {
    return testing::Analysis::AddDist2(Img(image), 10, 10, 50, 50, selected);
  }

  HostWindow host_;
  Recorder recorder_{host_};
  std::vector<std::unique_ptr<TestImage>> images_;
  TestList list_{false};
  ViewState view_ = {};
  int32_t slots_[kMaxPanels] = {};
  DisplayMap map_ = {};
  HostStartInfo start_ = {};
  std::unique_ptr<TDistProc> proc_;
  TDist2Info *a_ = nullptr, *keep_ = nullptr, *other_ = nullptr;
  TDist2Info *b_ = nullptr, *c_ = nullptr;
  FakeFamilyObject* foreign_ = nullptr;
};

// The Delete key: every changed image is redrawn once, in list order (in
// every panel that shows it), then the tool window is refreshed once.
TEST_F(ControllerOrder, DeleteRedrawsEachChangedImageOnceThenRefreshesOnce) {
  uint16_t key = kVkDelete;
  proc_->HandleKey(key, 0);
  EXPECT_EQ(recorder_.Events(),
            (std::vector<std::string>{"redraw panel 0", "redraw panel 3",
                                      "redraw panel 2", "refresh"}));
  ASSERT_EQ(Img(0).Objects().Count, 1);
  EXPECT_EQ(Img(0).Objects().At(0), keep_);
  EXPECT_EQ(Img(1).Objects().Count, 2);  // nothing selected of ours there
  EXPECT_EQ(Img(2).Objects().Count, 0);
  EXPECT_EQ(key, kVkDelete);
}

// A normal close hides the tool window, then clears the selection of our
// measurements image by image, redrawing each image it changed, and
// tells the host last. Another plug-in's selection stays.
TEST_F(ControllerOrder, NormalCloseDeselectsAndRedrawsEachImageOnce) {
  proc_->Close(0);
  EXPECT_EQ(recorder_.Events(), (std::vector<std::string>{
                                    "hide", "redraw panel 0", "redraw panel 3",
                                    "redraw panel 2", "ended"}));
  for (TDist2Info* m : {a_, keep_, other_, b_, c_}) EXPECT_EQ(m->Selected, 0);
  EXPECT_EQ(foreign_->Selected, 1);
  EXPECT_EQ(Img(0).Objects().Count, 2);
  EXPECT_EQ(Img(2).Objects().Count, 2);
}

}  // namespace
}  // namespace zarvek
