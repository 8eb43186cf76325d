// Selecting and moving measurements through the reference host: no tool
// active, presses select and arm, moves drag, releases end the drag.
//
// Image 0 is shown 1:1 in panel 0 and holds A (100,100)-(300,100) and B
// (300,50)-(300,250), whose leg runs through A's point 2. Image 1 is shown
// magnified twice in panel 1 and holds C. All three are placed with the
// two-point tool, C last, so the analysis goes on with the tool switched
// off and C selected.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "e2e_host.h"
#include "object_bytes.h"
#include "msg_sequence.h"
#include "ref_host.h"
#include "view_map.h"

namespace {

using e2e::DragDone;
using msgseq::PanelBlock;
using msgseq::PanelsBlock;
using zarvek::kMsgRedrawPanel;
using zarvek::kMsgRedrawPanels;
using zarvek::kMsgSetCursor;

constexpr uint8_t kShift = 1;
constexpr uint16_t kDelete = 46;
constexpr int32_t kKindId = 8, kSubId = 77;
constexpr int kDist2Button = 1011;

struct Pts {
  int32_t x1, y1, x2, y2;
  bool operator==(const Pts& o) const {
    return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2;
  }
  Pts Moved(int32_t dx, int32_t dy) const {
    return {x1 + dx, y1 + dy, x2 + dx, y2 + dy};
  }
};
std::ostream& operator<<(std::ostream& os, const Pts& p) {
  return os << "(" << p.x1 << "," << p.y1 << ")-(" << p.x2 << "," << p.y2
            << ")";
}

// Fields of the plug-in's objects, read at their offsets as a host does.
Pts PointsOf(const void* obj) {
  return e2e::FieldAt<Pts>(obj, refhost::off::D2X1);
}
uint8_t SelectedOf(const void* obj) {
  return static_cast<const zarvek::TAnaBase*>(obj)->Selected;
}
const zarvek::TAnaBase* EditCopyOf(const void* obj) {
  return e2e::FieldAt<const zarvek::TAnaBase*>(obj, refhost::off::EditCopy);
}

// The thread's cursor display count.
int CursorCount() {
  int n = ShowCursor(TRUE);
  ShowCursor(FALSE);
  return n - 1;
}

// A drag hides the mouse cursor with the stateless call (no cursor for
// now) and leaves the display count alone, so a lost release cannot
// keep the cursor hidden over other windows.
::testing::AssertionResult HiddenForTheDrag(int countBefore) {
  if (GetCursor() != nullptr)
    return ::testing::AssertionFailure() << "a cursor is still set";
  if (CursorCount() != countBefore)
    return ::testing::AssertionFailure()
           << "display count " << CursorCount() << ", was " << countBefore;
  return ::testing::AssertionSuccess();
}

class SelectMove : public e2e::HostTest {
 protected:
  void SetUp() override {
    e2e::HostTest::SetUp();
    refhost::ImageSetup plain;
    refhost::ImageSetup magnified;
    magnified.fileName = "second.tif";
    magnified.viewMagnification = 2000;
    ASSERT_EQ(host.AddImage(plain), 0);
    ASSERT_EQ(host.AddImage(magnified), 1);
    host.SetPanels({0, 1});
    host.SetSlotImages({0, 1});

    ASSERT_EQ(host.Open(kKindId, kSubId), 1);
    host.Start();
    Place(0, 100, 100, 300, 100);  // A
    ClickToolControl(kDist2Button);
    Place(0, 300, 50, 300, 250);  // B
    ClickToolControl(kDist2Button);
    Place(1, 150, 400, 350, 400);  // C
    ASSERT_EQ(host.Objects(0)->Count, 2);
    ASSERT_EQ(host.Objects(1)->Count, 1);
    ASSERT_EQ(PointsOf(A()), (Pts{100, 100, 300, 100}));
    ASSERT_EQ(PointsOf(B()), (Pts{300, 50, 300, 250}));
    ASSERT_EQ(SelectedOf(C()), 1);
    cursorsBefore = CursorCount();
    host.TakeLog();
  }

