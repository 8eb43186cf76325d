// Hit testing and editing slots of the two measurement classes, on an
// image whose view shows it 1:1 (both headers equal), so view pixels and
// image pixels coincide.
#include <gtest/gtest.h>
#include <cstring>

#include "dist_test_objects.h"
#include "measure/dist_info.h"
#include "measure/controller.h"
#include "plugin/analysis.h"
#include "test_support.h"

namespace zarvek {
namespace {

// Valid pixels run from 0 to 399 across and 0 to 299 down, so 399 and 299 are the far limits that
// the clamping cases below expect.
constexpr int16_t kWidth = 400;
constexpr int16_t kHeight = 300;

using testing::Dist2Ptr;
using testing::Dist3Ptr;
using testing::NewFinished;

// Each test builds its measurements as locals over the one image held here. The locals are gone
// before the fixture's members are destroyed, so no measurement outlives the image it points to.
class EditSlots : public ::testing::Test {
 protected:
  // The copy's identifiers are expected to be 0 only while no controller exists. A controller left
  // over from another test fails here, and the test body then does not run.
  void SetUp() override { ASSERT_EQ(TheController(), nullptr); }

  // Unselected by default, which is enough for leg hits; tests that grab handles must pass 1.
  Dist2Ptr Dist2(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                 uint8_t selected = 0) {
    return Dist2Ptr(
        NewFinished<TDist2Info>(image_, 77, selected, {x1, y1, x2, y2}));
  }

  // Passing kAbsent for x3 and y3 gives a measurement that still lacks its third point.
  Dist3Ptr Dist3(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                 int32_t y3, uint8_t selected = 0) {
    return Dist3Ptr(NewFinished<TDist3Info>(image_, 77, selected,
                                            {x1, y1, x2, y2, x3, y3}));
  }

  // Must stay declared before image_, whose initializer calls Record() on it; members are
  // initialized in declaration order.
  testing::TestImage picture_{kWidth, kHeight};
  ImageRecord* image_ = picture_.Record();
};

struct HitResult {
  int32_t result;
  int16_t cursor;
  int32_t part;
};

// Cursor and part start at values no hit test writes, so an untouched
// out-parameter shows.
HitResult Hit(TDistInfo* m, int32_t mode, int32_t x, int32_t y) {
  // The -1 is replaced by the return value at once; only 99 and 77 can survive the call, as the
  // part does in HandleModeOnUnselectedLeavesPartUnwritten.
  HitResult r = {-1, 99, 77};
  r.result = call::HitTest(m, mode, x, y, &r.cursor, &r.part);
  return r;
}

TEST_F(EditSlots, PartActionMapsPartsToActions) {
  struct Case {
    int32_t part, dist2, dist3;
  };
  // The classes differ only at part 4, point 3's handle, which a two-point measurement answers
  // with 0. Parts 5 and -1 lie just outside the known range and must also give 0.
  const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 3, 3}, {3, 3, 3},
                        {4, 0, 3}, {5, 0, 0}, {-1, 0, 0}};
  Dist2Ptr d2 = Dist2(10, 10, 20, 20);
  Dist3Ptr d3 = Dist3(10, 10, 20, 20, 30, 10);
  for (const Case& c : cases) {
    EXPECT_EQ(d2->PartAction(c.part), c.dist2) << "part " << c.part;
    EXPECT_EQ(d3->PartAction(c.part), c.dist3) << "part " << c.part;
  }
}

TEST_F(EditSlots, LegHitNeedsTruncatedDistanceBelowThree) {
  struct Case {
    const char* what;
    int32_t x1, y1, x2, y2, px, py;
    int32_t result;
  };
  // Truncation turns 2.897 into 2, a hit, where rounding would give 3 and a miss. Past the end the
  // distance is taken to the end point, not to the endless line: (203, 102) is only 2 pixels off
  // that line, but sqrt(9 + 4) = 3.6 from (200, 100), so it misses.
  const Case cases[] = {
      // (4, 0) from A across b = (20, 21): 84 / 29 = 2.897 pixels.
      {"2.9 from a slanted leg", 100, 100, 120, 121, 104, 100, 1},
      {"2.0 above a level leg", 100, 100, 200, 100, 150, 98, 1},
      {"3.0 above a level leg", 100, 100, 200, 100, 150, 97, 0},
      {"2.83 beyond the end", 100, 100, 200, 100, 202, 102, 1},
      {"3.6 beyond the end", 100, 100, 200, 100, 203, 102, 0},
  };
  for (const Case& c : cases) {
    Dist2Ptr m = Dist2(c.x1, c.y1, c.x2, c.y2);
    HitResult r = Hit(m.get(), 0, c.px, c.py);
    EXPECT_EQ(r.result, c.result) << c.what;
    // A miss in mode 0 still writes both out-parameters: cursor 0 and kPartNone replace the
    // starting values.
    EXPECT_EQ(r.cursor, c.result ? -22 : 0) << c.what;
    EXPECT_EQ(r.part, c.result ? kPartLeg : kPartNone) << c.what;
  }
}

