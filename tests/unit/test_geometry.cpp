// View mapping and the geometry helpers: transforms built from image
// records, conversions both ways, distance to a segment, handles and
// the placement of end-point labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include "measure/geometry.h"
#include "support/boundary.h"
#include "support/fpu.h"
#include "support/handles.h"
#include "test_support.h"

namespace zarvek {

// Found by argument lookup, so gtest prints points; internal to this file.
static std::ostream& operator<<(std::ostream& os, const IntPoint& p) {
  return os << "(" << p.x << ", " << p.y << ")";
}

namespace {

// Pairs std::free with the record's std::calloc; the default deleter of unique_ptr would call
// delete on memory that never came from new.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

// A zeroed host image record whose two headers describe a w x h image
// shown in a vw x vh view, both at magnification 1000 and calibration 1.
class TestImage {
 public:
  // Zeroed memory gives both headers orientation 0, no free angle and position (0, 0), so a test
  // sets just the fields it varies.
  TestImage(int16_t w, int16_t h, int16_t vw, int16_t vh)
      : rec_(static_cast<ImageRecord*>(std::calloc(1, sizeof(ImageRecord)))) {
    Init(rec_->ImageHdr, w, h);
    Init(rec_->ViewHdr, vw, vh);
  }
  ImageRecord* get() { return rec_.get(); }
  // These are references into the record, so a change made through A() or V() is seen by the next
  // Build().
  ImageHeader& A() { return rec_->ImageHdr; }
  ImageHeader& V() { return rec_->ViewHdr; }
  // A conversion's transform: the free angle cleared, then built.
  ViewTransform Build() {
    // This step writes to the record: an image free angle that is nonzero or NaN sets the free
    // angle of both headers to 0. A test that needs the headers as it set them calls
    // BuildViewTransform directly instead.
    ClearFreeAngle(rec_.get());
    return BuildViewTransform(rec_.get());
  }

 private:
  static void Init(ImageHeader& h, int16_t w, int16_t ht) {
    h.Width = w;
    h.Height = ht;
    // Equal magnifications give scale 1 whatever the two sizes are, so a view larger than its
    // image shows a border rather than larger pixels.
    h.Magnification = 1000;
    h.Calibration = 1.0f;
  }
  std::unique_ptr<ImageRecord, FreeDeleter> rec_;
};

// Sets the x87 control word the way a host might and gives the previous
// one back afterwards.
class HostFpuWord {
 public:
  // The old word is read in the initializer, before the body replaces it; the destructor depends
  // on that order.
  explicit HostFpuWord(uint16_t w) : saved_(FpuScope::ControlWord()) {
    FpuScope::SetControlWord(w);
  }
  ~HostFpuWord() { FpuScope::SetControlWord(saved_); }