  void TearDown() override {
    host.Close(0);
    host.Pump();
  }

  // With the two-point tool active; the placement switches it off.
  void Place(int panel, int x1, int y1, int x2, int y2) {
    host.MouseDown(panel, x1, y1);
    host.MouseMove(panel, x2, y2);
    host.MouseUp(panel, x2, y2);
  }

  void Click(int panel, int x, int y, uint8_t shift = 0) {
    host.MouseDown(panel, x, y, 0, shift);
    host.MouseUp(panel, x, y, 0, shift);
  }

  void* A() { return host.Objects(0)->At(0); }
  void* B() { return host.Objects(0)->At(1); }
  void* C() { return host.Objects(1)->At(0); }

  int cursorsBefore = 0;
};

TEST_F(SelectMove, OverlapsGoToTheLaterEntryButSelectedHandlesWin) {
  // (300, 100) is on both legs: B, later in the list, is hit.
  Click(0, 300, 100);
  EXPECT_EQ(SelectedOf(B()), 1);
  EXPECT_EQ(SelectedOf(A()), 0);
  EXPECT_EQ(SelectedOf(C()), 0);

  // With A selected, its handle there wins over B's leg: dragging it moves
  // A's point 2 alone and leaves B where it was.
  Click(0, 150, 100);
  ASSERT_EQ(SelectedOf(A()), 1);
  ASSERT_EQ(SelectedOf(B()), 0);
  host.TakeLog();
  host.MouseMove(0, 302, 98);
  EXPECT_SEQUENCE(host.TakeLog(), {{kMsgSetCursor, WPARAM(-6)}});
  host.MouseDown(0, 302, 98);
  host.MouseMove(0, 322, 118);
  host.MouseUp(0, 322, 118);
  EXPECT_EQ(PointsOf(A()), (Pts{100, 100, 320, 120}));
  EXPECT_EQ(PointsOf(B()), (Pts{300, 50, 300, 250}));
}

TEST_F(SelectMove, PressOnALegSelectsItAloneAndArmsWhileDeleteWaits) {
  host.MouseDown(0, 150, 101);
  EXPECT_EQ(SelectedOf(A()), 1);
  EXPECT_EQ(SelectedOf(B()), 0);
  EXPECT_EQ(SelectedOf(C()), 0);
  EXPECT_SEQUENCE(host.TakeLog(), {{kMsgRedrawPanels, 0, PanelsBlock({0, 1})}});

  host.KeyDown(kDelete);  // armed: ignored
  EXPECT_EQ(host.Objects(0)->Count, 2);
  EXPECT_TRUE(host.TakeLog().empty());

  host.MouseUp(0, 150, 101);
  host.KeyDown(kDelete);
  ASSERT_EQ(host.Objects(0)->Count, 1);
  EXPECT_EQ(PointsOf(host.Objects(0)->At(0)), (Pts{300, 50, 300, 250}));
  EXPECT_EQ(host.Objects(1)->Count, 1);
}

TEST_F(SelectMove, ShiftAddsAndRemovesAndAPlainMissClears) {
  Click(0, 150, 100, kShift);
  EXPECT_EQ(SelectedOf(A()), 1);
  EXPECT_EQ(SelectedOf(C()), 1);
  host.TakeLog();

  // Shift on a selected measurement takes it out and arms nothing: the
  // button held down only hovers.
  host.MouseDown(1, 250, 400, 0, kShift);
  EXPECT_EQ(SelectedOf(C()), 0);
  EXPECT_EQ(SelectedOf(A()), 1);
  const Pts c = PointsOf(C());
  host.MouseMove(1, 270, 420, kShift);
  host.MouseUp(1, 270, 420, 0, kShift);
  EXPECT_EQ(PointsOf(C()), c);
  EXPECT_SEQUENCE(host.TakeLog(), DragDone({0, 1}));

  // Shift on nothing changes nothing; a plain miss clears, once.
  Click(0, 400, 400, kShift);
  EXPECT_EQ(SelectedOf(A()), 1);
  EXPECT_TRUE(host.TakeLog().empty());
  Click(0, 400, 400);
  Click(0, 400, 400);
  EXPECT_EQ(SelectedOf(A()), 0);
  EXPECT_SEQUENCE(host.TakeLog(), {{kMsgRedrawPanels, 0, PanelsBlock({0, 1})}});
}

TEST_F(SelectMove, LegDragMovesEverySelectedOneByTheSameImageOffset) {
  Click(0, 150, 100, kShift);
  ASSERT_EQ(SelectedOf(A()), 1);
  ASSERT_EQ(SelectedOf(C()), 1);
  const Pts a = PointsOf(A()), b = PointsOf(B()), c = PointsOf(C());
  host.TakeLog();

  host.MouseDown(0, 150, 100);  // already selected: arms, no redraw
  EXPECT_TRUE(host.TakeLog().empty());

  host.MouseMove(0, 160, 105);
  EXPECT_SEQUENCE(host.TakeLog(), {{kMsgSetCursor, WPARAM(-1)},
                                   {kMsgRedrawPanel, 0, PanelBlock(0)},
                                   {kMsgRedrawPanel, 0, PanelBlock(1)}});
  EXPECT_TRUE(HiddenForTheDrag(cursorsBefore));
  // The copies carry the analysis's identifiers.
  for (void* m : {A(), C()}) {
    const zarvek::TAnaBase* copy = EditCopyOf(m);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->KindId, kKindId);
    EXPECT_EQ(copy->SubId, kSubId);
  }
  EXPECT_EQ(EditCopyOf(B()), nullptr);

