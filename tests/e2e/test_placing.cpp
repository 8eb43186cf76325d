// Placing measurements through the exports, observed as a host would:
// the objects in its lists (read at their byte offsets), its messages and
// its display bitmap.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foreign_object.h"
#include "e2e_host.h"
#include "object_bytes.h"

namespace e2e {
namespace {

std::string ClassOf(void* obj) { return refhost::ClassNameOf(obj); }

constexpr int kSelected = 13;
constexpr int kLabelIndex = 28;
constexpr int kTextPos = 24;
constexpr uint32_t kHostPen = 0xFFFF00;  // the reference host's pen

class PlacingTest : public HostTest {
 protected:
  void* Obj(int image, int i) { return host.Objects(image)->At(i); }
  int Count(int image) { return host.Objects(image)->Count; }
  // Points of a two-point measurement: X1, Y1, X2, Y2.
  std::vector<int32_t> Points2(void* m) {
    return {I32(m, refhost::off::D2X1), I32(m, refhost::off::D2X1 + 4),
            I32(m, refhost::off::D2X1 + 8), I32(m, refhost::off::D2X1 + 12)};
  }
  std::vector<int32_t> Points3(void* m) {
    std::vector<int32_t> p;
    for (int i = 0; i < 6; ++i) p.push_back(I32(m, refhost::off::D3X1 + 4 * i));
    return p;
  }
  int SelectedCount() {
    int n = 0;
    for (int i = 0; i < host.ImageCount(); ++i)
      for (int j = 0; j < Count(i); ++j) n += U8(Obj(i, j), kSelected);
    return n;
  }
};

TEST_F(PlacingTest, TwoPointPressDragReleaseSendsTheFullSequence) {
  int image = AddShownImage();
  OpenStarted();
  host.MouseDown(0, 100, 120);
  EXPECT_SEQUENCE(host.TakeLog(), {{kMsgHostControls, 1, ControlStates(0)},
                                   {kMsgRedrawPanel, 0, PanelBlock(0)}});
  EXPECT_FALSE(host.ControlsEnabled());
  ASSERT_EQ(Count(image), 1);
  void* m = Obj(image, 0);
  EXPECT_EQ(ClassOf(m), "TDist2Info");
  EXPECT_EQ(I32(m, refhost::off::PlaceState), 1);
  EXPECT_EQ(Points2(m), (std::vector<int32_t>{100, 120, 100, 120}));

  host.MouseMove(0, 220, 180);
  EXPECT_SEQUENCE(host.TakeLog(), {{kMsgRedrawPanel, 0, PanelBlock(0)}});
  EXPECT_EQ(Points2(m), (std::vector<int32_t>{100, 120, 220, 180}));

  host.MouseUp(0, 300, 300);  // the release position moves nothing
  EXPECT_SEQUENCE(host.TakeLog(), PlacementDone({0}));
  EXPECT_TRUE(host.ControlsEnabled());
  EXPECT_EQ(Points2(m), (std::vector<int32_t>{100, 120, 220, 180}));
  EXPECT_EQ(I32(m, refhost::off::PlaceState), 0);
  EXPECT_EQ(U8(m, kSelected), 1);
  EXPECT_EQ(I32(m, kLabelIndex), 0);
  EXPECT_EQ(I32(m, kTextPos), 0);
  EXPECT_EQ(I32(m, refhost::off::MeasureKind), 10);
}

TEST_F(PlacingTest, CompletedMeasurementIsOnTheBitmap) {
  int image = AddShownImage();
  OpenStarted();
  PlaceTwoPoint(0, 100, 200, 300, 200);
  host.Repaint(0);
  for (int x = 100; x <= 300; x += 20)
    EXPECT_EQ(host.Pixel(image, x, 200), kHostPen) << "x=" << x;
  EXPECT_TRUE(host.CanvasAsSet(image));
  // The result block at text position 0 of the reference host (4, 4).
  int text = 0;
  for (int y = 4; y < 60; ++y)
    for (int x = 4; x < 120; ++x) text += host.Pixel(image, x, y) == 0x00FFFF;
  EXPECT_GT(text, 0);
}

TEST_F(PlacingTest, PressOutsideTheImageIsClampedToItsEdge) {
  refhost::ImageSetup setup;
  setup.width = 200;
  setup.height = 150;
  setup.viewWidth = 400;
  setup.viewHeight = 300;
  int image = AddShownImage(setup);
  OpenStarted();
  host.MouseDown(0, 0, 299);  // left of and below the centred image
  ASSERT_EQ(Count(image), 1);
  EXPECT_EQ(Points2(Obj(image, 0)), (std::vector<int32_t>{0, 149, 0, 149}));
}

TEST_F(PlacingTest, EligibilityByExtension) {
  struct Case {
    const char* name;
    bool eligible;
  } cases[] = {{"a.bmp", false},     {"A.BMP", false},  {"x.Bmp", false},
               {"a.bmp.tif", true},  {"noext", true},   {"dir.bmp\\img", true},
               {"c:\\p.bmp", false}, {"c:x.tif", true}, {"d.bmpx", true}};
  for (const Case& c : cases) {
    refhost::Host h;
    ASSERT_TRUE(h.Load());
    refhost::ImageSetup setup;
    setup.fileName = c.name;
    int image = h.AddImage(setup);
    h.SetSlotImages({image});
    h.SetPanels({0});
    h.Open();
    h.Start();
    h.TakeLog();
    h.MouseDown(0, 50, 50);
    h.MouseMove(0, 80, 90);
    h.MouseUp(0, 80, 90);
    EXPECT_EQ(h.Objects(image)->Count, c.eligible ? 1 : 0) << c.name;
    if (!c.eligible) {
      EXPECT_TRUE(h.TakeLog().empty()) << c.name;
    }
    h.Close(0);
    h.Pump();
  }
}

TEST_F(PlacingTest, FifthBlockEvictsTheFirstAndTakesItsLetter) {
  int image = AddShownImage();
  for (int i = 0; i < 4; ++i) host.AddForeignObject(image, 10, "TCrossScale");
  void* second = Obj(image, 1);
  OpenStarted();
  host.MouseDown(0, 50, 50);
  ASSERT_EQ(Count(image), 4);
  EXPECT_EQ(Obj(image, 0), second);
  void* m = Obj(image, 3);
  EXPECT_EQ(ClassOf(m), "TDist2Info");
  EXPECT_EQ(I32(m, kLabelIndex), 0);  // A, freed by the evicted block
  EXPECT_EQ(I32(m, kTextPos), 3);
  EXPECT_EQ(host.Image(image)->CombiCount, 4);
  host.MouseMove(0, 90, 70);  // CurObject names the index after eviction
  EXPECT_EQ(Points2(m), (std::vector<int32_t>{50, 50, 90, 70}));
  EXPECT_EQ(refhost::Host::ForeignAlive(), 3);
}

// Opened with a kind other than 8, the plug-in's measurements are no
// result blocks of the family: placing one among four blocks of other
// plug-ins destroys none of them and leaves CombiCount as it is.
TEST_F(PlacingTest, MeasurementThatIsNoBlockEvictsNone) {
  int image = AddShownImage();
  host.AddForeignObject(image, 9, "TOvRoiInfo");
  host.AddForeignObject(image, 10, "TCrossScale");
  host.AddForeignObject(image, 9, "TMnRoiInfo");
  host.AddForeignObject(image, 10, "TGridScale");
  ASSERT_EQ(host.Image(image)->CombiCount, 4);
  ASSERT_EQ(host.Open(9, 77), 1);
  host.Start();
  host.MouseDown(0, 50, 50);
  ASSERT_EQ(Count(image), 5);
  EXPECT_EQ(refhost::Host::ForeignAlive(), 4);
  EXPECT_EQ(host.Image(image)->CombiCount, 4);
  void* m = Obj(image, 4);
  EXPECT_EQ(ClassOf(m), "TDist2Info");
  EXPECT_EQ(I32(m, kTextPos), -1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(I32(Obj(image, i), kTextPos), i);
  host.MouseMove(0, 90, 70);  // CurObject names the new entry
  EXPECT_EQ(Points2(m), (std::vector<int32_t>{50, 50, 90, 70}));
}

class ThreePointTest : public PlacingTest {
 protected:
  void SetUp() override {
    PlacingTest::SetUp();
    for (int i = 0; i < 2; ++i) host.AddImage({});
    host.SetSlotImages({0, 1});
    host.SetPanels({0, 1});
    OpenStarted();
    ClickToolControl(1012);  // the three-point tool
    host.TakeLog();
  }
};

TEST_F(ThreePointTest, PressReleaseMovePressReleaseCompletes) {
  host.MouseDown(0, 100, 100);
  host.MouseMove(0, 200, 100);
  void* m = Obj(0, 0);
  EXPECT_EQ(ClassOf(m), "TDist3Info");
  EXPECT_EQ(Points3(m),
            (std::vector<int32_t>{100, 100, 200, 100, -9999, -9999}));
  host.TakeLog();
  host.MouseUp(0, 200, 100);
  EXPECT_TRUE(host.TakeLog().empty());  // no redraw for the first leg
  EXPECT_EQ(I32(m, refhost::off::PlaceState), 2);
  EXPECT_EQ(Points3(m), (std::vector<int32_t>{100, 100, 200, 100, 200, 100}));
  host.MouseMove(0, 100, 30);
  EXPECT_EQ(Points3(m), (std::vector<int32_t>{100, 100, 200, 100, 100, 30}));
  host.MouseDown(0, 100, 30);
  EXPECT_EQ(Count(0), 1);
  host.TakeLog();
  host.MouseUp(0, 100, 30);
  EXPECT_SEQUENCE(host.TakeLog(), PlacementDone({0, 1}));
  EXPECT_EQ(I32(m, refhost::off::PlaceState), 0);
  EXPECT_EQ(SelectedCount(), 1);
}

// The press that completes a three-point measurement on its own image
// changes nothing of it but asks for its image to be redrawn; the
// release then completes it.
TEST_F(ThreePointTest, CompletingPressRedrawsItsImage) {
  host.MouseDown(0, 100, 100);
  host.MouseMove(0, 200, 100);
  host.MouseUp(0, 200, 100);
  host.MouseMove(0, 100, 30);
  void* m = Obj(0, 0);
  host.TakeLog();
  host.MouseDown(0, 100, 30);
  EXPECT_SEQUENCE(host.TakeLog(), {{kMsgRedrawPanel, 0, PanelBlock(0)}});
  EXPECT_EQ(Count(0), 1);
  EXPECT_EQ(I32(m, refhost::off::PlaceState), 2);
  EXPECT_EQ(Points3(m), (std::vector<int32_t>{100, 100, 200, 100, 100, 30}));
  EXPECT_FALSE(host.ControlsEnabled());
}

TEST_F(ThreePointTest, PressOnASecondImageDoesNothingAtAll) {
  host.MouseDown(0, 100, 100);
  host.TakeLog();
  host.MouseDown(1, 50, 50);
  EXPECT_TRUE(host.TakeLog().empty());
  EXPECT_EQ(Count(1), 0);
}

TEST_F(ThreePointTest, FirstReleaseOverAnotherImageStillFixesTheLeg) {
  host.MouseDown(0, 100, 100);
  host.MouseMove(0, 150, 120);
  host.MouseUp(1, 10, 10);
  void* m = Obj(0, 0);
  EXPECT_EQ(I32(m, refhost::off::PlaceState), 2);
  // The completing release must be on the measurement's own image.
  host.MouseMove(0, 120, 200);
  host.MouseUp(1, 10, 10);
  EXPECT_EQ(I32(m, refhost::off::PlaceState), 2);
  host.MouseUp(0, 120, 200);
  EXPECT_EQ(I32(m, refhost::off::PlaceState), 0);
}

TEST_F(PlacingTest, CompletionLeavesOnlyTheNewMeasurementSelected) {
  host.AddImage({});
  host.AddImage({});
  host.SetSlotImages({0, 1});
  host.SetPanels({0, 1});
  host.AddForeignObject(1, 9, "TOvRoiInfo", true);
  OpenStarted();
  PlaceTwoPoint(0, 10, 10, 50, 50);
  ClickToolControl(1011);
  PlaceTwoPoint(1, 10, 10, 50, 50);
  EXPECT_EQ(U8(Obj(0, 0), kSelected), 0);
  EXPECT_EQ(U8(Obj(1, 1), kSelected), 1);
  // Another plug-in's selection is its own business.
  EXPECT_EQ(U8(Obj(1, 0), kSelected), 1);
  // The tool is off: the next press selects instead of placing.
  host.MouseDown(0, 300, 300);
  host.MouseUp(0, 300, 300);
  EXPECT_EQ(Count(0), 1);
}

// A two-point measurement whose release was lost (the button went up
// outside every panel) ends where it stands at the next press: finished,
// its image redrawn, the host's controls back; the tool stays, and the
// press goes on to start another. The moves before that press go on
// moving point 2, whatever buttons their shift state names.
TEST_F(PlacingTest, LostReleaseEndsThePlacementAtTheNextPress) {
  const int image = AddShownImage();
  OpenStarted();
  host.MouseDown(0, 10, 10);
  host.MouseMove(0, 40, 40);
  host.ReleaseOutside();
  host.MouseMove(0, 60, 50);
  void* first = Obj(image, 0);
  EXPECT_EQ(I32(first, refhost::off::PlaceState), 1);
  EXPECT_EQ(Points2(first), (std::vector<int32_t>{10, 10, 60, 50}));
  EXPECT_FALSE(host.ControlsEnabled());
  host.TakeLog();

  host.MouseDown(0, 100, 100);
  EXPECT_SEQUENCE(host.TakeLog(), {{kMsgRedrawPanel, 0, PanelBlock(0)},
                                   {kMsgHostControls, 0, ControlStates(1)},
                                   {kMsgHostControls, 1, ControlStates(0)},
                                   {kMsgRedrawPanel, 0, PanelBlock(0)}});
  EXPECT_EQ(I32(first, refhost::off::PlaceState), 0);
  EXPECT_EQ(U8(first, kSelected), 0);
  EXPECT_EQ(Points2(first), (std::vector<int32_t>{10, 10, 60, 50}));
  ASSERT_EQ(Count(image), 2);
  void* second = Obj(image, 1);
  EXPECT_EQ(I32(second, refhost::off::PlaceState), 1);
  host.MouseMove(0, 130, 100);
  EXPECT_EQ(Points2(first), (std::vector<int32_t>{10, 10, 60, 50}));
  EXPECT_EQ(Points2(second), (std::vector<int32_t>{100, 100, 130, 100}));
}

// Placing reads nothing of a move's shift state: a host whose moves carry
// no button bits places the same points with the same messages as one
// whose moves carry the left button (with or without the Shift key).
TEST_F(PlacingTest, MovesPlaceTheSameWhateverButtonsTheirShiftNames) {
  struct Placed {
    std::vector<int32_t> points;
    std::vector<std::string> messages;
  };
  const auto place = [](uint8_t shift, bool threePoint) {
    refhost::Host h;
    EXPECT_TRUE(h.Load());
    const int image = h.AddImage({});
    h.SetPanels({image});
    h.MovesCarryButtons(false);
    h.Open();
    h.Start();
    h.Pump();
    if (threePoint) SendMessageW(h.ToolControl(1012), BM_CLICK, 0, 0);
    h.TakeLog();
    h.MouseDown(0, 100, 120);
    h.MouseMove(0, 160, 150, shift);
    h.MouseMove(0, 220, 180, shift);
    h.MouseUp(0, 220, 180);
    if (threePoint) {
      h.MouseMove(0, 150, 60, shift);
      h.MouseMove(0, 140, 40, shift);
      h.MouseDown(0, 140, 40);
      h.MouseUp(0, 140, 40);
    }
    Placed p;
    for (const refhost::LoggedMessage& m : h.TakeLog())
      p.messages.push_back(refhost::Describe(m));
    void* m = h.Objects(image)->At(0);
    const int first = threePoint ? refhost::off::D3X1 : refhost::off::D2X1;
    for (int i = 0; i < (threePoint ? 6 : 4); ++i)
      p.points.push_back(I32(m, first + 4 * i));
    p.points.push_back(I32(m, refhost::off::PlaceState));
    p.points.push_back(U8(m, kSelected));
    h.Close(1);
    h.Pump();
    return p;
  };
  for (bool threePoint : {false, true}) {
    SCOPED_TRACE(threePoint ? "three-point" : "two-point");
    const Placed want = place(0x08, threePoint);
    EXPECT_EQ(want.points,
              threePoint
                  ? (std::vector<int32_t>{100, 120, 220, 180, 140, 40, 0, 1})
                  : (std::vector<int32_t>{100, 120, 220, 180, 0, 1}));
    for (uint8_t shift : {uint8_t{0x00}, uint8_t{0x09}}) {
      SCOPED_TRACE("shift " + std::to_string(shift));
      const Placed got = place(shift, threePoint);
      EXPECT_EQ(got.points, want.points);
      EXPECT_EQ(got.messages, want.messages);
    }
  }
}

// While a two-point measurement is drawn, moves over another image leave
// it alone; the release completes it over any eligible image and is
// ignored over one no tool works on.
TEST_F(PlacingTest, TwoPointMovesAndReleaseOverAnotherImage) {
  struct Case {
    const char* otherFile;
    bool completes;
  } cases[] = {{"other.tif", true}, {"other.bmp", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.otherFile);
    refhost::Host h;
    ASSERT_TRUE(h.Load());
    h.AddImage({});
    refhost::ImageSetup other;
    other.fileName = c.otherFile;
    h.AddImage(other);
    h.SetSlotImages({0, 1});
    h.SetPanels({0, 1});
    h.Open();
    h.Start();
    h.Pump();
    h.MouseDown(0, 100, 100);
    h.MouseMove(0, 150, 120);
    h.TakeLog();
    h.MouseMove(1, 300, 300);
    EXPECT_TRUE(h.TakeLog().empty());
    ASSERT_EQ(h.Objects(0)->Count, 1);
    void* m = h.Objects(0)->At(0);
    EXPECT_EQ(Points2(m), (std::vector<int32_t>{100, 100, 150, 120}));

    h.MouseUp(1, 300, 300);
    EXPECT_EQ(Points2(m), (std::vector<int32_t>{100, 100, 150, 120}));
    EXPECT_EQ(I32(m, refhost::off::PlaceState), c.completes ? 0 : 1);
    EXPECT_EQ(U8(m, kSelected), c.completes ? 1 : 0);
    EXPECT_EQ(h.ControlsEnabled(), c.completes);
    if (c.completes) {
      EXPECT_SEQUENCE(h.TakeLog(), PlacementDone({0, 1}));
    } else {
      EXPECT_SEQUENCE(h.TakeLog(), {});
      // The release was lost: the placement goes on with the next move,
      // and the next press ends it where it stands.
      h.MouseMove(0, 170, 130);
      EXPECT_EQ(Points2(m), (std::vector<int32_t>{100, 100, 170, 130}));
      EXPECT_EQ(I32(m, refhost::off::PlaceState), 1);
      EXPECT_FALSE(h.ControlsEnabled());
      h.MouseDown(1, 300, 300);
      EXPECT_EQ(I32(m, refhost::off::PlaceState), 0);
      EXPECT_TRUE(h.ControlsEnabled());
    }
    EXPECT_EQ(h.Objects(1)->Count, 0);
    h.Close(1);
    h.Pump();
  }
}

TEST_F(PlacingTest, MeasurementDeletedByTheHostEndsThePlacementQuietly) {
  int image = AddShownImage();
  int foreign = 0;
  OpenStarted();
  host.MouseDown(0, 10, 10);
  // The host deletes the measurement being placed and puts another
  // plug-in's object where it was.
  host.Objects(image)->Delete(0);
  host.AddForeignObject(image, 10, "TGridScale");
  void* other = Obj(image, foreign);
  host.TakeLog();
  host.MouseMove(0, 60, 60);
  host.MouseUp(0, 60, 60);
  EXPECT_EQ(Count(image), 1);
  EXPECT_EQ(Obj(image, 0), other);
  EXPECT_EQ(ClassOf(other), "TGridScale");
  EXPECT_SEQUENCE(host.TakeLog(), {{kMsgHostControls, 0, ControlStates(1)}});
  EXPECT_TRUE(host.ControlsEnabled());
}

TEST_F(PlacingTest, ChoosingAToolWhilePlacingDiscardsTheMeasurement) {
  int image = AddShownImage();
  OpenStarted();
  host.MouseDown(0, 10, 10);
  host.TakeLog();
  ClickToolControl(1012);
  EXPECT_EQ(Count(image), 0);
  EXPECT_SEQUENCE(host.TakeLog(), {{kMsgSetCursor, 38},
                                   {kMsgRedrawPanel, 0, PanelBlock(0)},
                                   {kMsgHostControls, 0, ControlStates(1)}});
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// With a kind number other than 8 the plug-in's objects are no result
// blocks of the family (not counted, not lettered), but they are still
// ours: a tool change discards an unfinished one, and Delete and Reset
// remove them and redraw their image.
TEST_F(PlacingTest, OurObjectsUnderAnotherKindAreStillRemoved) {
  const struct {
    const char* name;
    bool finish;  // complete the placement first
    std::function<void()> act;
  } cases[] = {
      {"tool change mid-placement", false, [&] { ClickToolControl(1012); }},
      {"Delete key", true, [&] { host.KeyDown(kVkDelete); }},
      {"Reset button", true, [&] { ClickToolControl(1032); }},
  };
  int image = AddShownImage();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(host.Open(9), 1);
    host.Start();
    host.MouseDown(0, 10, 10);
    host.MouseMove(0, 60, 60);
    if (c.finish) host.MouseUp(0, 60, 60);
    ASSERT_EQ(Count(image), 1);
    EXPECT_EQ(host.Image(image)->CombiCount, 0);
    host.TakeLog();
    c.act();
    EXPECT_EQ(Count(image), 0);
    EXPECT_EQ(host.Image(image)->CombiCount, 0);
    bool redrawn = false;
    for (const refhost::LoggedMessage& m : host.TakeLog())
      redrawn |= m.msg == kMsgRedrawPanel && m.I32(0) == 0;
    EXPECT_TRUE(redrawn) << "the image's panel is redrawn";
    EXPECT_TRUE(host.ControlsEnabled());
    host.Close(1);
    host.Pump();
  }
}

// The first-leg release gives point 3 its place; a completing press and
// release there with no move in between must still compute the second
// leg and the angle: the result equals the same points placed with moves.
TEST_F(ThreePointTest, CompletionWithoutAMoveIsCalculated) {
  // Image 0: no move after the first leg.
  host.MouseDown(0, 100, 100);
  host.MouseMove(0, 200, 130);
  host.MouseUp(0, 200, 130);
  host.MouseDown(0, 200, 130);
  host.MouseUp(0, 200, 130);
  // Image 1: the same points, with moves away and back.
  ClickToolControl(1012);
  host.MouseDown(1, 100, 100);
  host.MouseMove(1, 200, 130);
  host.MouseUp(1, 200, 130);
  host.MouseMove(1, 150, 160);
  host.MouseMove(1, 200, 130);
  host.MouseDown(1, 200, 130);
  host.MouseUp(1, 200, 130);
  host.Repaint(0);
  host.Repaint(1);

  ASSERT_EQ(Count(0), 1);
  ASSERT_EQ(Count(1), 1);
  void* still = Obj(0, 0);
  void* moved = Obj(1, 0);
  ASSERT_EQ(Points3(still), Points3(moved));
  EXPECT_EQ(I32(still, refhost::off::PlaceState), 0);
  for (int field : {refhost::off::D3Distance12, refhost::off::D3Distance13,
                    refhost::off::D3VertexAngle})
    EXPECT_EQ(std::memcmp(static_cast<uint8_t*>(still) + field,
                          static_cast<uint8_t*>(moved) + field, 10),
              0)
        << "result at +" << field;
  const auto* a = static_cast<TAnaCombiBase*>(still);
  const auto* b = static_cast<TAnaCombiBase*>(moved);
  for (int i = 0; i < kLineCount; ++i)
    EXPECT_EQ(std::string(a->Lines[i].Chars, a->Lines[i].Length),
              std::string(b->Lines[i].Chars, b->Lines[i].Length))
        << "line " << i;
  EXPECT_NE(a->Lines[4].Length, 0) << "the second leg's line is written";
}

// Opening over an open analysis ends the first one quietly, but a
// placement it had under way ends as a close ends it: the unfinished
// measurement goes, its image is redrawn and the host's controls come
// back. The host is not told that the first analysis ended.
TEST_F(PlacingTest, OpeningOverAPlacementEndsIt) {
  int image = AddShownImage();
  OpenStarted();
  host.MouseDown(0, 10, 10);
  host.MouseMove(0, 60, 60);
  ASSERT_FALSE(host.ControlsEnabled());
  host.TakeLog();
  ASSERT_EQ(host.Open(), 1);
  host.Pump();
  EXPECT_SEQUENCE(host.TakeLog(), {{kMsgRedrawPanel, 0, PanelBlock(0)},
                                   {kMsgHostControls, 0, ControlStates(1)},
                                   {kMsgSetCursor, 38}});
  EXPECT_EQ(Count(image), 0);
  EXPECT_TRUE(host.ControlsEnabled());
  EXPECT_FALSE(host.AnalysisEnded());
}

// The tool window follows the placement: live values on a page that
// cannot be used while drawing, and after a change of tool the selected
// measurement again.
TEST_F(PlacingTest, ToolChoiceWhilePlacingShowsTheSelectedMeasurementAgain) {
  AddShownImage();
  OpenStarted();
  PlaceTwoPoint(0, 100, 100, 300, 100);  // selected; the tool goes off
  const std::vector<std::wstring> first = {L"-156", L"156", L"44", L"156"};
  refhost::ToolView v = host.ReadTool();
  ASSERT_EQ(v.page, refhost::toolctl::Dist2TabSheet);
  ASSERT_EQ(v.edits, first);
  ASSERT_EQ(host.ClickTool(refhost::toolctl::Dist2SpeedButton),
            refhost::UiResult::Done);
  host.MouseDown(0, 50, 400);
  host.MouseMove(0, 80, 420);
  v = host.ReadTool();
  EXPECT_EQ(v.page, refhost::toolctl::Dist2TabSheet);
  EXPECT_EQ(v.edits,
            (std::vector<std::wstring>{L"-206", L"-144", L"-176", L"-164"}));
  EXPECT_FALSE(v.pageControlEnabled);
  EXPECT_FALSE(v.pasteEnabled);

  ASSERT_EQ(host.ClickTool(refhost::toolctl::Dist3SpeedButton),
            refhost::UiResult::Done);
  ASSERT_EQ(Count(0), 1);  // the unfinished one is gone
  v = host.ReadTool();
  EXPECT_EQ(v.page, refhost::toolctl::Dist2TabSheet);
  EXPECT_EQ(v.edits, first);
  EXPECT_TRUE(v.pageControlEnabled);
  EXPECT_TRUE(v.pasteEnabled);
}

// The release that fixes the first leg shows point 3 where it starts, at
// point 2, before the mouse moves on.
TEST_F(ThreePointTest, FirstLegReleaseShowsPointThreeInTheToolWindow) {
  host.MouseDown(0, 100, 100);
  host.MouseMove(0, 200, 100);
  refhost::ToolView v = host.ReadTool();
  ASSERT_EQ(v.page, refhost::toolctl::Dist3TabSheet);
  EXPECT_EQ(v.edits, (std::vector<std::wstring>{L"-156", L"156", L"-56", L"156",
                                                L"", L""}));
  host.MouseUp(0, 200, 100);
  v = host.ReadTool();
  EXPECT_EQ(v.edits, (std::vector<std::wstring>{L"-156", L"156", L"-56", L"156",
                                                L"-56", L"156"}));
  EXPECT_FALSE(v.pageControlEnabled);
  host.MouseMove(0, 100, 30);
  host.MouseDown(0, 100, 30);
  host.MouseUp(0, 100, 30);
  v = host.ReadTool();
  EXPECT_EQ(v.edits, (std::vector<std::wstring>{L"-156", L"156", L"-56", L"156",
                                                L"-156", L"226"}));
  EXPECT_TRUE(v.pageControlEnabled);
  EXPECT_TRUE(v.pasteEnabled);
}

}  // namespace
}  // namespace e2e