 private:
  uint16_t saved_;
};

TEST(ViewMapping, EqualHeadersMapEveryPointToItself) {
  // Even sizes put the centre between pixels (640 gives 319.5) and odd ones on a pixel (101 gives
  // 50), so both kinds are covered.
  const struct { int16_t w, h; } sizes[] = {{640, 480}, {101, 101}, {2, 3}};
  // Points outside the image are included because the mapping does not clip: (-9999, -9999) must
  // come back unchanged like any other point.
  const IntPoint points[] = {{0, 0},    {1, 1},     {37, 12},
                             {-5, 700}, {639, 479}, {-9999, -9999}};
  for (const auto& s : sizes) {
    TestImage img(s.w, s.h, s.w, s.h);
    const ViewTransform vt = img.Build();
    EXPECT_EQ(vt.Scale, 1.0);
    EXPECT_EQ(vt.Angle, 0.0);
    EXPECT_EQ(vt.Mirror, 1);
    EXPECT_EQ(vt.CentreX, (s.w - 1) / 2.0);
    EXPECT_EQ(vt.CentreY, (s.h - 1) / 2.0);
    for (const IntPoint& p : points) {
      SCOPED_TRACE(::testing::Message() << s.w << "x" << s.h << " " << p);
      EXPECT_EQ(ImageToView(p.x, p.y, vt), p);
      EXPECT_EQ(ViewToImage(p.x, p.y, vt), p);
    }
  }
}

TEST(ViewMapping, DoubleMagnificationKeepsCentreAndDoublesDistances) {
  TestImage img(11, 11, 21, 21);
  // The image centre (5, 5) falls on the view centre (10, 10), so view = 10 + 2 * (image - 5).
  // Image x = -2 gives 10 - 14 = -4.
  img.V().Magnification = 2000;
  const ViewTransform vt = img.Build();
  EXPECT_EQ(vt.Scale, 2.0);
  const struct {
    IntPoint image, view;
  } rows[] = {{{5, 5}, {10, 10}}, {{6, 5}, {12, 10}},   {{5, 3}, {10, 6}},
              {{0, 0}, {0, 0}},   {{10, 10}, {20, 20}}, {{-2, 7}, {-4, 14}}};
  for (const auto& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.image);
    EXPECT_EQ(ImageToView(r.image.x, r.image.y, vt), r.view);
    EXPECT_EQ(ViewToImage(r.view.x, r.view.y, vt), r.image);
  }
  // Between two image pixels: 5.5 and 6.5 both round to 6.
  EXPECT_EQ(ViewToImage(11, 13, vt), (IntPoint{6, 6}));
}

TEST(ViewMapping, OrientationsTurnAndMirror) {
  // 11 x 11 image and view, centre (5, 5). `right` is where the image
  // pixel right of the centre appears, `below` the one below it.
  const struct {
    // Values 0 to 3 are the plain turns and 4 to 7 the same turns mirrored. The rows with 9 and -1
    // expect a value outside that range to act as 0.
    int16_t imageQ, viewQ;
    // A positive angle carries "right" to "below", as y grows downward. The image's turn is
    // subtracted from the view's when the mirrors agree and added when they differ: image 1 with
    // view 0 gives -90, image 5 with view 0 gives 90. The sum is not reduced, so image 2 with view
    // 6 gives 180 + 180 = 360, which maps like 0.
    double angle;
    int32_t mirror;
    IntPoint right, below;
  } rows[] = {
      {0, 0, 0, 1, {6, 5}, {5, 6}},    {0, 1, 90, 1, {5, 6}, {4, 5}},
      {0, 2, 180, 1, {4, 5}, {5, 4}},  {0, 3, -90, 1, {5, 4}, {6, 5}},
      {0, 4, 0, -1, {4, 5}, {5, 6}},   {0, 5, 90, -1, {5, 4}, {4, 5}},
      {0, 6, 180, -1, {6, 5}, {5, 4}}, {0, 7, -90, -1, {5, 6}, {6, 5}},
      {1, 1, 0, 1, {6, 5}, {5, 6}},    {1, 0, -90, 1, {5, 4}, {6, 5}},
      {4, 0, 0, -1, {4, 5}, {5, 6}},   {5, 0, 90, -1, {5, 4}, {4, 5}},
      {4, 4, 0, 1, {6, 5}, {5, 6}},    {2, 6, 360, -1, {4, 5}, {5, 6}},
      {0, 9, 0, 1, {6, 5}, {5, 6}},    {0, -1, 0, 1, {6, 5}, {5, 6}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(::testing::Message()
                 << "image " << r.imageQ << " view " << r.viewQ);
    TestImage img(11, 11, 11, 11);
    img.A().Orientation = r.imageQ;
    img.V().Orientation = r.viewQ;
    const ViewTransform vt = img.Build();
    EXPECT_EQ(vt.Angle, r.angle);
    EXPECT_EQ(vt.Mirror, r.mirror);
    EXPECT_EQ(ImageToView(5, 5, vt), (IntPoint{5, 5}));
    EXPECT_EQ(ImageToView(6, 5, vt), r.right);
    EXPECT_EQ(ImageToView(5, 6, vt), r.below);
    EXPECT_EQ(ViewToImage(r.right.x, r.right.y, vt), (IntPoint{6, 5}));
    EXPECT_EQ(ViewToImage(r.below.x, r.below.y, vt), (IntPoint{5, 6}));
    // With whole-numbered centres, scale 1 and quarter turns, every pixel lands on a pixel, so the
    // round trip must be exact for the whole image.
    for (int32_t y = 0; y < 11; ++y) {
      for (int32_t x = 0; x < 11; ++x) {
        const IntPoint v = ImageToView(x, y, vt);
        EXPECT_EQ(ViewToImage(v.x, v.y, vt), (IntPoint{x, y}));
      }
    }
  }
}

TEST(ViewMapping, ViewFreeAngleFollowsTheOrientationTable) {
  const struct {
    int16_t viewQ;
    // Unmirrored, a free angle g gives -g up to 180 and 360 - g above it: 180 gives -180, while
    // 180.5 gives 179.5. It replaces the quarter turn instead of adding to it, so orientation 1
    // with g = 30 still gives -30. The mirrored orientations 4 to 7 follow no single formula, so
    // they are pinned row by row, and the sign matters there.
    double g, angle;
    int32_t mirror;
  } rows[] = {
      {0, 30, -30, 1},    {0, 330, 30, 1},      {0, -30, 30, 1},
      {0, 180, -180, 1},  {0, 180.5, 179.5, 1}, {1, 30, -30, 1},
      {3, 330, 30, 1},    {4, 30, -330, -1},    {4, 330, 330, -1},
      {4, 180, -180, -1}, {5, 30, 330, -1},     {5, 330, -30, -1},
      {5, 180, 180, -1},  {6, 30, -330, -1},    {6, 330, 330, -1},
      {7, 30, -330, -1},  {7, 330, -330, -1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(::testing::Message() << "q " << r.viewQ << " g " << r.g);
    TestImage img(101, 101, 101, 101);
    img.V().Orientation = r.viewQ;
    img.V().FreeAngle = r.g;
    const ViewTransform vt = img.Build();
    EXPECT_DOUBLE_EQ(vt.Angle, r.angle);
    EXPECT_EQ(vt.Mirror, r.mirror);
    // Only a free angle on the image header clears them.
    EXPECT_EQ(img.V().FreeAngle, r.g);
  }
  // The angle reaches the mapping: 50 pixels right of the centre turned
  // by 30 degrees.
  TestImage img(101, 101, 101, 101);
  img.V().FreeAngle = 330;
  const ViewTransform vt = img.Build();
  // The offset (50, 0) turns into (50 * cos 30, 50 * sin 30) = (43.3, 25), which added to the
  // centre (50, 50) and rounded is (93, 75).
  EXPECT_EQ(ImageToView(100, 50, vt), (IntPoint{93, 75}));
  // Rounding lost 0.3 of a pixel on the way out. The offset (43, 25) turns back to about (49.74,
  // 0.15), which still rounds to (100, 50).
  EXPECT_EQ(ViewToImage(93, 75, vt), (IntPoint{100, 50}));
}

TEST(ViewMapping, ImageFreeAngleIsClearedInBothHeaders) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    // An image free angle that does not compare equal to 0 discards the free angles of both
    // headers, leaving the orientations to decide. NaN differs from 0 and so clears; -0.0 equals 0
    // and does not, so the view's 30 still gives -30.
    double imageFree, viewFree;
    int16_t imageQ, viewQ;
    bool cleared;
    double angle;
  } rows[] = {
      {45, 30, 0, 1, true, 90},  // the view's quarter turn, not -30
      {45, 0, 1, 0, true, -90},  // image side from its orientation
      {-12.5, 200, 5, 5, true, 0},  {nan, 30, 0, 0, true, 0},
      {-0.0, 30, 0, 0, false, -30},  // negative zero is no free angle
      {0, nan, 0, 1, false, 90},     // unusable view angle: quarter turn
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(::testing::Message()
                 << "image " << r.imageFree << " view " << r.viewFree);
    TestImage img(101, 101, 101, 101);
    img.A().FreeAngle = r.imageFree;
    img.A().Orientation = r.imageQ;
    img.V().FreeAngle = r.viewFree;
    img.V().Orientation = r.viewQ;
    const ViewTransform first = img.Build();
    EXPECT_EQ(first.Angle, r.angle);
    if (r.cleared) {
      EXPECT_EQ(img.A().FreeAngle, 0.0);
      EXPECT_EQ(img.V().FreeAngle, 0.0);
      // Every later build sees the cleared headers and agrees.
      const ViewTransform again = img.Build();
      EXPECT_EQ(again.Angle, first.Angle);
      EXPECT_EQ(again.Mirror, first.Mirror);
      EXPECT_EQ(again.CentreX, first.CentreX);
      EXPECT_EQ(again.CentreY, first.CentreY);
    } else {
      // NaN never equals itself, so an untouched NaN has to be recognised with isnan; the value is
      // compared only when it is a number.
      EXPECT_EQ(std::isnan(img.V().FreeAngle), std::isnan(r.viewFree));
      if (!std::isnan(r.viewFree)) {
        EXPECT_EQ(img.V().FreeAngle, r.viewFree);
      }
    }
  }
}

// Building alone writes nothing into the host's record, and gives the
// transform the clearing step would have led to.
TEST(ViewMapping, BuildingWritesNothingAndAgreesWithTheClearing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double imageFree, viewFree;
    int16_t imageQ, viewQ;
  } rows[] = {
      {45, 30, 0, 1},  {45, 0, 1, 0},  {-12.5, 200, 5, 5},
      {nan, 30, 0, 0}, {0, 330, 0, 4}, {0, 0, 3, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(::testing::Message()
                 << "image " << r.imageFree << " view " << r.viewFree);
    // Width and height differ, and the image and view sizes differ too, so swapping an axis or
    // taking a size from the wrong header would show in the centre.
    TestImage img(101, 81, 120, 90);
    img.A().FreeAngle = r.imageFree;
    img.A().Orientation = r.imageQ;
    img.A().PosX = 3.0f;
    img.V().FreeAngle = r.viewFree;
    img.V().Orientation = r.viewQ;
    img.V().PosY = -2.0f;
    const auto* bytes = reinterpret_cast<const unsigned char*>(img.get());
    // A byte copy also covers padding and fields the test does not name, and it can compare NaN,
    // which == could not.
    const std::vector<unsigned char> before(bytes, bytes + sizeof(ImageRecord));
    // The direct build and the byte comparison have to come before img.Build(), which may clear
    // the free angles and would hide a write made here.
    const ViewTransform built = BuildViewTransform(img.get());
    EXPECT_EQ(std::memcmp(before.data(), bytes, before.size()), 0);
    const ViewTransform cleared = img.Build();
    EXPECT_EQ(built.Angle, cleared.Angle);
    EXPECT_EQ(built.Mirror, cleared.Mirror);
    EXPECT_EQ(built.Scale, cleared.Scale);
    EXPECT_EQ(built.CentreX, cleared.CentreX);
    EXPECT_EQ(built.CentreY, cleared.CentreY);
  }
}

TEST(ViewMapping, OffsetScaleAndMissingCalibration) {
  // 512 pixels wide at magnification 1000 and calibration 1: one pixel is
  // one unit of position, so the view's position offset (10, 4) is
  // (10, -4) image pixels (y grows downward in the image).
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* what;
    int16_t imageQ, magA, magV;
    float cal, posX;
    // The offset is counted in image pixels: magnifying the view to 2000 doubles the scale but
    // leaves dx at 10. With calibration 2 a pixel covers two units, so 10 becomes 5. Orientation
    // acts on (10, -4) as on any offset: mirrored it is (-10, -4), turned a quarter it is (4, 10).
    double scale, dx, dy;
  } rows[] = {
      {"plain", 0, 1000, 1000, 1, 10, 1, 10, -4},
      {"mirrored image", 4, 1000, 1000, 1, 10, 1, -10, -4},
      {"quarter-turned image", 1, 1000, 1000, 1, 10, 1, 4, 10},
      {"two units a pixel", 0, 1000, 1000, 2, 10, 1, 5, -2},
      {"view magnified", 0, 1000, 2000, 1, 10, 2, 10, -4},
      {"image magnification 0", 0, 0, 1000, 1, 10, 1, 0, 0},
      {"view magnification 0", 0, 1000, 0, 1, 10, 1, 10, -4},
      {"both magnifications 0", 0, 0, 0, 1, 10, 1, 0, 0},
      {"calibration 0", 0, 1000, 1000, 0, 10, 1, 0, 0},
      {"calibration NaN", 0, 1000, 1000, nan, 10, 1, 0, 0},
      {"calibration infinite", 0, 1000, 1000, inf, 10, 1, 0, 0},
      {"position NaN", 0, 1000, 1000, 1, nan, 1, 0, -4},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    TestImage img(512, 512, 512, 512);
    // If the image's magnification or calibration is unusable, both offsets are expected to drop
    // to 0. A view magnification of 0 only sets the scale to 1, and a NaN position drops just its
    // own axis.
    img.A().Orientation = r.imageQ;
    img.A().Magnification = r.magA;
    img.V().Magnification = r.magV;
    img.A().Calibration = r.cal;
    img.A().PosX = 100;
    img.A().PosY = 50;
    img.V().PosX = 100 + r.posX;
    img.V().PosY = 54;
    const ViewTransform vt = img.Build();
    EXPECT_EQ(vt.Scale, r.scale);
    // 255.5 is the centre of 512 pixels, (512 - 1) / 2, so what remains is the offset alone.
    EXPECT_DOUBLE_EQ(vt.CentreX - 255.5, r.dx);
    EXPECT_DOUBLE_EQ(vt.CentreY - 255.5, r.dy);
  }
}

