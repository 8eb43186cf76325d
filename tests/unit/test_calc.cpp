// Distances and angles of the measurement classes, in x87 extended
// precision and independent of the host's control word.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "dist_test_objects.h"
#include "measure/calc.h"
#include "support/fpu.h"

namespace zarvek {
namespace {

using testing::NewDist2;
using testing::NewDist3;
using testing::NewImage;
using testing::SameBits;
using testing::ToExt;

// atan(4/3) in degrees.
constexpr long double kSteep = 53.1301023541559787031443874409L;
constexpr long double kTol = 1e-15L;

TEST(ExtendedValues, StoreWritesTheTenByteX87Format) {
  const uint8_t one[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
  const uint8_t minusTwo[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0};
  EXPECT_EQ(0, std::memcmp(ToExt(1.0L).bytes, one, 10));
  EXPECT_EQ(0, std::memcmp(ToExt(-2.0L).bytes, minusTwo, 10));
  Ext80 e;
  std::memcpy(e.bytes, one, 10);
  EXPECT_EQ(1.0L, LoadExt(e));
  // Every bit of the significand survives the round trip.
  const long double third = 1.0L / 3.0L;
  EXPECT_EQ(third, LoadExt(ToExt(third)));
}

TEST(ExtendedValues, PiIsTheNearestExtendedValue) {
  // Significand 0xC90FDAA22168C235, exponent 0x4000.
  const uint8_t pi[10] = {0x35, 0xC2, 0x68, 0x21, 0xA2,
                          0xDA, 0x0F, 0xC9, 0x00, 0x40};
  EXPECT_EQ(0, std::memcmp(ToExt(kPiExt).bytes, pi, 10));
}

TEST(HypotExt, FollowsTheScaledRecipe) {
  EXPECT_EQ(5.0L, HypotExt(3, 4));
  EXPECT_EQ(5.0L, HypotExt(-4, -3));
  EXPECT_EQ(7.0L, HypotExt(0, -7));
  EXPECT_EQ(0.0L, HypotExt(0, 0));
  // Scaling by the larger magnitude keeps huge legs from overflowing.
  const long double big = HypotExt(1e4000L, 1e4000L);
  EXPECT_TRUE(std::isfinite(big));
  EXPECT_NEAR(1.4142135623730950488L, static_cast<double>(big / 1e4000L),
              1e-15);
}

struct PixelCase {
  float calibration;
  int16_t magnification;
  int16_t width;
  long double k;
};

TEST(PixelLength, FromCalibrationMagnificationAndWidth) {
  const PixelCase cases[] = {
      {0.5f, 1000, 1024, 1.0L},
      {0.25f, 100, 512, 2.5L},
      // Magnification * 512 must not wrap at 16 bits.
      {0.5f, 20000, 1024, 0.05L},
      // The 16-bit value is sign-extended.
      {0.5f, -1000, 1024, -1.0L},
      {0.0f, 1000, 1024, 0.0L},
      // Not a valid header: taken as a pixel length of 0.
      {0.5f, 0, 1024, 0.0L},
  };
  for (const PixelCase& c : cases) {
    ImageHeader hdr = {};
    hdr.Calibration = c.calibration;
    hdr.Magnification = c.magnification;
    hdr.Width = c.width;
    const long double k = PixelLength(hdr);
    EXPECT_NEAR(static_cast<double>(c.k), static_cast<double>(k), 1e-18)
        << c.calibration << " " << c.magnification << " " << c.width;
    EXPECT_TRUE(std::isfinite(k));
  }
}

struct Dist2Case {
  int32_t x1, y1, x2, y2;
  long double distance, angle;
};

TEST(Dist2Calculate, DistanceAndInclination) {
  const Dist2Case cases[] = {
      // The right-hand point lower: negative.
      {0, 0, 3, 4, 5, -kSteep},
      {3, 4, 0, 0, 5, -kSteep},
      // The right-hand point higher: positive.
      {0, 4, 3, 0, 5, kSteep},
      {3, 0, 0, 4, 5, kSteep},
      // Vertical either way up is 90, never -90.
      {10, 20, 10, 5, 15, 90},
      {10, 5, 10, 20, 15, 90},
      {0, 5, 8, 5, 8, 0},
      {8, 5, 0, 5, 8, 0},
      {7, 7, 7, 7, 0, 0},
      {0, 0, 1, 1, 1.41421356237309504880L, -45},
  };
  auto image = NewImage();
  for (const Dist2Case& c : cases) {
    auto m = NewDist2(image.get(), c.x1, c.y1, c.x2, c.y2);
    m->Calculate();
    SCOPED_TRACE(::testing::Message() << "(" << c.x1 << "," << c.y1 << ")-("
                                      << c.x2 << "," << c.y2 << ")");
    EXPECT_NEAR(static_cast<double>(c.distance),
                static_cast<double>(LoadExt(m->Distance)), 1e-15);
    EXPECT_NEAR(static_cast<double>(c.angle),
                static_cast<double>(LoadExt(m->LineAngle)), 1e-13);
  }
}

TEST(Dist2Calculate, ExactResultsStayExact) {
  auto image = NewImage();
  auto m = NewDist2(image.get(), 10, 20, 10, 5);
  m->Calculate();
  EXPECT_EQ(15.0L, LoadExt(m->Distance));
  EXPECT_EQ(90.0L, LoadExt(m->LineAngle));
  auto diag = NewDist2(image.get(), 0, 0, 3, 4);
  diag->Calculate();
  EXPECT_EQ(5.0L, LoadExt(diag->Distance));
}

TEST(Dist2Calculate, DistanceScalesWithPixelLengthAngleDoesNot) {
  auto image = NewImage();
  image->ImageHdr.Calibration = 1.25f;  // k = 2.5
  auto m = NewDist2(image.get(), 0, 4, 3, 0);
  m->Calculate();
  EXPECT_EQ(12.5L, LoadExt(m->Distance));
  EXPECT_NEAR(static_cast<double>(kSteep),
              static_cast<double>(LoadExt(m->LineAngle)), 1e-13);
}

TEST(Dist2Calculate, ZeroMagnificationGivesZeroDistance) {
  auto image = NewImage();
  image->ImageHdr.Magnification = 0;
  auto m = NewDist2(image.get(), 0, 0, 3, 4);
  m->Calculate();
  EXPECT_EQ(0.0L, LoadExt(m->Distance));
  EXPECT_NEAR(static_cast<double>(-kSteep),
              static_cast<double>(LoadExt(m->LineAngle)), 1e-13);
}

TEST(Dist2Calculate, UnsetPointsLeaveResultsAlone) {
  auto image = NewImage();
  auto m = NewDist2(image.get(), kAbsent, kAbsent, kAbsent, kAbsent);
  m->Distance = ToExt(42);
  m->LineAngle = ToExt(-7);
  m->Calculate();
  EXPECT_TRUE(SameBits(ToExt(42), m->Distance));
  EXPECT_TRUE(SameBits(ToExt(-7), m->LineAngle));
}

struct Dist3Case {
  int32_t x1, y1, x2, y2, x3, y3;
  long double d12, d13, angle;
};

TEST(Dist3Calculate, LegsAndVertexAngle) {
  const long double r2 = 1.41421356237309504880L;
  const Dist3Case cases[] = {
      {10, 10, 20, 10, 10, 30, 10, 20, 90},
      // The leg order does not matter.
      {10, 10, 10, 30, 20, 10, 20, 10, 90},
      // Opposite legs.
      {10, 10, 20, 10, 0, 10, 10, 10, 180},
      {0, 0, 3, 3, -7, -7, 3 * r2, 7 * r2, 180},
      // Same direction; rounding may push the cosine past 1.
      {10, 10, 20, 10, 30, 10, 10, 20, 0},
      {0, 0, 3, 3, 7, 7, 3 * r2, 7 * r2, 0},
      {0, 0, 10, 0, 10, 10, 10, 10 * r2, 45},
      // A leg of length 0.
      {10, 10, 10, 10, 10, 30, 0, 20, 0},
      {10, 10, 20, 10, 10, 10, 10, 0, 0},
  };
  auto image = NewImage();
  for (const Dist3Case& c : cases) {
    auto m = NewDist3(image.get(), c.x1, c.y1, c.x2, c.y2, c.x3, c.y3);
    m->Calculate();
    SCOPED_TRACE(::testing::Message()
                 << "(" << c.x1 << "," << c.y1 << ") (" << c.x2 << ","
                 << c.y2 << ") (" << c.x3 << "," << c.y3 << ")");
    EXPECT_NEAR(static_cast<double>(c.d12),
                static_cast<double>(LoadExt(m->Distance12)), 1e-14);
    EXPECT_NEAR(static_cast<double>(c.d13),
                static_cast<double>(LoadExt(m->Distance13)), 1e-14);
    const long double angle = LoadExt(m->VertexAngle);
    EXPECT_FALSE(std::isnan(angle));
    EXPECT_NEAR(static_cast<double>(c.angle), static_cast<double>(angle),
                1e-7);
  }
}

TEST(Dist3Calculate, AbsentThirdPointChangesOnlyTheFirstLeg) {
  auto image = NewImage();
  auto m = NewDist3(image.get(), 10, 10, 20, 10, kAbsent, kAbsent);
  m->Distance13 = ToExt(33);
  m->VertexAngle = ToExt(44);
  m->Calculate();
  EXPECT_EQ(10.0L, LoadExt(m->Distance12));
  EXPECT_TRUE(SameBits(ToExt(33), m->Distance13));
  EXPECT_TRUE(SameBits(ToExt(44), m->VertexAngle));
}

TEST(Dist3Calculate, UnsetPointsLeaveResultsAlone) {
  auto image = NewImage();
  auto m = NewDist3(image.get(), kAbsent, kAbsent, kAbsent, kAbsent, kAbsent,
                    kAbsent);
  m->Distance12 = ToExt(1);
  m->Distance13 = ToExt(2);
  m->VertexAngle = ToExt(3);
  m->Calculate();
  EXPECT_TRUE(SameBits(ToExt(1), m->Distance12));
  EXPECT_TRUE(SameBits(ToExt(2), m->Distance13));
  EXPECT_TRUE(SameBits(ToExt(3), m->VertexAngle));
}

TEST(Dist3Calculate, ZeroMagnificationGivesZeroDistances) {
  auto image = NewImage();
  image->ImageHdr.Magnification = 0;
  auto m = NewDist3(image.get(), 10, 10, 20, 10, 10, 30);
  m->Calculate();
  EXPECT_EQ(0.0L, LoadExt(m->Distance12));
  EXPECT_EQ(0.0L, LoadExt(m->Distance13));
  EXPECT_NEAR(90.0, static_cast<double>(LoadExt(m->VertexAngle)), 1e-13);
}

// Host control words: 53-bit precision with every exception unmasked,
// 53-bit masked, and 64-bit with rounding toward zero.
const uint16_t kHostWords[] = {0x0240, 0x027F, 0x0F7F};

// The results must not depend on the host's word, and the host must get
// its word back. Nothing floating may run while a trapping word is set,
// so the word is read and replaced right after the call.
TEST(CalculateUnderHostControlWord, BitIdenticalAndWordRestored) {
  auto image = NewImage();
  image->ImageHdr.Calibration = 0.3f;  // inexact pixel length
  auto ref2 = NewDist2(image.get(), 17, 3, 250, 101);
  auto ref3 = NewDist3(image.get(), 17, 3, 250, 101, 40, 300);
  ref2->Calculate();
  ref3->Calculate();

  const uint16_t own = FpuScope::ControlWord();
  for (uint16_t host : kHostWords) {
    auto m2 = NewDist2(image.get(), 17, 3, 250, 101);
    auto m3 = NewDist3(image.get(), 17, 3, 250, 101, 40, 300);
    FpuScope::SetControlWord(host);
    m2->Calculate();
    const uint16_t after2 = FpuScope::ControlWord();
    FpuScope::SetControlWord(host);
    m3->Calculate();
    const uint16_t after3 = FpuScope::ControlWord();
    FpuScope::SetControlWord(own);

    SCOPED_TRACE(::testing::Message() << std::hex << host);
    EXPECT_EQ(host, after2);
    EXPECT_EQ(host, after3);
    EXPECT_TRUE(SameBits(ref2->Distance, m2->Distance));
    EXPECT_TRUE(SameBits(ref2->LineAngle, m2->LineAngle));
    EXPECT_TRUE(SameBits(ref3->Distance12, m3->Distance12));
    EXPECT_TRUE(SameBits(ref3->Distance13, m3->Distance13));
    EXPECT_TRUE(SameBits(ref3->VertexAngle, m3->VertexAngle));
  }
}

}  // namespace
}  // namespace zarvek
