// The six lines of a measurement's result block. BuildText runs on every
// redraw while the user drags, so everything here writes into fixed
// buffers on the stack and nothing allocates.
#include "measure/result_text.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "family/result_blocks.h"
#include "measure/calc.h"
#include "measure/dist_info.h"
#include "support/signed_text.h"

namespace zarvek {

namespace {

// Appends to a caller buffer, dropping what does not fit; the buffer is
// always terminated. Dropping the tail is the same as cutting the text.
class TextSink {
 public:
  TextSink(char* out, size_t size) : out_(out), size_(size) {
    if (size_ > 0) out_[0] = '\0';
  }
  void Put(char c) {
    if (len_ + 1 < size_) {
      out_[len_++] = c;
      out_[len_] = '\0';
    }
  }
  void Put(const char* s) {
    while (*s) Put(*s++);
  }

 private:
  char* out_;
  size_t size_;
  size_t len_ = 0;
};

void PutCoord(TextSink& out, int64_t v) {
  char text[kSignedTextMax];
  const char* end = AppendSigned(text, v);
  for (const char* c = text; c != end; ++c) out.Put(*c);
}

// 18 significant digits, as many as an extended value carries.
constexpr int kSigDigits = 18;

// The decimal digits of |v| scaled by 10^decimals and rounded to an
// integer by the rule of the result text: the 18-digit text of v is cut
// after the last kept decimal, a following digit of 5 or more rounds the
// magnitude up. Held as up to 19 leading digits (no leading zeros; none
// at all for zero) followed by `zeros` zero digits.
struct RoundedDigits {
  char lead[kSigDigits + 2];
  int leadCount;
  long zeros;
  bool negative;

  long Count() const { return leadCount + zeros; }
  char At(long i) const { return i < leadCount ? lead[i] : '0'; }
};

RoundedDigits RoundForPattern(long double v, int decimals) {
  RoundedDigits r = {};
  char text[48];
  // d.ddddddddddddddddde+x: sign, 18 digits, exponent.
  __mingw_snprintf(text, sizeof text, "%.17Le", v);
  const char* p = text;
  if (*p == '-') {
    r.negative = true;
    ++p;
  }
  char digits[kSigDigits];
  int count = 0;
  for (; *p && *p != 'e' && *p != 'E'; ++p) {
    if (*p >= '0' && *p <= '9' && count < kSigDigits) digits[count++] = *p;
  }
  while (count < kSigDigits) digits[count++] = '0';
  long exponent = 0;
  if (*p == 'e' || *p == 'E') {
    ++p;
    bool negExp = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    for (; *p >= '0' && *p <= '9'; ++p) exponent = exponent * 10 + (*p - '0');
    if (negExp) exponent = -exponent;
  }
  if (digits[0] == '0') return r;  // zero: no digits

  // Digits kept: the integer part and `decimals` decimals.
  const long kept = exponent + 1 + decimals;
  if (kept < 0) return r;
  if (kept == 0) {
    if (digits[0] >= '5') r.lead[r.leadCount++] = '1';
    return r;
  }
  if (kept >= kSigDigits) {
    std::memcpy(r.lead, digits, kSigDigits);
    r.leadCount = kSigDigits;
    r.zeros = kept - kSigDigits;
    return r;
  }
  const int n = static_cast<int>(kept);
  // One spare place in front for a carry out of the first digit.
  r.lead[0] = '0';
  std::memcpy(r.lead + 1, digits, n);
  if (digits[n] >= '5') {
    int i = n;
    while (r.lead[i] == '9') r.lead[i--] = '0';
    ++r.lead[i];
  }
  if (r.lead[0] == '0') {
    std::memmove(r.lead, r.lead + 1, n);
    r.leadCount = n;
  } else {
    r.leadCount = n + 1;
  }
  return r;
}

void PutNumber(TextSink& out, long double v, int decimals) {
  if (std::isnan(v)) {
    out.Put("NAN");
    return;
  }
  if (std::isinf(v)) {
    out.Put(v < 0 ? "-INF" : "INF");
    return;
  }
  if (decimals < 0) decimals = 0;
  const RoundedDigits r = RoundForPattern(v, decimals);
  const long count = r.Count();
  if (r.negative && count > 0) out.Put('-');
  const long intDigits = count - decimals;
  if (intDigits <= 0) {
    out.Put('0');
  } else {
    for (long i = 0; i < intDigits; ++i) out.Put(r.At(i));
  }
  if (decimals > 0) {
    out.Put(DecimalSeparator());
    for (long j = 0; j < decimals; ++j) {
      long i = intDigits + j;
      out.Put(i < 0 ? '0' : r.At(i));
    }
  }
}

void PutAngle(TextSink& out, long double v) {
  char piece[kPieceSize];
  FormatAngle(v, piece, sizeof piece);
  out.Put(piece);
}

void PutDistance(TextSink& out, long double v, int decimals) {
  char piece[kPieceSize];
  FormatDistance(v, decimals, piece, sizeof piece);
  out.Put(piece);
}

// "L<n>:" + shown x + "," + shown y, relative to the image centre with y
// growing upward. Widened so that no coordinate can overflow.
void PutPoint(TextSink& out, char letter, char number, int32_t x, int32_t y,
              int32_t hw, int32_t hh) {
  out.Put(letter);
  out.Put(number);
  out.Put(':');
  PutCoord(out, static_cast<int64_t>(x) - hw);
  out.Put(',');
  PutCoord(out, static_cast<int64_t>(hh) - y);
}

// "L<a>-L<b>="
void PutLegName(TextSink& out, char letter, char a, char b) {
  out.Put(letter);
  out.Put(a);
  out.Put('-');
  out.Put(letter);
  out.Put(b);
  out.Put('=');
}

// Distances without decimals when the view's kind code (or, for an
// "ANA" code, the alternative one) has a capital S second.
int DistanceDecimals(const ImageHeader& view) {
  const char* code = view.KindCode;
  if (std::strncmp(code, "ANA", 3) == 0) code = view.AltKindCode;
  return code[1] == 'S' ? 0 : 1;
}

struct Centre {
  int32_t hw, hh;
};

Centre CentreOf(const ImageRecord& image) {
  return {image.ImageHdr.Width / 2, image.ImageHdr.Height / 2};
}

// Room for a whole line before it is cut to the block's width.
constexpr size_t kLineBuffer = 160;

// Writes the lines of one measurement's result block, which it clears
// first. The owner image must be set.
class ResultBlock {
 public:
  explicit ResultBlock(TAnaCombiBase* m)
      : m_(m),
        centre_(CentreOf(*m->OwnerImage)),
        decimals_(DistanceDecimals(m->OwnerImage->ViewHdr)),
        letter_(LabelLetter(m)) {
    ClearText(m_);
  }