TEST(ViewMapping, HalvesRoundToEvenWhateverTheHostRoundingMode) {
  // 4 x 4 image in a 5 x 5 view: view = image + 0.5.
  TestImage shifted(4, 4, 5, 5);
  const ViewTransform vs = shifted.Build();
  // 100 x 100 image in a 101 x 101 view turned a quarter: the corner
  // pixel lands on exact halves (0.5, 99.5).
  TestImage turned(100, 100, 101, 101);
  turned.V().Orientation = 1;
  const ViewTransform vq = turned.Build();
  // A 4 x 5 view turned a quarter about its centre (1.5, 2).
  ViewTransform vr = {};
  // CentreX and CentreY stay 0 on purpose: the rotation below must take its centre from ViewW and
  // ViewH.
  vr.ViewW = 4;
  vr.ViewH = 5;
  vr.Scale = 1;
  vr.Angle = 90;
  vr.Mirror = 1;

  // Host words: 53-bit precision, masked, with each rounding control.
  const uint16_t words[] = {0x027F, 0x067F, 0x0A7F, 0x0E7F};
  for (uint16_t word : words) {
    SCOPED_TRACE(::testing::Message() << "host word 0x" << std::hex << word);
    std::vector<IntPoint> got;
    uint16_t after = 0;
    {
      // The inner block limits the host word to the mapping calls. Results are only collected here
      // and compared after the block, so the test framework's own work runs under the normal word.
      HostFpuWord host(word);
      // The mapping runs inside the plug-in's boundary, as every entry
      // point, slot and window procedure that uses it runs it.
      GuardedVoid("mapping", [&] {
        got.push_back(ImageToView(2, 2, vs));            // 2.5
        got.push_back(ImageToView(3, 3, vs));            // 3.5
        got.push_back(ImageToView(-3, -4, vs));          // -2.5, -3.5
        got.push_back(ViewToImage(3, 4, vs));            // 2.5, 3.5
        // The offset from the image centre is (49.5, 49.5); a quarter turn makes it (-49.5, 49.5),
        // and adding the view centre (50, 50) gives (0.5, 99.5).
        got.push_back(ImageToView(99, 99, vq));          // 0.5, 99.5
        // The offset from (1.5, 2) is (0.5, -1), which turns to (1, 0.5) and so lands on (2.5,
        // 2.5).
        got.push_back(RotateAboutViewCentre(2, 1, vr));  // 2.5, 2.5
        got.push_back(RotateAboutViewCentre(3, 0, vr));  // 3.5, 3.5
      });
      // Read after GuardedVoid has returned but while `host` is still alive; once the block ends,
      // its destructor has replaced the word.
      after = FpuScope::ControlWord();
    }
    EXPECT_EQ(after, word) << "the host's control word must come back";
    const IntPoint want[] = {{2, 2},   {4, 4}, {-2, -4}, {2, 4},
                             {0, 100}, {2, 2}, {4, 4}};
    // An assertion rather than an expectation, because the loop below indexes `want` by the size
    // of `got`.
    ASSERT_EQ(got.size(), std::size(want));
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i], want[i]) << "case " << i;
    }
  }
}