TEST_F(EditSlots, HandlesOfSelectedMeasurement) {
  struct Case {
    const char* what;
    int32_t px, py;
    int32_t result, part;
    int16_t cursor;
  };
  // Point 1 at (100, 150), point 2 at (200, 150).
  const Case cases[] = {
      {"+3/-3 from point 2", 203, 147, 1, kPartPoint2, -6},
      {"+4 from point 2", 204, 150, 0, kPartNone, 0},
      {"on point 1", 97, 153, 1, kPartPoint1, -6},
      {"on the leg, between handles", 150, 150, 0, kPartNone, 0},
  };
  // Must be selected, or mode 1 finds no handle. A handle reaches 3 pixels each way from its
  // point, so x = 203 hits and 204 misses. Mode 1 ignores the leg, which is why (150, 150) misses
  // although it lies on it.
  Dist2Ptr m = Dist2(100, 150, 200, 150, 1);
  for (const Case& c : cases) {
    HitResult r = Hit(m.get(), 1, c.px, c.py);
    EXPECT_EQ(r.result, c.result) << c.what;
    EXPECT_EQ(r.part, c.part) << c.what;
    EXPECT_EQ(r.cursor, c.cursor) << c.what;
  }
}

TEST_F(EditSlots, HandleModeOnUnselectedLeavesPartUnwritten) {
  Dist2Ptr m = Dist2(100, 150, 200, 150, 0);
  // The pixel is exactly on point 2, so only the missing selection can cause the miss.
  HitResult r = Hit(m.get(), 1, 200, 150);
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.cursor, 0);
  EXPECT_EQ(r.part, 77);

  // Mode 0 does not depend on selection: the same pixel is the leg's end and hits as a leg.
  r = Hit(m.get(), 0, 200, 150);
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.cursor, -22);
  EXPECT_EQ(r.part, kPartLeg);
}

// Every hit test converts the points first, and that conversion clears a
// free angle in both headers of the owner: a handle test on an
// unselected measurement, which hits nothing, included.
TEST_F(EditSlots, EveryHitTestClearsTheOwnersFreeAngle) {
  struct Case {
    int32_t mode;
    uint8_t selected;
  };
  const Case cases[] = {{1, 0}, {1, 1}, {0, 0}};
  for (const Case& c : cases) {
    // Set again for every case, because the hit test of the previous case has already cleared both
    // angles.
    image_->ImageHdr.FreeAngle = 30.0;
    image_->ViewHdr.FreeAngle = 30.0;
    Dist2Ptr m = Dist2(100, 150, 200, 150, c.selected);
    Hit(m.get(), c.mode, 10, 10);
    EXPECT_EQ(image_->ImageHdr.FreeAngle, 0.0)
        << "mode " << c.mode << ", selected " << int(c.selected);
    EXPECT_EQ(image_->ViewHdr.FreeAngle, 0.0)
        << "mode " << c.mode << ", selected " << int(c.selected);
  }
}

TEST_F(EditSlots, OverlappingHandlesReportPointOne) {
  // The handles span x 97 to 103 and 101 to 107, so x = 102 lies in both and the lower-numbered
  // point wins. In the three-point case (151, 51) is shared by points 2 and 3, while (155, 55) is
  // inside point 3's square alone.
  Dist2Ptr d2 = Dist2(100, 100, 104, 100, 1);
  EXPECT_EQ(Hit(d2.get(), 1, 102, 100).part, kPartPoint1);
  Dist3Ptr d3 = Dist3(50, 50, 150, 50, 152, 52, 1);
  EXPECT_EQ(Hit(d3.get(), 1, 151, 51).part, kPartPoint2);
  EXPECT_EQ(Hit(d3.get(), 1, 155, 55).part, kPartPoint3);
}

