// Pixels of a measurement's Draw on a real DIB section, and the canvas
// state it leaves behind.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "family/result_blocks.h"
#include "measure/calc.h"
#include "measure/dist_info.h"
#include "measure/geometry.h"
#include "test_support.h"

namespace zarvek {
namespace {

using testing::GdiObjectsInUse;
using testing::TestImage;

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kPen = RGB(255, 0, 0);
constexpr COLORREF kText = RGB(0, 255, 0);
constexpr COLORREF kBack = RGB(0, 0, 255);
constexpr COLORREF kBrush = RGB(255, 255, 255);

// An image with the canvas set up the way a host sets it: its own pen,
// brush, font and colours, opaque background mode.
class DrawTest : public ::testing::Test {
 protected:
  DrawTest()
      : pen_(CreatePen(PS_SOLID, 1, kPen)),
        brush_(CreateSolidBrush(kBrush)),
        font_(CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0,
                          NONANTIALIASED_QUALITY, FIXED_PITCH, L"Courier New")),
        selPen_(Dc(), pen_.get()),
        selBrush_(Dc(), brush_.get()),
        selFont_(Dc(), font_.get()) {
    SetTextColor(Dc(), kText);
    SetBkColor(Dc(), kBack);
    SetBkMode(Dc(), OPAQUE);
    image_.Bitmap().Fill(kBlack);
    image_.Record()->TextBlockPos[0].X = 200;
    image_.Record()->TextBlockPos[0].Y = 150;
  }

  HDC Dc() { return image_.Bitmap().Canvas(); }
  COLORREF Px(int x, int y) { return image_.Bitmap().Pixel(x, y); }

  // A measurement as placing leaves it: in the list, lettered A, at text
  // position 0, points set.
  TDist2Info* AddDist2(int x1, int y1, int x2, int y2) {
    auto* m = new TDist2Info(8, 0);
    m->OwnerImage = image_.Record();
    m->SetPoints(x1, y1, x2, y2);
    m->PlaceState = kPlaceFinished;
    m->UpdateState = 2;
    AddToImage(m, true);
    return m;
  }
  TDist3Info* AddDist3(int x1, int y1, int x2, int y2, int x3, int y3) {
    auto* m = new TDist3Info(8, 0);
    m->OwnerImage = image_.Record();
    m->SetPoints(x1, y1, x2, y2, x3, y3);
    m->PlaceState = kPlaceFinished;
    m->UpdateState = 2;
    AddToImage(m, true);
    return m;
  }

  // Pixels of colour c inside [x, x + w) x [y, y + h).
  int CountIn(COLORREF c, int x, int y, int w, int h) {
    int n = 0;
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i)
        if (i >= 0 && j >= 0 && i < image_.Bitmap().Width() &&
            j < image_.Bitmap().Height() && Px(i, j) == c)
          ++n;
    return n;
  }

  // Label box of the host's font: width of "WW", height of "W".
  SIZE LabelBox() {
    SIZE ww, w;
    GetTextExtentPoint32A(Dc(), "WW", 2, &ww);
    GetTextExtentPoint32A(Dc(), "W", 1, &w);
    return {ww.cx, w.cy};
  }

  TestImage image_{320, 240};
  UniquePen pen_;
  UniqueBrush brush_;
  UniqueFont font_;
  SelectGuard selPen_, selBrush_, selFont_;
};

TEST_F(DrawTest, LegCoversBothEndPixels) {
  TDist2Info* m = AddDist2(40, 60, 140, 60);
  ASSERT_TRUE(m->Draw());
  for (int x = 40; x <= 140; ++x) EXPECT_EQ(Px(x, 60), kPen) << "x=" << x;
  EXPECT_NE(Px(39, 60), kPen);
  EXPECT_NE(Px(141, 60), kPen);
}