TEST(Geometry, DistanceToSegment) {
  const struct {
    const char* what;
    IntPoint p, a, b;
    // Distances are cut to whole pixels, not rounded. For (102, 103) and the segment (100, 100) to
    // (120, 101), the cross product is 20 * 3 - 1 * 2 = 58 and the length sqrt(401) = 20.02, so
    // 2.9 becomes 2. Past either end the distance is to that end point, and with A = B it is to
    // the single point.
    int32_t d;
  } rows[] = {
      {"A = B", {3, 4}, {0, 0}, {0, 0}, 5},
      {"A = B truncated", {1, 1}, {0, 0}, {0, 0}, 1},
      {"on A = B", {7, 7}, {7, 7}, {7, 7}, 0},
      {"before A", {-3, -4}, {0, 0}, {10, 0}, 5},
      {"beyond B", {13, 4}, {0, 0}, {10, 0}, 5},
      {"beyond B truncated", {12, 2}, {0, 0}, {10, 0}, 2},
      {"foot on B", {10, 5}, {0, 0}, {10, 0}, 5},
      {"on the segment", {5, 0}, {0, 0}, {10, 0}, 0},
      {"perpendicular", {5, 3}, {0, 0}, {10, 0}, 3},
      {"perpendicular 2.9", {102, 103}, {100, 100}, {120, 101}, 2},
      {"perpendicular, B before A", {102, 103}, {120, 101}, {100, 100}, 2},
      {"far apart, no wrap", {0, 30000}, {-40000, 0}, {40000, 0}, 30000},
      {"far beyond B", {100000, 0}, {-40000, 0}, {40000, 0}, 60000},
  };
  // The far rows need more than 32 bits on the way: the squared length of the 80000 pixel segment
  // is 6.4e9, although the result itself is small enough for int32_t.
  for (const auto& r : rows) {
    EXPECT_EQ(DistanceToSegment(r.p, r.a, r.b), r.d) << r.what;
  }
}