TEST_F(EditSlots, ThreePointLegsAndAbsentPointThree) {
  // Leg 2 from (100, 100) toward (100, 200).
  Dist3Ptr m = Dist3(100, 100, 200, 100, 100, 200, 1);
  // This pixel is 2 away from the second leg but 80 below the first, so only the second leg can
  // give the hit. Both legs report the same part.
  EXPECT_EQ(Hit(m.get(), 0, 102, 180).part, kPartLeg);
  EXPECT_EQ(Hit(m.get(), 1, 100, 200).part, kPartPoint3);

  // Without point 3 there is neither a second leg nor a third handle:
  // (50, 50) lies on the line toward (-9999, -9999).
  m->X3 = kAbsent;
  m->Y3 = kAbsent;
  EXPECT_EQ(Hit(m.get(), 0, 50, 50).result, 0);
  // Probes the marker coordinates themselves: a handle test that treated them as a real point
  // would hit here.
  EXPECT_EQ(Hit(m.get(), 1, kAbsent, kAbsent).result, 0);
  EXPECT_EQ(Hit(m.get(), 0, 150, 101).part, kPartLeg);
}

// HitTest takes the action from slot 8 of the object's own table, as a
// host-side class derived from ours would have it.
int32_t ZARVEK_REGISTER NoAction(void*, int32_t, int32_t) { return 0; }

TEST_F(EditSlots, HitTestAsksPartActionThroughItsSlot) {
  Dist2Ptr m = Dist2(100, 150, 200, 150, 1);
  const void* original = m->ClassPtr;
  // A derived class's table: the head and every slot copied, slot 8
  // overridden.
  vcl::ClassTable<slot::kDistSlots> derived;
  // ClassPtr points at the first slot, with the head lying kHeadSize bytes before it, so the copy
  // starts there to take in head and slots together.
  std::memcpy(&derived, static_cast<const char*>(original) - vcl::kHeadSize,
              sizeof derived);
  // The copied head still refers to the original table; it has to name the new table's own slots.
  derived.Head.SelfPtr = derived.Slots;
  derived.Slots[slot::PartAction] = reinterpret_cast<const void*>(&NoAction);

  m->ClassPtr = derived.Slots;
  HitResult leg = Hit(m.get(), 0, 150, 150);
  HitResult handle = Hit(m.get(), 1, 200, 150);
  // Put back before the test ends: derived is declared after m and so destroyed first, which would
  // leave m with a dangling table pointer.
  m->ClassPtr = original;

  EXPECT_EQ(leg.result, 0);
  EXPECT_EQ(leg.cursor, 0);
  EXPECT_EQ(handle.result, 0);
  // The same pixel hits again with the original table, so the misses above came from the
  // overridden slot.
  EXPECT_EQ(Hit(m.get(), 0, 150, 150).result, 1);
}

struct Points {
  int32_t x1, y1, x2, y2;
  bool operator==(const Points& o) const {
    return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2;
  }
};
// Lets a failed EXPECT_EQ print the coordinates instead of raw bytes; it is found because it
// shares a namespace with Points.
std::ostream& operator<<(std::ostream& os, const Points& p) {
  return os << "(" << p.x1 << "," << p.y1 << ")-(" << p.x2 << "," << p.y2
            << ")";
}
Points PointsOf(const TDist2Info& m) { return {m.X1, m.Y1, m.X2, m.Y2}; }

TEST_F(EditSlots, DragMovesAndClampsIntoTheImage) {
  struct Case {
    const char* what;
    int32_t op, part;
    Points start;
    int32_t dx, dy;
    Points end;
  };
  // A leg drag shifts both points by one common offset, cut per axis so that neither leaves the
  // image. From (380, 20)-(390, 40), +20 across is cut to +9 because 390 may only reach 399, and
  // -30 up is cut to -20 because 20 may only reach 0. A handle drag moves and clamps its own point
  // alone.
  const Case cases[] = {
      {"leg 10 left, stopped by point 1",
       1,
       kPartLeg,
       {5, 100, 50, 100},
       -10,
       0,
       {0, 100, 45, 100}},
      {"handle 1 10 left",
       1,
       kPartPoint1,
       {5, 100, 50, 100},
       -10,
       0,
       {0, 100, 50, 100}},
      {"handle 2 far right and down",
       1,
       kPartPoint2,
       {5, 100, 50, 100},
       1000,
       1000,
       {5, 100, 399, 299}},
      {"leg right and up, each axis on its own",
       1,
       kPartLeg,
       {380, 20, 390, 40},
       20,
       -30,
       {389, 0, 399, 20}},
      {"unknown operation moves like 1",
       7,
       kPartLeg,
       {100, 100, 150, 120},
       -5,
       6,
       {95, 106, 145, 126}},
      {"part 4 of a two-point measurement",
       1,
       kPartPoint3,
       {5, 100, 50, 100},
       10,
       10,
       {5, 100, 50, 100}},
      {"part 0", 1, kPartNone, {5, 100, 50, 100}, 10, 10, {5, 100, 50, 100}},
  };
  for (const Case& c : cases) {
    Dist2Ptr m = Dist2(c.start.x1, c.start.y1, c.start.x2, c.start.y2, 1);
    const int32_t downX = 200, downY = 150;
    m->Edit(kEditBegin, c.part, downX, downX, downY, downY);
    // The arguments are current x, pressed x, current y, pressed y; the move uses the differences,
    // here dx and dy.
    m->Edit(c.op, c.part, downX + c.dx, downX, downY + c.dy, downY);
    EXPECT_EQ(PointsOf(*m), c.end) << c.what;
    m->Edit(kEditEnd, c.part, 0, 0, 0, 0);
    EXPECT_EQ(m->EditCopy, nullptr) << c.what;
  }
}