  host.MouseMove(0, 170, 110);
  EXPECT_SEQUENCE(host.TakeLog(), {{kMsgRedrawPanel, 0, PanelBlock(0)},
                                   {kMsgRedrawPanel, 0, PanelBlock(1)}});
  host.MouseUp(0, 170, 110);
  EXPECT_SEQUENCE(host.TakeLog(), DragDone({0, 1}));

  EXPECT_EQ(PointsOf(A()), a.Moved(20, 10));
  EXPECT_EQ(PointsOf(C()), c.Moved(20, 10));
  EXPECT_EQ(PointsOf(B()), b);
  EXPECT_EQ(EditCopyOf(A()), nullptr);
  EXPECT_EQ(EditCopyOf(C()), nullptr);
  EXPECT_EQ(CursorCount(), cursorsBefore);
}

TEST_F(SelectMove, HandleDragMovesOnePointOfOneMeasurement) {
  Click(0, 150, 100, kShift);
  const Pts c = PointsOf(C());
  host.TakeLog();

  host.MouseDown(0, 300, 100);
  host.MouseMove(0, 310, 120);
  EXPECT_SEQUENCE(host.TakeLog(), {{kMsgSetCursor, WPARAM(-1)},
                                   {kMsgRedrawPanel, 0, PanelBlock(0)}});
  host.MouseUp(0, 310, 120);
  EXPECT_SEQUENCE(host.TakeLog(), DragDone({0, 1}));
  EXPECT_EQ(PointsOf(A()), (Pts{100, 100, 310, 120}));
  EXPECT_EQ(PointsOf(C()), c);
  EXPECT_EQ(EditCopyOf(C()), nullptr);
}

TEST_F(SelectMove, NoMovementOrAMoveBackToThePressStartsNoDrag) {
  const Pts a = PointsOf(A());
  host.MouseDown(0, 150, 100);
  host.TakeLog();
  host.MouseMove(0, 150, 100);
  EXPECT_EQ(EditCopyOf(A()), nullptr);
  host.MouseUp(0, 150, 100);
  EXPECT_TRUE(host.TakeLog().empty());
  EXPECT_EQ(PointsOf(A()), a);
  EXPECT_EQ(SelectedOf(A()), 1);
  EXPECT_EQ(CursorCount(), cursorsBefore);
}