TEST(Geometry, PointInHandleCoversTheDrawnSquare) {
  const int32_t hx = 50, hy = 60;
  const struct {
    // Offsets from the handle's centre: 3 is inside and 4 outside on each axis, which gives the
    // seven-pixel square that DrawHandle outlines.
    int32_t dx, dy;
    bool in;
  } rows[] = {
      {0, 0, true},   {3, -3, true},  {-3, 3, true},  {3, 3, true},
      {-3, -3, true}, {4, 0, false},  {0, -4, false}, {-4, -4, false},
      {3, 4, false},  {-4, 2, false},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(PointInHandle(hx + r.dx, hy + r.dy, hx, hy), r.in)
        << r.dx << ", " << r.dy;
  }
  const int32_t lo = std::numeric_limits<int32_t>::min();
  const int32_t hi = std::numeric_limits<int32_t>::max();
  // The true difference here is 4294967295, which wraps to -1 in 32 bits and would look like a hit
  // one pixel away. The next line wraps the other way, to 1.
  EXPECT_FALSE(PointInHandle(hi, 0, lo, 0));
  EXPECT_FALSE(PointInHandle(0, lo, 0, hi));
  // The lowest coordinates still have to work when the point lies exactly 3 from the centre.
  EXPECT_TRUE(PointInHandle(lo, lo, lo + 3, lo + 3));
}