TEST_F(DrawTest, HandlesOnlyWhenSelectedAndNotDragging) {
  struct Case {
    bool selected;
    bool editCopy;
    bool handles;
  } cases[] = {{false, false, false}, {true, false, true}, {true, true, false}};
  for (const Case& c : cases) {
    image_.Bitmap().Fill(kBlack);
    TDist2Info* m = AddDist2(40, 60, 140, 60);
    m->Selected = c.selected;
    if (c.editCopy) m->Edit(kEditBegin, kPartLeg, 0, 0, 0, 0);
    m->Draw();
    // Corners of the 7 x 7 squares around both ends, off the leg.
    for (IntPoint p : {IntPoint{37, 57}, IntPoint{43, 63}, IntPoint{137, 57},
                       IntPoint{143, 63}})
      EXPECT_EQ(Px(p.x, p.y) == kPen, c.handles)
          << "selected " << c.selected << " copy " << c.editCopy << " at "
          << p.x << "," << p.y;
    RemoveFromImage(image_.Record(), 0);
  }
}

TEST_F(DrawTest, LabelsBesideTheEndsInTheHostFont) {
  TDist2Info* m = AddDist2(60, 60, 160, 60);
  m->Draw();
  SIZE box = LabelBox();
  IntPoint q1, q2;
  PlaceEndLabels(box.cx, box.cy, {60, 60}, {160, 60},
                 BuildViewTransform(image_.Record()), &q1, &q2);
  // Left of the left end, right of the right end.
  EXPECT_LT(q1.x + box.cx, 60);
  EXPECT_GT(q2.x, 160);
  EXPECT_GT(CountIn(kText, q1.x, q1.y, box.cx, box.cy), 0);
  EXPECT_GT(CountIn(kText, q2.x, q2.y, box.cx, box.cy), 0);
  // Labels are transparent: no background colour around them.
  EXPECT_EQ(CountIn(kBack, q1.x, q1.y, box.cx, box.cy), 0);
  EXPECT_EQ(CountIn(kBack, q2.x, q2.y, box.cx, box.cy), 0);
}

TEST_F(DrawTest, UnfinishedTwoPointHasNoLabels) {
  TDist2Info* m = AddDist2(60, 60, 160, 60);
  m->PlaceState = kPlaceFirstLeg;
  m->Draw();
  SIZE box = LabelBox();
  // Only the text block (at 200, 150) holds text.
  EXPECT_EQ(CountIn(kText, 0, 0, 320, 140), 0);
  EXPECT_GT(CountIn(kText, 200, 150, 120, 4 * box.cy), 0);
}

// A measurement whose first point is absent has no leg to draw: no line
// streaks towards (-9999, -9999), no label or handle is drawn, only its
// text block.
TEST_F(DrawTest, AbsentFirstPointDrawsOnlyTheTextBlock) {
  TDist2Info* m = AddDist2(10, 10, 100, 100);
  m->X1 = m->Y1 = kAbsent;  // SetPoints would clamp it into the image
  m->Selected = 1;
  ASSERT_TRUE(m->Draw());
  EXPECT_EQ(CountIn(kPen, 0, 0, 320, 240), 0);
  EXPECT_EQ(CountIn(kText, 0, 0, 320, 140), 0);
  EXPECT_GT(CountIn(kText, 200, 150, 120, 80), 0);
}

TEST_F(DrawTest, TextBlockTransparentOrOpaque) {
  for (int32_t background : {0, 1}) {
    image_.Bitmap().Fill(kBlack);
    TDist2Info* m = AddDist2(10, 10, 30, 10);
    m->TextBackground = background;
    m->Draw();
    int back = CountIn(kBack, 200, 150, 120, 80);
    if (background == 0)
      EXPECT_EQ(back, 0);
    else
      EXPECT_GT(back, 0);
    RemoveFromImage(image_.Record(), 0);
  }
}

