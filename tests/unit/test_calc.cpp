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

// Other ways to the same formula, each of which gives other last bits.
// Both products are exact in extended precision (34 and 49 significant
// bits), so their order alone cannot show; what shows is where the
// division comes and the precision of the steps.
long double DividingFirst(float c, int32_t scale, int16_t w) {
  return ((static_cast<long double>(c) * 1000.0f) / scale) * w;
}
long double ByTheReciprocal(float c, int32_t scale, int16_t w) {
  return (static_cast<long double>(c) * 1000.0f * w) * (1.0L / scale);
}
long double InDoubleSteps(float c, int32_t scale, int16_t w) {
  volatile double product = static_cast<double>(c) * 1000.0;
  volatile double numerator = product * w;
  volatile double k = numerator / scale;
  return k;
}
long double SingleFirstProduct(float c, int32_t scale, int16_t w) {
  volatile float product = c * 1000.0f;
  return (static_cast<long double>(product) * w) / scale;
}
long double DoubleResult(float c, int32_t scale, int16_t w) {
  volatile double k =
      static_cast<double>((static_cast<long double>(c) * 1000.0f * w) / scale);
  return k;
}

// The pixel length as the host family computes it, bit for bit:
// ((Calibration * 1000) * Width) / (Magnification * 512), the last
// product a 32-bit integer, the rest in extended precision. The bytes
// reach the distances of both measurement classes unchanged.
TEST(PixelLength, BitForBitInExtendedPrecision) {
  const struct {
    float calibration;
    int16_t magnification;
    int16_t width;
    uint8_t k[10];
  } cases[] = {
      {0.0123f,
       3,
       1280,
       {0x55, 0x55, 0x55, 0x55, 0xA5, 0xFF, 0xFF, 0xA3, 0x02, 0x40}},
      {0.0123f,
       -3,
       32767,
       {0x55, 0x55, 0xD5, 0x44, 0x84, 0x2C, 0x32, 0x83, 0x07, 0xC0}},
      {0.0123f,
       11,
       1600,
       {0xBA, 0xE8, 0xA2, 0x8B, 0x3E, 0xE8, 0xA2, 0xDF, 0x00, 0x40}},
      {0.47f,
       -7,
       1600,
       {0x25, 0x49, 0x92, 0xA4, 0x1B, 0x49, 0xD2, 0xD1, 0x06, 0xC0}},
      {0.47f,
       63,
       999,
       {0x6E, 0xDB, 0xB6, 0xCD, 0x63, 0xDB, 0xE6, 0xE8, 0x02, 0x40}},
      {0.0123f,
       -997,
       999,
       {0x11, 0x0C, 0x7D, 0x25, 0xF6, 0xDC, 0x31, 0xC5, 0xF9, 0xBF}},
      {0.015f,
       5000,
       32767,
       {0x66, 0x66, 0x66, 0x4E, 0x62, 0x1C, 0x9A, 0xC4, 0xFC, 0x3F}},
      {0.0123f,
       -12345,
       3000,
       {0xFC, 0x53, 0x9E, 0x95, 0x59, 0xD4, 0x4C, 0xBF, 0xF7, 0xBF}},
      // Magnification * 512 beyond 16 bits.
      {0.0123f,
       30000,
       1280,
       {0xAB, 0xAA, 0xAA, 0xAA, 0xAA, 0x4A, 0x59, 0x86, 0xF5, 0x3F}},
      {0.015f,
       -20000,
       32767,
       {0x66, 0x66, 0x66, 0x4E, 0x62, 0x1C, 0x9A, 0xC4, 0xFA, 0xBF}},
  };
  auto image = NewImage();
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.calibration << " " << c.magnification << " " << c.width);
    Ext80 expected;
    std::memcpy(expected.bytes, c.k, sizeof expected.bytes);
    image->ImageHdr.Calibration = c.calibration;
    image->ImageHdr.Magnification = c.magnification;
    image->ImageHdr.Width = c.width;
    EXPECT_TRUE(SameBits(expected, ToExt(PixelLength(image->ImageHdr))));

    auto one = NewDist2(image.get(), 7, 9, 8, 9);
    one->Calculate();
    EXPECT_TRUE(SameBits(expected, one->Distance));
    auto legs = NewDist3(image.get(), 7, 9, 7, 8, 6, 9);
    legs->Calculate();
    EXPECT_TRUE(SameBits(expected, legs->Distance12));
    EXPECT_TRUE(SameBits(expected, legs->Distance13));

    FpuScope fpu;
    // Longer legs: one more rounding, of hypot times k.
    auto five = NewDist2(image.get(), 0, 0, 3, -4);
    five->Calculate();
    EXPECT_TRUE(SameBits(ToExt(5.0L * LoadExt(expected)), five->Distance));

    // The row tells the formula from its neighbours.
    const int32_t scale = int32_t{c.magnification} * 512;
    for (auto other : {DividingFirst, ByTheReciprocal, InDoubleSteps,
                       SingleFirstProduct, DoubleResult})
      EXPECT_FALSE(
          SameBits(expected, ToExt(other(c.calibration, scale, c.width))));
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
                 << "(" << c.x1 << "," << c.y1 << ") (" << c.x2 << "," << c.y2
                 << ") (" << c.x3 << "," << c.y3 << ")");
    EXPECT_NEAR(static_cast<double>(c.d12),
                static_cast<double>(LoadExt(m->Distance12)), 1e-14);
    EXPECT_NEAR(static_cast<double>(c.d13),
                static_cast<double>(LoadExt(m->Distance13)), 1e-14);
    const long double angle = LoadExt(m->VertexAngle);
    EXPECT_FALSE(std::isnan(angle));
    EXPECT_NEAR(static_cast<double>(c.angle), static_cast<double>(angle), 1e-7);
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
    // As the host calls them: through their class tables' entries.
    FpuScope::SetControlWord(host);
    call::Calculate(m2.get());
    const uint16_t after2 = FpuScope::ControlWord();
    FpuScope::SetControlWord(host);
    call::Calculate(m3.get());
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