TEST_F(EditSlots, RigidThreePointMoveStopsAtAnyPoint) {
  // Point 3 at y = 280 has 19 rows left, so the later move of +50 becomes +19 for all three
  // points, while -20 across fits and is applied whole.
  Dist3Ptr m = Dist3(100, 100, 200, 100, 150, 280, 1);
  m->Edit(kEditBegin, kPartLeg, 0, 0, 0, 0);
  m->Edit(kEditMove, kPartLeg, -20, 0, 50, 0);
  EXPECT_EQ(m->X1, 80);
  EXPECT_EQ(m->Y1, 119);  // point 3 reaches the bottom row first
  EXPECT_EQ(m->X3, 130);
  EXPECT_EQ(m->Y3, 299);
  // Point 3 is again computed from the copy's (150, 280), giving 130 and a clamped 299; counting
  // from its current x would give 110. The other points keep their moved positions.
  m->Edit(kEditMove, kPartPoint3, -20, 0, 50, 0);  // from the copy
  EXPECT_EQ(m->X1, 80);
  EXPECT_EQ(m->X3, 130);
  EXPECT_EQ(m->Y3, 299);
}

TEST_F(EditSlots, MovingBackToThePressRestoresExactly) {
  for (int32_t part : {kPartLeg, kPartPoint1, kPartPoint2}) {
    Dist2Ptr m = Dist2(5, 10, 390, 280, 1);
    const Points start = PointsOf(*m);
    m->Edit(kEditBegin, part, 200, 200, 150, 150);
    // Every move is measured from the copy taken at the press, so whatever clamping cuts off here
    // is not lost, and a final offset of 0 gives the start points back.
    m->Edit(kEditMove, part, 230, 200, 190, 150);  // clamps on the way
    m->Edit(kEditMove, part, 170, 200, 100, 150);
    m->Edit(kEditMove, part, 200, 200, 150, 150);
    EXPECT_EQ(PointsOf(*m), start) << "part " << part;
    m->Edit(kEditEnd, part, 200, 200, 150, 150);
  }
}

TEST_F(EditSlots, BeginCopiesAndReplacesTheCopy) {
  Dist2Ptr m = Dist2(10, 20, 30, 40, 1);
  m->Edit(kEditBegin, kPartLeg, 0, 0, 0, 0);
  TDist2Info* first = AsDist2(m->EditCopy);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(PointsOf(*first), (Points{10, 20, 30, 40}));
  // Without a controller the copy's identifiers are 0; it never belongs
  // to an image.
  EXPECT_EQ(first->KindId, 0);
  EXPECT_EQ(first->SubId, 0);
  EXPECT_EQ(first->OwnerImage, nullptr);
  EXPECT_EQ(first->EditCopy, nullptr);

  // Changed directly, so that the second copy can be told from the first by its contents.
  m->X1 = 60;
  m->Edit(kEditBegin, kPartLeg, 0, 0, 0, 0);
  TDist2Info* second = AsDist2(m->EditCopy);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->X1, 60);
  // Offsets now count from the second copy.
  m->Edit(kEditMove, kPartLeg, 5, 0, 0, 0);
  EXPECT_EQ(PointsOf(*m), (Points{65, 20, 35, 40}));

  m->Edit(kEditEnd, kPartLeg, 0, 0, 0, 0);
  EXPECT_EQ(m->EditCopy, nullptr);
}