TEST_F(DrawTest, UpdateStateDecidesWhatIsRebuilt) {
  struct Case {
    int32_t state;
    bool recalculated;
    bool rebuilt;
  } cases[] = {
      {0, false, false}, {1, false, true}, {2, true, true}, {5, false, false}};
  for (const Case& c : cases) {
    TDist2Info* m = AddDist2(0, 0, 30, 40);  // length 15 at k = 0.5
    StoreExt(m->Distance, 999.0L);
    std::memset(m->Lines, 0, sizeof m->Lines);
    m->UpdateState = c.state;
    m->Draw();
    EXPECT_EQ(LoadExt(m->Distance) != 999.0L, c.recalculated) << c.state;
    EXPECT_EQ(m->Lines[0].Length > 0, c.rebuilt) << c.state;
    EXPECT_EQ(m->UpdateState, 0) << c.state;
    RemoveFromImage(image_.Record(), 0);
  }
}

TEST_F(DrawTest, ThreePointLegsAndLabelsFollowPlaceState) {
  struct Case {
    int32_t placeState;
    bool point3;
    bool secondLeg;
    bool labels12;
    bool label3;
  } cases[] = {
      {kPlaceFirstLeg, false, false, false, false},
      {kPlaceThirdPoint, true, true, true, false},
      {kPlaceFinished, true, true, true, true},
  };
  SIZE box = LabelBox();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "PlaceState " << c.placeState);
    image_.Bitmap().Fill(kBlack);
    TDist3Info* m = c.point3 ? AddDist3(100, 100, 200, 60, 100, 200)
                             : AddDist3(100, 100, 200, 60, kAbsent, kAbsent);
    m->PlaceState = c.placeState;
    m->Draw();
    EXPECT_EQ(Px(100, 150) == kPen, c.secondLeg) << c.placeState;
    ViewTransform vt = BuildViewTransform(image_.Record());
    IntPoint q1, q2, q3, unused;
    PlaceEndLabels(box.cx, box.cy, {100, 100}, {150, 130}, vt, &q1, &unused);
    PlaceEndLabels(box.cx, box.cy, {100, 100}, {200, 60}, vt, &unused, &q2);
    PlaceEndLabels(box.cx, box.cy, {100, 100}, {100, 200}, vt, &unused, &q3);
    EXPECT_EQ(CountIn(kText, q1.x, q1.y, box.cx, box.cy) > 0, c.labels12);
    EXPECT_EQ(CountIn(kText, q2.x, q2.y, box.cx, box.cy) > 0, c.labels12);
    EXPECT_EQ(CountIn(kText, q3.x, q3.y, box.cx, box.cy) > 0, c.label3);
    RemoveFromImage(image_.Record(), 0);
  }
}

TEST_F(DrawTest, VertexLabelLeftOfVertexCentredOnItsHeight) {
  TDist3Info* m = AddDist3(100, 100, 200, 90, 200, 110);
  m->Draw();
  SIZE box = LabelBox();
  // Where the label of point 1 of a segment towards (200, 100) goes.
  int x = 100 - box.cx - 6;
  int y = 100 - box.cy / 2;
  EXPECT_GT(CountIn(kText, x, y, box.cx, box.cy), 0);
  EXPECT_EQ(CountIn(kText, 101, 80, 98, 40), 0);
}

TEST_F(DrawTest, QuarterTurnedViewTurnsTheLegs) {
  // 200 x 100 image shown in a 100 x 200 view turned by a quarter.
  TestImage turned(100, 200);
  ImageRecord* r = turned.Record();
  r->ImageHdr.Width = 200;
  r->ImageHdr.Height = 100;
  r->ViewHdr.Orientation = 1;
  turned.Bitmap().Fill(kBlack);
  HDC dc = turned.Bitmap().Canvas();
  SelectGuard pen(dc, pen_.get());
  auto* m = new TDist2Info(8, 0);
  m->OwnerImage = r;
  m->SetPoints(20, 50, 180, 50);  // horizontal in the image
  m->PlaceState = kPlaceFinished;
  AddToImage(m, true);
  m->Draw();
  ViewTransform vt = BuildViewTransform(r);
  IntPoint a = ImageToView(20, 50, vt), b = ImageToView(180, 50, vt);
  ASSERT_EQ(a.x, b.x);  // vertical in the view
  for (int y = std::min(a.y, b.y); y <= std::max(a.y, b.y); ++y)
    EXPECT_EQ(turned.Bitmap().Pixel(a.x, y), kPen) << "y=" << y;
}

