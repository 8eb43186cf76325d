// The paste window, opened from the tool window's paste button and fed
// image presses as the controller hands them on while it is open.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "family/result_blocks.h"
#include "tool_window_session.h"
#include "ui/paste_form.h"

namespace zarvek {
namespace {

using testing::Analysis;
using testing::Controller;
using testing::FakeFamilyObject;
using testing::HostWindow;
using testing::Log;
using testing::PasteWindow;
using testing::RedrawnPanels;
using testing::TestImage;
using testing::ToolWindow;

HWND PasteCtl(int id) { return FindControl(PasteWindow()->Handle(), id); }
void PasteClick(int id) { SendMessageW(PasteCtl(id), BM_CLICK, 0, 0); }

void Name(TestImage& img, const char* file) {
  std::strncpy(img.Record()->FileName, file, kFileNameLength - 1);
}

// Three images: 0 holds the selected source measurement, 1 and 2 none.
struct PasteSession {
  Analysis s;
  TDist2Info* source = nullptr;

  explicit PasteSession(int images = 3) {
    for (int i = 0; i < images; ++i)
      Name(s.AddImage(400, 300), "C:\\img\\a.tif");
    source = s.AddDist2(s.Img(0), 10, 20, 390, 290);
    source->LabelIndex = 0;
    s.Open();
  }
  void OpenPaste() {
    s.Click(ctl::P2PasteButton);
    ASSERT_NE(PasteWindow(), nullptr);
  }
  TDist2Info* CopyIn(int image, int index = 0) {
    vcl::ObjectList* objects = s.Img(image).Record()->Objects;
    return index < objects->Count ? AsDist2(objects->At(index)) : nullptr;
  }
};

TEST(PasteWindow, OpeningDisablesTheToolWindowAndClosingRestoresIt) {
  struct Case {
    int32_t mode;  // tool mode while opening
    int32_t restored;
  };
  for (const Case& c :
       {Case{kModeDist2, kCursorPasteDone}, Case{kModeNone, kCursorDefault}}) {
    SCOPED_TRACE(c.mode);
    PasteSession p;
    if (c.mode == kModeNone) p.s.Click(ctl::Dist2SpeedButton);
    p.s.Take();
    p.OpenPaste();
    EXPECT_EQ(Controller()->State().PasteActive, 1);
    EXPECT_EQ(Controller()->State().DrawMode, c.mode);
    EXPECT_FALSE(IsWindowEnabled(p.s.Form()));
    EXPECT_TRUE(IsWindowVisible(PasteWindow()->Handle()));
    EXPECT_EQ(TPasteFormTestAccess::SelectMode(*PasteWindow()), 0);
    EXPECT_EQ(SendMessageW(PasteCtl(pastectl::ClickImgRadioButton), BM_GETCHECK,
                           0, 0),
              BST_CHECKED);
    EXPECT_FALSE(IsWindowEnabled(PasteCtl(pastectl::PasteSelImgExecButton)));
    EXPECT_EQ(HostWindow::Cursors(p.s.Take()), (std::vector<int32_t>{-2, 0}));
    // The figure to be pasted: point 2 (390, 290) at 96 / 400.
    auto* fig = static_cast<ImageBox*>(
        Control::FromHandle(PasteCtl(pastectl::PasteFigImage)));
    EXPECT_EQ(fig->Picture().Pixel(93, 69), RGB(0, 255, 0));

    PasteClick(pastectl::CloseButton);
    Log log = p.s.Take();  // the window goes once its messages are done
    EXPECT_EQ(PasteWindow(), nullptr);
    EXPECT_EQ(Controller()->State().PasteActive, 0);
    EXPECT_TRUE(IsWindowEnabled(p.s.Form()));
    EXPECT_EQ(HostWindow::Cursors(log), std::vector<int32_t>{c.restored});
  }
}

TEST(PasteWindow, ClickModeCopiesOncePerImageAndNeverOntoTheSource) {
  PasteSession p;
  p.OpenPaste();
  p.s.Take();
  PasteWindow()->ImageClicked(0);  // the source
  PasteWindow()->ImageClicked(1);
  PasteWindow()->ImageClicked(1);
  EXPECT_EQ(p.s.Img(0).Objects().Count, 1);
  ASSERT_EQ(p.s.Img(1).Objects().Count, 1);
  TDist2Info* copy = p.CopyIn(1);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, p.source);
  EXPECT_EQ(copy->OwnerImage, p.s.Img(1).Record());
  EXPECT_EQ(copy->X1, 10);
  EXPECT_EQ(copy->Y2, 290);
  EXPECT_EQ(copy->Selected, 0);
  EXPECT_EQ(copy->UpdateState, 2);
  EXPECT_EQ(copy->LabelIndex, 0);
  EXPECT_EQ(p.source->Selected, 1);  // the source stays as it was
  // Every press on an eligible image asks for its redraw, the source's
  // and the second one on the image that holds its copy already included.
  EXPECT_EQ(RedrawnPanels(p.s.Take()), (std::vector<int32_t>{0, 1, 1}));
}

// The host deletes the source while the paste window is open: presses
// and Execute paste nothing from the freed object.
TEST(PasteWindow, SourceDeletedByTheHostMeanwhilePastesNothing) {
  PasteSession p;
  p.s.Img(2).Record()->HostSelected = 1;
  p.OpenPaste();
  p.s.Img(0).Objects().Delete(0);
  PasteWindow()->ImageClicked(1);
  PasteClick(pastectl::SelectImgRadioButton);
  PasteClick(pastectl::PasteSelImgExecButton);
  EXPECT_EQ(p.s.Img(1).Objects().Count, 0);
  EXPECT_EQ(p.s.Img(2).Objects().Count, 0);
}

TEST(PasteWindow, BitmapFilesNeverReceiveACopy) {
  struct Case {
    const char* file;
    bool copied;
  };
  for (const Case& c :
       {Case{"C:\\img\\a.bmp", false}, Case{"C:\\img\\A.BMP", false},
        Case{"C:\\img.bmp\\noext", true}, Case{"scan", true}}) {
    SCOPED_TRACE(c.file);
    PasteSession p;
    Name(p.s.Img(1), c.file);
    Name(p.s.Img(2), c.file);
    p.s.Img(2).Record()->HostSelected = 1;
    p.OpenPaste();
    PasteWindow()->ImageClicked(1);
    PasteClick(pastectl::SelectImgRadioButton);
    PasteClick(pastectl::PasteSelImgExecButton);
    EXPECT_EQ(p.s.Img(1).Objects().Count, c.copied ? 1 : 0);
    EXPECT_EQ(p.s.Img(2).Objects().Count, c.copied ? 1 : 0);
  }
}

TEST(PasteWindow, SelectedImagesModePastesOnButtonOnly) {
  PasteSession p(4);
  p.s.Img(1).Record()->HostSelected = 1;
  p.s.Img(3).Record()->HostSelected = 1;
  p.OpenPaste();
  PasteClick(pastectl::SelectImgRadioButton);
  EXPECT_EQ(TPasteFormTestAccess::SelectMode(*PasteWindow()), 1);
  EXPECT_TRUE(IsWindowEnabled(PasteCtl(pastectl::PasteSelImgExecButton)));
  p.s.Take();
  PasteWindow()->ImageClicked(2);  // presses paste nothing now
  EXPECT_EQ(p.s.Img(2).Objects().Count, 0);
  EXPECT_TRUE(p.s.Take().empty());

  PasteClick(pastectl::PasteSelImgExecButton);
  PasteClick(pastectl::PasteSelImgExecButton);  // no further copies
  EXPECT_EQ(p.s.Img(1).Objects().Count, 1);
  EXPECT_EQ(p.s.Img(2).Objects().Count, 0);
  EXPECT_EQ(p.s.Img(3).Objects().Count, 1);
  // The second press added nothing and asks for the redraws again.
  EXPECT_EQ(RedrawnPanels(p.s.Take()), (std::vector<int32_t>{1, 3, 1, 3}));

  // Back in click mode the marks still hold.
  PasteClick(pastectl::ClickImgRadioButton);
  EXPECT_EQ(TPasteFormTestAccess::SelectMode(*PasteWindow()), 0);
  EXPECT_FALSE(IsWindowEnabled(PasteCtl(pastectl::PasteSelImgExecButton)));
  PasteWindow()->ImageClicked(1);
  PasteWindow()->ImageClicked(2);
  EXPECT_EQ(p.s.Img(1).Objects().Count, 1);
  EXPECT_EQ(p.s.Img(2).Objects().Count, 1);
}

TEST(PasteWindow, CopyKeepsItsCoordinatesAndMakesRoomAmongFourBlocks) {
  Analysis s;
  Name(s.AddImage(400, 300), "a.tif");
  TestImage& small = s.AddImage(100, 100);
  Name(small, "b.tif");
  TDist2Info* source = s.AddDist2(s.Img(0), 10, 20, 390, 290);
  auto* first = new FakeFamilyObject(kKindScale, "TGridScale");
  first->LabelIndex = 0;
  small.Objects().Push(first);
  for (int i = 1; i < 4; ++i) {
    TDist2Info* m = s.AddDist2(small, 1, 1, 2, 2, false);
    m->LabelIndex = i;
  }
  small.Record()->CombiCount = 4;
  s.Open();
  s.Click(ctl::P2PasteButton);
  ASSERT_NE(PasteWindow(), nullptr);
  testing::WatchFree(first);
  PasteWindow()->ImageClicked(1);
  EXPECT_TRUE(testing::WatchedFreed());
  ASSERT_EQ(small.Objects().Count, 4);
  TDist2Info* copy = AsDist2(small.Objects().At(3));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->X2, 390);  // outside the smaller image, as copied
  EXPECT_EQ(copy->Y2, 290);
  EXPECT_EQ(copy->LabelIndex, 0);  // the letter of the block it displaced
  EXPECT_EQ(source->X2, 390);
}