TEST(Geometry, DrawHandleOutlinesSevenBySevenWithTheDcPen) {
  constexpr int kSize = 16;
  testing::DibBitmap bmp(kSize, kSize);
  ASSERT_TRUE(bmp.Valid());
  bmp.Fill(RGB(255, 255, 255));
  HDC dc = bmp.Canvas();
  UniquePen pen(CreatePen(PS_SOLID, 1, RGB(255, 0, 0)));
  // Declared after the pen so that it is destroyed first; a pen should not be deleted while it is
  // selected into a device context.
  SelectGuard selPen(dc, pen.get());
  // Moves the current position off its default (0, 0), so the check at the end can tell a restored
  // position from a reset one.
  MoveToEx(dc, 1, 1, nullptr);

  DrawHandle(dc, 8, 8);

  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // The larger of the two axis distances is 3 exactly on the border of the square 5..11.
      // Pixels nearer the centre must stay white, so filling the handle would fail as well.
      const bool onOutline = std::max(std::abs(x - 8), std::abs(y - 8)) == 3;
      EXPECT_EQ(bmp.Pixel(x, y),
                onOutline ? RGB(255, 0, 0) : RGB(255, 255, 255))
          << "pixel " << x << ", " << y;
    }
  }
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen.get());
  POINT pos = {};
  GetCurrentPositionEx(dc, &pos);
  EXPECT_EQ(pos.x, 1);
  EXPECT_EQ(pos.y, 1);
}