TEST_F(SelectMove, DragContinuesOverAnotherImagesPanel) {
  Click(0, 150, 100);  // A alone
  host.MouseDown(0, 150, 100);
  host.TakeLog();
  // The position over panel 1 is taken in image 1's pixels; the offset
  // still counts from the press in image 0.
  const refhost::Pt p =
      refhost::ViewToImage(refhost::MapOf(*host.Image(1)), 100, 44);
  ASSERT_NE(p.x, 100);  // a transform that differs from image 0's
  host.MouseMove(1, 100, 44);
  host.MouseUp(1, 100, 44);
  EXPECT_EQ(PointsOf(A()),
            (Pts{100, 100, 300, 100}).Moved(p.x - 150, p.y - 100));
  EXPECT_SEQUENCE(host.TakeLog(), {{kMsgSetCursor, WPARAM(-1)},
                                   {kMsgRedrawPanel, 0, PanelBlock(0)},
                                   {kMsgRedrawPanels, 0, PanelsBlock({0, 1})},
                                   {kMsgSetCursor, 0}});
}

TEST_F(SelectMove, HoverAsksForTheCursorOfWhatADragWouldDo) {
  Click(0, 150, 100);  // A selected, C not
  host.TakeLog();
  struct Case {
    int panel, x, y;
    int32_t cursor;
  };
  const Case cases[] = {
      {0, 150, 102, -22},  // A's leg
      {0, 97, 103, -6},    // A's handle
      {0, 300, 200, -22},  // B's leg, B unselected
      {0, 300, 250, -22},  // B's end: no handle while unselected
      {0, 400, 400, 0},    // nothing
      {1, 250, 401, -22},  // C's leg in the magnified view
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "panel " << c.panel << " at " << c.x << "," << c.y);
    host.MouseMove(c.panel, c.x, c.y);
    EXPECT_SEQUENCE(host.TakeLog(), {{kMsgSetCursor, WPARAM(c.cursor)}});
  }
}

TEST_F(SelectMove, DragWhoseMeasurementWentAwayEnds) {
  Click(0, 150, 100, kShift);  // A and C
  host.MouseDown(0, 150, 100);
  host.MouseMove(0, 160, 100);
  ASSERT_TRUE(HiddenForTheDrag(cursorsBefore));
  const Pts b = PointsOf(B());

  // The release is lost and the host deletes A; B moves into its entry.
  host.Objects(0)->Delete(0);
  host.TakeLog();
  host.MouseMove(0, 400, 400);
  EXPECT_SEQUENCE(host.TakeLog(), DragDone({0, 1}));
  EXPECT_EQ(CursorCount(), cursorsBefore);
  EXPECT_EQ(EditCopyOf(C()), nullptr);

  const Pts c = PointsOf(C());
  host.MouseMove(0, 180, 120);
  host.MouseUp(0, 180, 120);
  EXPECT_EQ(PointsOf(host.Objects(0)->At(0)), b);
  EXPECT_EQ(PointsOf(C()), c);
  EXPECT_EQ(CursorCount(), cursorsBefore);

  host.KeyDown(kDelete);  // no drag any more: C goes
  EXPECT_EQ(host.Objects(1)->Count, 0);
  EXPECT_EQ(host.ListErrors(), 0);
}

TEST_F(SelectMove, PressAfterALostReleaseEndsTheDragFirst) {
  Click(0, 150, 100);
  host.MouseDown(0, 150, 100);
  host.MouseMove(0, 160, 100);
  host.TakeLog();

  host.MouseDown(0, 400, 400);
  EXPECT_SEQUENCE(host.TakeLog(), {{kMsgRedrawPanels, 0, PanelsBlock({0, 1})},
                                   {kMsgSetCursor, 0},
                                   {kMsgRedrawPanels, 0, PanelsBlock({0, 1})}});
  EXPECT_EQ(CursorCount(), cursorsBefore);
  EXPECT_EQ(EditCopyOf(A()), nullptr);
  EXPECT_EQ(SelectedOf(A()), 0);
  const Pts a = PointsOf(A());
  EXPECT_EQ(a, (Pts{110, 100, 310, 100}));
  host.MouseMove(0, 420, 420);
  host.MouseUp(0, 420, 420);
  EXPECT_EQ(PointsOf(A()), a);
}