TEST(PasteWindow, EndingTheAnalysisDestroysItFirst) {
  for (uint8_t quiet : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(quiet));
    PasteSession p;
    p.OpenPaste();
    HWND paste = PasteWindow()->Handle();
    p.s.Take();
    Controller()->Close(quiet);
    EXPECT_EQ(PasteWindow(), nullptr);
    EXPECT_FALSE(IsWindow(paste));
    EXPECT_EQ(Controller()->State().PasteActive, 0);
    CloseTheAnalysis(1);
    Log log = p.s.Take();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].msg, kMsgSetCursor);  // the paste window's own
    EXPECT_EQ(log[0].wp, kCursorPasteDone);
    if (quiet) {
      EXPECT_EQ(log.size(), 1u);
    }
  }
}

// The cursor the host gets back at closing follows the tool as it is at
// that moment: the finished-paste cursor with a tool chosen, the default
// cursor with none, whatever the tool was at the opening.
TEST(PasteWindow, ClosingSendsTheCursorOfTheToolAsItIsNow) {
  struct Case {
    const char* name;
    int32_t atOpening, atClosing;
    int32_t cursor;
  };
  const Case cases[] = {
      {"opened and closed with the two-point tool", kModeDist2, kModeDist2,
       kCursorPasteDone},
      {"opened and closed with the three-point tool", kModeDist3, kModeDist3,
       kCursorPasteDone},
      {"opened and closed with no tool", kModeNone, kModeNone, kCursorDefault},
      {"opened with a tool, closed with none", kModeDist2, kModeNone,
       kCursorDefault},
      {"opened with no tool, closed with one", kModeNone, kModeDist3,
       kCursorPasteDone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PasteSession p;  // the two-point tool is active
    if (c.atOpening != kModeDist2) Controller()->SetDrawMode(c.atOpening);
    p.OpenPaste();
    // Nothing of the tool window can be used while the paste window is
    // open: the tool changes here as only the controller can change it.
    if (c.atClosing != c.atOpening) Controller()->SetDrawMode(c.atClosing);
    p.s.Take();
    PasteClick(pastectl::CloseButton);
    EXPECT_EQ(HostWindow::Cursors(p.s.Take()), std::vector<int32_t>{c.cursor});
    EXPECT_EQ(PasteWindow(), nullptr);
  }
}

}  // namespace
}  // namespace zarvek