TEST(Geometry, PlaceEndLabels) {
  // Labels 20 x 10. Unless a row says otherwise the image and the view
  // are 101 x 101 and upright, so the image fills view 0..100.
  const struct {
    const char* what;
    int16_t imageSize, viewQ;
    // p1 and p2 are image pixels; q1 and q2 are the labels' top left corners in the view. Six
    // pixels stay free between point and label: the left label starts at 40 - 6 - 20 = 14, the
    // right one at 60 + 7 = 67, both centred at 50 - 5 = 45. The label right of a point at x = 74
    // covers 81..100 and just fits. At 75 it is pushed back to 81 and moved below, to 50 + 7 = 57,
    // or above if there is no room.
    IntPoint p1, p2, q1, q2;
  } rows[] = {
      {"horizontal", 101, 0, {40, 50}, {60, 50}, {14, 45}, {67, 45}},
      {"horizontal reversed", 101, 0, {60, 50}, {40, 50}, {67, 45}, {14, 45}},
      {"left pushed, above", 101, 0, {0, 50}, {30, 50}, {0, 34}, {37, 45}},
      {"left pushed, just room above",
       101,
       0,
       {0, 16},
       {30, 16},
       {0, 0},
       {37, 11}},
      {"left pushed, below", 101, 0, {0, 10}, {30, 10}, {0, 17}, {37, 5}},
      {"right pushed, below", 101, 0, {70, 50}, {100, 50}, {44, 45}, {81, 57}},
      {"right pushed, just room below",
       101,
       0,
       {70, 84},
       {100, 84},
       {44, 79},
       {81, 91}},
      {"right pushed, above", 101, 0, {70, 90}, {100, 90}, {44, 85}, {81, 74}},
      {"right just fits", 101, 0, {50, 50}, {74, 50}, {24, 45}, {81, 45}},
      {"right one past", 101, 0, {50, 50}, {75, 50}, {24, 45}, {81, 57}},
      {"kept below the top", 101, 0, {30, 2}, {60, 2}, {4, 0}, {67, 0}},
      {"kept above the bottom", 101, 0, {30, 98}, {60, 98}, {4, 91}, {67, 91}},
      {"vertical", 101, 0, {50, 40}, {50, 60}, {40, 24}, {40, 67}},
      {"vertical reversed", 101, 0, {50, 60}, {50, 40}, {40, 67}, {40, 24}},
      {"top pushed, left", 101, 0, {50, 0}, {50, 30}, {24, 0}, {40, 37}},
      {"top pushed, right", 101, 0, {10, 0}, {10, 30}, {17, 0}, {0, 37}},
      {"bottom pushed, right", 101, 0, {50, 70}, {50, 100}, {40, 54}, {57, 91}},
      {"bottom pushed, left", 101, 0, {90, 70}, {90, 100}, {80, 54}, {64, 91}},
      {"kept right of the left edge",
       101,
       0,
       {3, 40},
       {5, 60},
       {0, 24},
       {0, 67}},
      {"kept left of the right edge",
       101,
       0,
       {98, 40},
       {96, 60},
       {81, 24},
       {81, 67}},
      {"diagonal counts as wide",
       101,
       0,
       {40, 40},
       {50, 50},
       {14, 35},
       {57, 45}},
      {"one point", 101, 0, {50, 50}, {50, 50}, {24, 45}, {57, 45}},
      {"image smaller than view", 51, 0, {0, 25}, {20, 25}, {25, 34}, {52, 45}},
      {"mirrored view", 101, 4, {0, 50}, {20, 50}, {81, 57}, {54, 45}},
      {"quarter-turned view", 101, 1, {40, 50}, {60, 50}, {40, 19}, {40, 72}},
      {"quarter-turned, pushed", 101, 1, {0, 50}, {20, 50}, {51, 5}, {40, 32}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    TestImage img(r.imageSize, r.imageSize, 101, 101);
    // Expected corners for the quarter-turned rows come from placing the labels upright and then
    // turning each label's centre about the view centre. In the first such row the upright corner
    // (14, 45) has its centre at (24, 50), which turns to (50, 24) and gives the corner (40, 19).
    // The label itself stays 20 x 10.
    img.V().Orientation = r.viewQ;
    const ViewTransform vt = img.Build();
    // No row expects -1, so an output that is never written fails the comparison.
    IntPoint q1 = {-1, -1}, q2 = {-1, -1};
    // The limits are the image's edges, not the view's: the 51 pixel image covers view 25..75, so
    // its pushed label stops at x = 25. Which end gets which side depends on the points' positions
    // in the view, so reversing the points or mirroring the view swaps the sides.
    PlaceEndLabels(20, 10, r.p1, r.p2, vt, &q1, &q2);
    EXPECT_EQ(q1, r.q1);
    EXPECT_EQ(q2, r.q2);
  }
}

}  // namespace
}  // namespace zarvek