  // "L<number>:x,y" for a point.
  void Point(int index, char number, int32_t x, int32_t y) {
    TextSink out(line_, sizeof line_);
    PutPoint(out, letter_, number, x, y, centre_.hw, centre_.hh);
    SetLine(m_, index, line_);
  }
  // "L<a>-L<b>=" and the distance.
  void Leg(int index, char a, char b, long double distance) {
    TextSink out(line_, sizeof line_);
    PutLegName(out, letter_, a, b);
    PutDistance(out, distance, decimals_);
    SetLine(m_, index, line_);
  }
  // "<=" and the angle of a line.
  void DirectionAngle(int index, long double angle) {
    TextSink out(line_, sizeof line_);
    out.Put("<=");
    PutAngle(out, angle);
    SetLine(m_, index, line_);
  }
  // "<L1=" and the angle at point 1.
  void AngleAtPoint1(int index, long double angle) {
    TextSink out(line_, sizeof line_);
    out.Put('<');
    out.Put(letter_);
    out.Put("1=");
    PutAngle(out, angle);
    SetLine(m_, index, line_);
  }
  // Empties the lines from index to the end of the block.
  void Blank(int from) {
    for (int i = from; i < kLineCount; ++i) SetLine(m_, i, "");
  }

 private:
  TAnaCombiBase* m_;
  Centre centre_;
  int decimals_;
  char letter_;
  char line_[kLineBuffer];
};

// BuildText of either class: nothing without an owner image; otherwise
// the block starts over with points 1 and 2, and rest writes the others.
template <typename Rest>
void BuildBlock(TAnaCombiBase* m, int32_t x1, int32_t y1, int32_t x2,
                int32_t y2, Rest rest) {
  if (!m->OwnerImage) return;
  ResultBlock block(m);
  block.Point(0, '1', x1, y1);
  block.Point(1, '2', x2, y2);
  rest(block);
}

}  // namespace

void FormatCoord(int32_t v, char* out, size_t size) {
  TextSink text(out, size);
  PutCoord(text, v);
}

void FormatDistance(long double v, int decimals, char* out, size_t size) {
  TextSink text(out, size);
  PutNumber(text, v, decimals);
}

void FormatAngle(long double v, char* out, size_t size) {
  if (size == 0) return;
  char number[kPieceSize];
  FormatDistance(v, 1, number, sizeof number);
  TextSink text(out, size);
  if (number[0] != '-') text.Put('+');
  text.Put(number);
}

char DecimalSeparator() {
  char buf[8] = {};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buf, sizeof buf) ==
          0 ||
      buf[0] == '\0')
    return '.';
  return buf[0];
}

void TDist2Info::BuildText() {
  BuildBlock(this, X1, Y1, X2, Y2, [&](ResultBlock& block) {
    block.Leg(2, '1', '2', LoadExt(Distance));
    block.DirectionAngle(3, LoadExt(LineAngle));
    block.Blank(4);
  });
}

void TDist3Info::BuildText() {
  BuildBlock(this, X1, Y1, X2, Y2, [&](ResultBlock& block) {
    if (X3 == kAbsent) {
      // First leg only: the two points and their distance.
      block.Leg(2, '1', '2', LoadExt(Distance12));
      block.Blank(3);
      return;
    }
    block.Point(2, '3', X3, Y3);
    block.Leg(3, '1', '2', LoadExt(Distance12));
    block.Leg(4, '1', '3', LoadExt(Distance13));
    block.AngleAtPoint1(5, LoadExt(VertexAngle));
  });
}

}  // namespace zarvek
