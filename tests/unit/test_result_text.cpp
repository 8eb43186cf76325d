// The result block text: coordinates relative to the image centre,
// distances in the image's number format, angles with their sign.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "dist_test_objects.h"
#include "measure/result_text.h"
#include "support/fpu.h"

namespace zarvek {
namespace {

using testing::NewDist2;
using testing::NewDist3;
using testing::NewImage;
using testing::ToExt;

// Expected texts are written with '.'; the library uses the system's
// decimal separator, as the system reports it (the suite also runs under
// a decimal comma).
char SystemSeparator() {
  // Only the first byte of the separator is used, so the eight-byte buffer leaves ample room.
  // GetLocaleInfoA returns 0 on failure, and '.' is then assumed.
  char buf[8] = {};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buf, sizeof buf) ==
      0)
    return '.';
  return buf[0];
}

// Works on its own copy and swaps every '.', so texts without a decimal point, such as the
// coordinate lines, pass through unchanged.
std::string Sep(std::string s) {
  for (char& c : s) {
    if (c == '.') c = SystemSeparator();
  }
  return s;
}

// Sep relies on SystemSeparator, not on the library, so a wrong separator in the library cannot
// hide in the expected texts.
TEST(DecimalSeparator, IsTheSystemsOwn) {
  EXPECT_EQ(SystemSeparator(), DecimalSeparator());
}

// A line is counted by Length, so characters left behind it in Chars do not take part in the
// comparison.
std::string Line(const TAnaCombiBase& obj, int i) {
  return std::string(obj.Lines[i].Chars, obj.Lines[i].Length);
}

// The int32_t minimum has no positive counterpart in 32 bits, so its digits cannot come from
// simply negating the value.
TEST(FormatCoord, SignAndAtLeastThreeDigits) {
  const struct {
    int32_t v;
    const char* text;
  } cases[] = {
      {0, "+000"},
      {7, "+007"},
      {-45, "-045"},
      {999, "+999"},
      {1234, "+1234"},
      {-1000, "-1000"},
      {std::numeric_limits<int32_t>::max(), "+2147483647"},
      {std::numeric_limits<int32_t>::min(), "-2147483648"},
  };
  for (const auto& c : cases) {
    char out[kPieceSize];
    FormatCoord(c.v, out, sizeof out);
    EXPECT_STREQ(c.text, out) << c.v;
  }
}

struct NumberCase {
  long double v;
  int decimals;
  const char* text;
};

// Rounding happens twice: first to 18 significant digits, then to the wanted decimals.
// 1234567890123456789 has 19 digits, so its final 9 carries into the 18th and a zero fills the
// last place, giving ...790.
TEST(FormatDistance, EighteenDigitsThenHalvesAwayFromZero) {
  const NumberCase cases[] = {
      {12.25L, 1, "12.3"},
      {12.25L, 0, "12"},
      {123.975804090959619797L, 1, "124.0"},
      {100, 1, "100.0"},
      {0, 1, "0.0"},
      {0, 0, "0"},
      {-0.0L, 1, "0.0"},
      // Halves go away from zero, never to the even neighbour.
      {1.25L, 1, "1.3"},
      {-1.25L, 1, "-1.3"},
      {2.5L, 0, "3"},
      {-0.5L, 0, "-1"},
      {0.4999L, 0, "0"},
      // The 18-digit text decides: these lie just below the half in
      // binary but read ...5 at 18 digits.
      {0.35L, 1, "0.4"},
      {1.15L, 1, "1.2"},
      // Carries run through every digit.
      {9.96L, 1, "10.0"},
      {99.95L, 1, "100.0"},
      // A minus sign only when the rounded value is not zero.
      {-0.04L, 1, "0.0"},
      {-0.05L, 1, "-0.1"},
      {-1e-30L, 1, "0.0"},
      {0.05L, 1, "0.1"},
      {0.5L, 0, "1"},
      // No thousands separators; beyond 18 digits only zeros.
      {1234567.0L, 1, "1234567.0"},
      {1234567890123456789.0L, 0, "1234567890123456790"},
      {1e20L, 0, "100000000000000000000"},
  };
  for (const NumberCase& c : cases) {
    char out[kPieceSize];
    FormatDistance(c.v, c.decimals, out, sizeof out);
    EXPECT_EQ(Sep(c.text), out) << c.text;
  }
}