TEST_F(DrawTest, CanvasStateIsRestoredAndNoGdiObjectLeft) {
  TDist3Info* m = AddDist3(100, 100, 200, 90, 150, 180);
  m->Selected = 1;
  m->TextBackground = 0;
  MoveToEx(Dc(), 7, 9, nullptr);
  m->Draw();  // first draw warms up whatever the system caches
  long before = GdiObjectsInUse();
  HGDIOBJ pen = GetCurrentObject(Dc(), OBJ_PEN);
  HGDIOBJ brush = GetCurrentObject(Dc(), OBJ_BRUSH);
  HGDIOBJ font = GetCurrentObject(Dc(), OBJ_FONT);
  for (int i = 0; i < 20; ++i) m->Draw();
  EXPECT_EQ(GdiObjectsInUse(), before);
  EXPECT_EQ(GetCurrentObject(Dc(), OBJ_PEN), pen);
  EXPECT_EQ(GetCurrentObject(Dc(), OBJ_BRUSH), brush);
  EXPECT_EQ(GetCurrentObject(Dc(), OBJ_FONT), font);
  EXPECT_EQ(GetBkMode(Dc()), OPAQUE);
  EXPECT_EQ(GetBkColor(Dc()), kBack);
  EXPECT_EQ(GetTextColor(Dc()), kText);
  POINT pos;
  GetCurrentPositionEx(Dc(), &pos);
  EXPECT_EQ(pos.x, 7);
  EXPECT_EQ(pos.y, 9);
}

// Every pixel of a bitmap, row by row.
std::vector<COLORREF> Snapshot(const testing::DibBitmap& b) {
  std::vector<COLORREF> px;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) px.push_back(b.Pixel(x, y));
  return px;
}

// Each label carries its own point's number at its own end: the pixels in
// every label box are those of the letter and that digit written there
// alone in the host's font.
TEST_F(DrawTest, LabelsCarryTheirPointNumbersAtTheirEnds) {
  struct Label {
    IntPoint from, to;  // PlaceEndLabels segment
    bool second;        // the second corner, else the first
    const char* text;
  };
  struct Case {
    const char* name;
    bool three;
    std::vector<Label> labels;
  };
  // Vertex (100, 100); the midpoint of points 2 and 3 is (150, 130).
  const Case cases[] = {
      {"two-point",
       false,
       {{{60, 60}, {160, 100}, false, "A1"},
        {{60, 60}, {160, 100}, true, "A2"}}},
      {"three-point",
       true,
       {{{100, 100}, {150, 130}, false, "A1"},
        {{100, 100}, {200, 60}, true, "A2"},
        {{100, 100}, {100, 200}, true, "A3"}}},
  };
  const SIZE box = LabelBox();
  const int w = image_.Bitmap().Width();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    image_.Bitmap().Fill(kBlack);
    TAnaBase* m =
        c.three ? static_cast<TAnaBase*>(AddDist3(100, 100, 200, 60, 100, 200))
                : AddDist2(60, 60, 160, 100);
    call::Draw(m);
    const std::vector<COLORREF> drawn = Snapshot(image_.Bitmap());

    // The same labels written alone, as the host's font writes them.
    image_.Bitmap().Fill(kBlack);
    const ViewTransform vt = BuildViewTransform(image_.Record());
    std::vector<IntPoint> corners;
    SetBkMode(Dc(), TRANSPARENT);
    for (const Label& l : c.labels) {
      IntPoint first, second;
      PlaceEndLabels(box.cx, box.cy, l.from, l.to, vt, &first, &second);
      corners.push_back(l.second ? second : first);
      TextOutA(Dc(), corners.back().x, corners.back().y, l.text, 2);
    }
    SetBkMode(Dc(), OPAQUE);
    for (size_t i = 0; i < c.labels.size(); ++i) {
      SCOPED_TRACE(c.labels[i].text);
      int glyph = 0, differ = 0;
      for (int y = corners[i].y; y < corners[i].y + box.cy; ++y)
        for (int x = corners[i].x; x < corners[i].x + box.cx; ++x) {
          const bool want = Px(x, y) == kText;
          glyph += want;
          differ += want != (drawn[static_cast<size_t>(y * w + x)] == kText);
        }
      EXPECT_GT(glyph, 0);
      EXPECT_EQ(differ, 0);
    }
    RemoveFromImage(image_.Record(), 0);
  }
}