TEST_F(SelectMove, ChoosingAToolEndsADragWhoseReleaseWasLost) {
  Click(0, 150, 100);
  host.MouseDown(0, 150, 100);
  host.MouseMove(0, 160, 100);
  ASSERT_TRUE(HiddenForTheDrag(cursorsBefore));
  // The release happens outside every panel; the user picks a tool.
  ClickToolControl(1011);
  EXPECT_EQ(CursorCount(), cursorsBefore);
  EXPECT_EQ(EditCopyOf(A()), nullptr);
  // Delete works again once the tool is switched off.
  ClickToolControl(1010);
  int before = host.Objects(0)->Count;
  host.KeyDown(zarvek::kVkDelete);
  EXPECT_EQ(host.Objects(0)->Count, before - 1);
}

// Reset while a drag is under way (its release lost outside every
// panel) ends the drag first: the copies go with it, the cursor comes
// back, and a later move drags nothing.
TEST_F(SelectMove, ResetEndsADragWhoseReleaseWasLost) {
  Click(0, 150, 100);
  host.MouseDown(0, 150, 100);
  host.MouseMove(0, 160, 100);
  ASSERT_TRUE(HiddenForTheDrag(cursorsBefore));
  ClickToolControl(1032);  // Reset
  EXPECT_EQ(CursorCount(), cursorsBefore);
  EXPECT_EQ(host.Objects(0)->Count, 0);
  EXPECT_EQ(host.Objects(1)->Count, 0);
  host.TakeLog();
  host.MouseMove(0, 200, 120);
  host.MouseUp(0, 200, 120);
  EXPECT_SEQUENCE(host.TakeLog(), {{kMsgSetCursor, 0}});
}

// The measurement dragged by its leg is redrawn on every move, also once
// the host has cleared its selection meanwhile: it moves all the same.
TEST_F(SelectMove,
       LegDragRedrawsTheDraggedImageAfterTheHostClearedItsSelection) {
  Click(0, 150, 100);
  host.MouseDown(0, 150, 100);
  host.MouseMove(0, 160, 100);
  host.TakeLog();
  reinterpret_cast<uint8_t*>(A())[13] = 0;  // the host clears Selected
  host.MouseMove(0, 170, 100);
  EXPECT_SEQUENCE(host.TakeLog(), {{kMsgRedrawPanel, 0, PanelBlock(0)}});
  EXPECT_EQ(PointsOf(A()), (Pts{120, 100, 320, 100}));
}

TEST_F(SelectMove, EndOfTheAnalysisMidDragShowsTheCursor) {
  for (uint8_t mode : {0, 1}) {
    Click(0, 150, 100);
    host.MouseDown(0, 150, 100);
    host.MouseMove(0, 155, 100);
    ASSERT_TRUE(HiddenForTheDrag(cursorsBefore)) << "mode " << int(mode);
    host.Close(mode);
    host.Pump();
    EXPECT_EQ(CursorCount(), cursorsBefore) << "mode " << int(mode);
    EXPECT_EQ(EditCopyOf(A()), nullptr) << "mode " << int(mode);
    ASSERT_EQ(host.Open(kKindId, kSubId), 1);
    host.Start();
    // The new analysis opens with the two-point tool; a placement ends
    // with it switched off again.
    host.MouseDown(0, 400, 300);
    host.MouseMove(0, 450, 300);
    host.MouseUp(0, 450, 300);
  }
}

// A point dragged on over another image's panel is still redrawn in its
// own image, whichever panel the mouse is over.
TEST_F(SelectMove, HandleDragOverAnotherPanelRedrawsTheDraggedImage) {
  Click(0, 150, 100);  // A alone
  host.TakeLog();
  host.MouseDown(0, 300, 100);  // A's point 2, over B's leg
  EXPECT_TRUE(host.TakeLog().empty());
  host.MouseMove(1, 100, 44);
  EXPECT_SEQUENCE(host.TakeLog(), {{kMsgSetCursor, WPARAM(-1)},
                                   {kMsgRedrawPanel, 0, PanelBlock(0)}});
  host.MouseMove(1, 120, 60);
  EXPECT_SEQUENCE(host.TakeLog(), {{kMsgRedrawPanel, 0, PanelBlock(0)}});
  host.MouseUp(1, 120, 60);
  EXPECT_SEQUENCE(host.TakeLog(), DragDone({0, 1}));
  const refhost::Pt p =
      refhost::ViewToImage(refhost::MapOf(*host.Image(1)), 120, 60);
  EXPECT_EQ(PointsOf(A()), (Pts{100, 100, p.x, p.y}));
  EXPECT_EQ(PointsOf(B()), (Pts{300, 50, 300, 250}));
}