TEST(FormatDistance, NonFiniteValuesAreWrittenAsWords) {
  char out[kPieceSize];
  FormatDistance(std::numeric_limits<long double>::quiet_NaN(), 1, out,
                 sizeof out);
  EXPECT_STREQ("NAN", out);
  FormatDistance(std::numeric_limits<long double>::infinity(), 1, out,
                 sizeof out);
  EXPECT_STREQ("INF", out);
  FormatDistance(-std::numeric_limits<long double>::infinity(), 0, out,
                 sizeof out);
  EXPECT_STREQ("-INF", out);
}

TEST(FormatDistance, ShortBufferKeepsTheLeadingCharacters) {
  // Room for seven characters and the terminator, while 1e40 needs 41 digits.
  char out[8];
  FormatDistance(1e40L, 0, out, sizeof out);
  EXPECT_STREQ("1000000", out);
  char huge[kPieceSize];
  FormatDistance(1e4000L, 1, huge, sizeof huge);
  // A one followed by zeros up to the terminator: the cut falls before the decimal separator, so
  // Sep is not needed.
  EXPECT_EQ(std::string(kPieceSize - 1, '0').replace(0, 1, "1"), huge);
}

// The sign follows the rounded value: -0.04 becomes zero and takes a plus, while -0.05 rounds to
// -0.1 and keeps its minus.
TEST(FormatAngle, OneDecimalWithSign) {
  const struct {
    long double v;
    const char* text;
  } cases[] = {
      {53.13L, "+53.1"}, {-53.13L, "-53.1"}, {0, "+0.0"},
      {-0.04L, "+0.0"},  {-0.05L, "-0.1"},   {90, "+90.0"},
      {180, "+180.0"},   {-89.96L, "-90.0"},
  };
  for (const auto& c : cases) {
    char out[kPieceSize];
    FormatAngle(c.v, out, sizeof out);
    EXPECT_EQ(Sep(c.text), out) << c.text;
  }
}

// A 400 x 300 image whose pixel length is exactly 1.
class ResultBlock : public ::testing::Test {
 protected:
  void SetUp() override {
    image_ = NewImage(400, 300);
    image_->ImageHdr.Calibration = 4.0f;
    image_->ImageHdr.Magnification = 3125;
    // With a pixel length of 1, distances equal pixel counts, which the expected texts below
    // depend on.
    ASSERT_EQ(1.0L, PixelLength(image_->ImageHdr));
  }
  // Copies exactly four bytes without the literal's terminator. memcpy also carries an embedded
  // zero byte across, where a string copy would stop.
  void SetKindCodes(const char (&kind)[5], const char (&alt)[5]) {
    std::memcpy(image_->ViewHdr.KindCode, kind, 4);
    std::memcpy(image_->ViewHdr.AltKindCode, alt, 4);
  }
  // The points lie 117 pixels across and 41 down: the square root of 15370 is 123.9758, shown as
  // 124.0. The downward slope makes the angle negative, -19.3.
  testing::Dist2Ptr ExampleA() {
    auto m = NewDist2(image_.get(), 188, 116, 305, 157);
    m->Calculate();
    return m;
  }
  // Point 1 sits on the image centre and point 2 lies 100 pixels to its right. LabelIndex 1 gives
  // the letter B.
  testing::Dist3Ptr ExampleB(int32_t x3, int32_t y3) {
    auto m = NewDist3(image_.get(), 200, 150, 300, 150, x3, y3);
    m->LabelIndex = 1;
    m->Calculate();
    return m;
  }
  // Callers spell out blank lines as "", because an omitted entry would be a null pointer, from
  // which Sep cannot build a string.
  void ExpectLines(const TAnaCombiBase& m, const char* const (&lines)[6]) {
    for (int i = 0; i < kLineCount; ++i)
      EXPECT_EQ(Sep(lines[i]), Line(m, i)) << "line " << i;
  }
  // Measurements get only the raw pointer. They are locals of the test bodies, so they are gone
  // before the fixture releases the image.
  std::unique_ptr<ImageRecord> image_;
};

TEST_F(ResultBlock, TwoPointExample) {
  auto m = ExampleA();
  m->BuildText();
  ExpectLines(
      *m, {"A1:-012,+034", "A2:+105,-007", "A1-A2=124.0", "<=-19.3", "", ""});
}

TEST_F(ResultBlock, ThreePointExample) {
  auto m = ExampleB(200, 50);
  m->BuildText();
  ExpectLines(*m, {"B1:+000,+000", "B2:+100,+000", "B3:+000,+100",
                   "B1-B2=100.0", "B1-B3=100.0", "<B1=+90.0"});
}