TEST_F(EditSlots, EndAndMoveWithoutCopyChangeNothing) {
  Dist2Ptr d2 = Dist2(10, 20, 30, 40, 1);
  Dist3Ptr d3 = Dist3(10, 20, 30, 40, 50, 60, 1);
  // An unknown operation such as 9 acts as a move, so it needs a copy just as kEditMove does.
  for (int32_t op : {kEditEnd, kEditMove, 9}) {
    d2->Edit(op, kPartLeg, 50, 0, 50, 0);
    d3->Edit(op, kPartPoint3, 50, 0, 50, 0);
    EXPECT_EQ(PointsOf(*d2), (Points{10, 20, 30, 40})) << "op " << op;
    EXPECT_EQ(d3->X3, 50) << "op " << op;
    EXPECT_EQ(d3->Y3, 60) << "op " << op;
    EXPECT_EQ(d2->EditCopy, nullptr);
    EXPECT_EQ(d3->EditCopy, nullptr);
  }
}

TEST_F(EditSlots, SetCoordinateStoresThenClampsEveryPoint) {
  struct Case {
    const char* what;
    int32_t coord, value;
    Points start, end;
  };
  // Coordinates 0 to 3 are X1, Y1, X2, Y2. Number 4 has no place in a two-point measurement, so 77
  // is stored nowhere, yet all points are clamped: -3 becomes 0, and 500 and 400 become 299.
  const Case cases[] = {
      {"X2 9999", 2, 9999, {10, 20, 30, 40}, {10, 20, 399, 40}},
      {"Y1 -5", 1, -5, {10, 20, 30, 40}, {10, 0, 30, 40}},
      {"Y2 in range", 3, 123, {10, 20, 30, 40}, {10, 20, 30, 123}},
      {"number outside the table still clamps",
       4,
       77,
       {-3, 500, 30, 400},
       {0, 299, 30, 299}},
      {"negative number", -1, 77, {450, 20, 30, 40}, {399, 20, 30, 40}},
  };
  for (const Case& c : cases) {
    Dist2Ptr m = Dist2(c.start.x1, c.start.y1, c.start.x2, c.start.y2);
    m->Edit(kEditSetCoord, c.coord, c.value, 0, 0, 0);
    EXPECT_EQ(PointsOf(*m), c.end) << c.what;
  }

  Dist3Ptr d3 = Dist3(10, 20, 30, 40, 50, 60);
  // In the three-point class 4 and 5 address X3 and Y3. No kEditBegin is needed, since setting a
  // coordinate does not use the copy.
  d3->Edit(kEditSetCoord, 4, 1000, 0, 0, 0);
  d3->Edit(kEditSetCoord, 5, -1, 0, 0, 0);
  EXPECT_EQ(d3->X3, 399);
  EXPECT_EQ(d3->Y3, 0);
}

TEST_F(EditSlots, AbsentPointThreeStaysAbsent) {
  Dist3Ptr m = Dist3(5, 100, 50, 100, kAbsent, kAbsent, 1);

  // Typed coordinates: the others clamp, point 3 neither appears at the
  // image's edge nor takes a value of its own.
  for (int32_t coord : {0, 4, 5}) {
    // Coordinate 0 gets the 5 it already holds, so the rigid move below still starts from X1 = 5;
    // 4 and 5 try to give point 3 a value.
    m->Edit(kEditSetCoord, coord, coord == 0 ? 5 : 123, 0, 0, 0);
    EXPECT_EQ(m->X3, kAbsent) << "coordinate " << coord;
    EXPECT_EQ(m->Y3, kAbsent) << "coordinate " << coord;
  }

  // A rigid move is limited by the two points that exist.
  m->Edit(kEditBegin, kPartLeg, 100, 100, 100, 100);
  // The offset of -10 is cut to -5 by point 1 at x = 5, which takes point 2 from 50 to 45.
  m->Edit(kEditMove, kPartLeg, 90, 100, 100, 100);
  EXPECT_EQ(m->X1, 0);
  EXPECT_EQ(m->X2, 45);
  EXPECT_EQ(m->Y1, 100);
  EXPECT_EQ(m->X3, kAbsent);
  EXPECT_EQ(m->Y3, kAbsent);

  // Its handle moves nothing.
  m->Edit(kEditMove, kPartPoint3, 130, 100, 120, 100);
  EXPECT_EQ(m->X3, kAbsent);
  EXPECT_EQ(m->Y3, kAbsent);
  // Still 0 from the rigid move: dragging the absent point's handle does not reset the others to
  // the copy either.
  EXPECT_EQ(m->X1, 0);
  m->Edit(kEditEnd, kPartLeg, 0, 0, 0, 0);
}

}  // namespace
}  // namespace zarvek