// The tool window's page as the user reads it: which page, and the
// coordinate edits of a two-point page.
struct Page {
  int page;
  std::vector<std::wstring> edits;
  bool operator==(const Page& o) const {
    return page == o.page && edits == o.edits;
  }
};
std::ostream& operator<<(std::ostream& os, const Page& p) {
  os << refhost::ControlName(p.page);
  for (const std::wstring& e : p.edits)
    os << " " << std::string(e.begin(), e.end());
  return os;
}
Page ShownPage(const refhost::Host& host) {
  refhost::ToolView v = host.ReadTool();
  return {v.page, v.edits};
}
constexpr int kDist2Page = refhost::toolctl::Dist2TabSheet;
constexpr int kEmptyPage = refhost::toolctl::NoSetTabSheet;
// A and B as the tool window shows them (image 512 x 512: centre 256).
const Page kPageA = {kDist2Page, {L"-156", L"156", L"44", L"156"}};
const Page kPageB = {kDist2Page, {L"44", L"206", L"44", L"6"}};

TEST_F(SelectMove, EverySelectionChangeShowsInTheToolWindow) {
  Click(0, 300, 200);  // B alone
  EXPECT_EQ(ShownPage(host), kPageB);
  EXPECT_TRUE(host.ReadTool().pasteEnabled);
  Click(0, 150, 100, kShift);  // A and B: no single one to show
  EXPECT_EQ(ShownPage(host), (Page{kEmptyPage, {}}));
  Click(0, 300, 200, kShift);  // A again alone
  EXPECT_EQ(ShownPage(host), kPageA);
  Click(0, 400, 400);  // nothing
  EXPECT_EQ(ShownPage(host), (Page{kEmptyPage, {}}));
}

TEST_F(SelectMove, ToolWindowCoordinatesFollowEveryDragMove) {
  Click(0, 150, 100);  // A alone
  ASSERT_EQ(ShownPage(host), kPageA);
  host.MouseDown(0, 150, 100);
  host.MouseMove(0, 160, 105);
  EXPECT_EQ(ShownPage(host),
            (Page{kDist2Page, {L"-146", L"151", L"54", L"151"}}));
  host.MouseMove(0, 170, 110);
  EXPECT_EQ(ShownPage(host),
            (Page{kDist2Page, {L"-136", L"146", L"64", L"146"}}));
  host.MouseUp(0, 170, 110);
  // A point handle drags one point alone.
  host.MouseDown(0, 320, 110);  // A's point 2
  host.MouseMove(0, 330, 90);
  EXPECT_EQ(ShownPage(host),
            (Page{kDist2Page, {L"-136", L"146", L"74", L"166"}}));
  host.MouseUp(0, 330, 90);
  EXPECT_EQ(ShownPage(host),
            (Page{kDist2Page, {L"-136", L"146", L"74", L"166"}}));
}

// The release shows the selection as it stands then: here the host has
// deleted the other selected measurement during the drag.
TEST_F(SelectMove, DragEndShowsTheSelectionAsItStands) {
  Click(0, 150, 100, kShift);  // A and C
  host.MouseDown(0, 150, 100);
  host.MouseMove(0, 160, 105);
  ASSERT_EQ(ShownPage(host), (Page{kEmptyPage, {}}));
  host.Objects(1)->Delete(0);  // C
  host.MouseUp(0, 160, 105);
  EXPECT_EQ(ShownPage(host),
            (Page{kDist2Page, {L"-146", L"151", L"54", L"151"}}));
  EXPECT_TRUE(host.ReadTool().pasteEnabled);
}

}  // namespace