TEST_F(ResultBlock, ThirdPointAbsentShowsTheFirstLegOnly) {
  auto m = ExampleB(200, 50);
  m->BuildText();
  // Point 3 taken away again: no line keeps its earlier text.
  m->X3 = kAbsent;
  m->Y3 = kAbsent;
  // Set without Calculate: the points are still 100 apart, so 55.0 shows that BuildText prints the
  // stored distance.
  m->Distance12 = ToExt(55);
  m->BuildText();
  ExpectLines(*m, {"B1:+000,+000", "B2:+100,+000", "B1-B2=55.0", "", "", ""});
}

TEST_F(ResultBlock, EveryLineIsRewritten) {
  auto m = ExampleA();
  for (int i = 0; i < kLineCount; ++i) {
    m->Lines[i].Length = 5;
    std::memcpy(m->Lines[i].Chars, "stale", 5);
  }
  m->BuildText();
  EXPECT_EQ("", Line(*m, 4));
  EXPECT_EQ("", Line(*m, 5));
  EXPECT_EQ("A1:-012,+034", Line(*m, 0));
}

TEST_F(ResultBlock, ShownCoordinatesAreRelativeToTheCentre) {
  const struct {
    int16_t width, height;
    int32_t x, y;
    const char* line;
  } cases[] = {
      {400, 300, 200, 150, "A1:+000,+000"},
      {400, 300, 0, 0, "A1:-200,+150"},
      {400, 300, 399, 299, "A1:+199,-149"},
      // hw = 3 div 2 = 1.
      {3, 3, 0, 0, "A1:-001,+001"},
      {3000, 2500, 2999, 0, "A1:+1499,+1250"},
  };
  for (const auto& c : cases) {
    image_->ImageHdr.Width = c.width;
    image_->ImageHdr.Height = c.height;
    // Calculate is not called, since the first line needs only the coordinates and the image size.
    // Y is counted upwards: in the 3 x 3 image, y 0 gives 1 - 0 = +1.
    auto m = NewDist2(image_.get(), c.x, c.y, c.x, c.y);
    m->BuildText();
    EXPECT_EQ(c.line, Line(*m, 0));
  }
}

TEST_F(ResultBlock, KindCodeChoosesTheDistanceDecimals) {
  const struct {
    char kind[5];
    char alt[5];
    const char* line;
  } cases[] = {
      {"XSYZ", "ABCD", "A1-A2=124"},
      {"xsyz", "ABCD", "A1-A2=124.0"},
      {"ASAX", "ABCD", "A1-A2=124"},
      // "ANA" hands the choice to the alternative code.
      {"ANAS", "ABCD", "A1-A2=124.0"},
      {"ANAX", "XSYZ", "A1-A2=124"},
      {"ANAX", "xsyz", "A1-A2=124.0"},
      // Case-sensitive, and a zero byte ends the comparison.
      {"anaX", "XSYZ", "A1-A2=124.0"},
      {{'A', 'N', '\0', 'A'}, "XSYZ", "A1-A2=124.0"},
  };
  auto m = ExampleA();
  for (const auto& c : cases) {
    // The codes change after the measurement was calculated, so BuildText must read them from the
    // image on each call.
    SetKindCodes(c.kind, c.alt);
    m->BuildText();
    EXPECT_EQ(Sep(c.line), Line(*m, 2)) << c.kind << " / " << c.alt;
  }
}

TEST_F(ResultBlock, LongLinesAreCutTo32Characters) {
  auto m = ExampleA();
  m->Distance = ToExt(1e40L);
  m->BuildText();
  // "A1-A2=" takes 6 characters, the 1 and 25 zeros the other 26.
  EXPECT_EQ("A1-A2=1" + std::string(25, '0'), Line(*m, 2));
}

TEST_F(ResultBlock, SameTextUnderTheHostsControlWord) {
  auto ref = ExampleB(260, 90);
  ref->BuildText();
  // Both objects are calculated under the normal control word, so only BuildText runs under the
  // changed one. Point 3 lies 60 right and 60 up, giving a distance of 84.85 that has to be
  // rounded.
  auto m = ExampleB(260, 90);
  const uint16_t own = FpuScope::ControlWord();
  // 53-bit precision, every exception unmasked, as the host calls it:
  // through the class table's entry.
  FpuScope::SetControlWord(0x0240);
  call::BuildText(m.get());
  // Read before the test restores its own word, to show that BuildText hands back the caller's
  // setting. The checks wait until the normal word is in force again.
  const uint16_t after = FpuScope::ControlWord();
  FpuScope::SetControlWord(own);
  EXPECT_EQ(0x0240, after);
  for (int i = 0; i < kLineCount; ++i) EXPECT_EQ(Line(*ref, i), Line(*m, i));
}

}  // namespace
}  // namespace zarvek