// The result block is painted last: where its opaque lines lie, neither
// the leg, nor a label, nor a handle shows through.
TEST_F(DrawTest, TextBlockLiesOnTopOfLegLabelAndHandle) {
  // Point 2 lies inside the block at (200, 150); its label and its handle
  // too.
  TDist2Info* m = AddDist2(150, 156, 216, 156);
  m->TextBackground = 1;
  m->Selected = 1;
  m->Draw();
  const int w = image_.Bitmap().Width(), h = image_.Bitmap().Height();
  const std::vector<COLORREF> drawn = Snapshot(image_.Bitmap());

  image_.Bitmap().Fill(kBlack);
  DrawTextBlock(m);  // the block alone
  // Whatever lies under the block is really there: the leg runs into it,
  // the handle of point 2 and its label start inside it.
  SIZE box = LabelBox();
  IntPoint q1, q2;
  PlaceEndLabels(box.cx, box.cy, {150, 156}, {216, 156},
                 BuildViewTransform(image_.Record()), &q1, &q2);
  ASSERT_NE(Px(205, 156), kBlack);                     // the leg
  ASSERT_NE(Px(213, 153), kBlack);                     // the handle's corner
  ASSERT_NE(Px(q2.x + 1, q2.y + box.cy / 2), kBlack);  // the label
  int covered = 0, differ = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const COLORREF block = Px(x, y);
      if (block == kBlack) continue;
      ++covered;
      differ += drawn[static_cast<size_t>(y * w + x)] != block;
    }
  EXPECT_GT(covered, 0);
  EXPECT_EQ(differ, 0);
}

// A selected three-point measurement shows a handle at each of its three
// points, none while it is dragged or unselected.
TEST_F(DrawTest, SelectedThreePointHasAHandleAtEveryPoint) {
  struct Case {
    bool selected;
    bool editCopy;
    bool handles;
  } cases[] = {{false, false, false}, {true, false, true}, {true, true, false}};
  for (const Case& c : cases) {
    image_.Bitmap().Fill(kBlack);
    TDist3Info* m = AddDist3(100, 100, 200, 60, 100, 200);
    m->Selected = c.selected;
    if (c.editCopy) m->Edit(kEditBegin, kPartLeg, 0, 0, 0, 0);
    m->Draw();
    // Corners of the 7 x 7 squares, off both legs.
    for (IntPoint p :
         {IntPoint{97, 97}, IntPoint{103, 103}, IntPoint{197, 57},
          IntPoint{203, 63}, IntPoint{97, 197}, IntPoint{103, 203}})
      EXPECT_EQ(Px(p.x, p.y) == kPen, c.handles)
          << "selected " << c.selected << " copy " << c.editCopy << " at "
          << p.x << "," << p.y;
    RemoveFromImage(image_.Record(), 0);
  }
}

}  // namespace
}  // namespace zarvek
