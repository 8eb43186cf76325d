// The six lines of a measurement's result block. BuildText runs on every
// redraw while the user drags, so everything here writes into fixed
// buffers on the stack and nothing allocates.
#include "measure/result_text.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "family/combi.h"
#include "measure/calc.h"
#include "measure/dist_info.h"
#include "support/boundary.h"
#include "support/fpu.h"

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
  out.Put(v < 0 ? '-' : '+');
  uint64_t u = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  while (n < 3) digits[n++] = '0';
  while (n > 0) out.Put(digits[--n]);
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

void ZARVEK_STDCALL TDist2Info::BuildText() {
  GuardedVoid([&] {
    if (!OwnerImage) return;
    FpuScope fpu;
    const Centre c = CentreOf(*OwnerImage);
    const int decimals = DistanceDecimals(OwnerImage->ViewHdr);
    const char l = LabelLetter(this);
    char line[kLineBuffer];

    ClearText(this);
    {
      TextSink out(line, sizeof line);
      PutPoint(out, l, '1', X1, Y1, c.hw, c.hh);
      SetLine(this, 0, line);
    }
    {
      TextSink out(line, sizeof line);
      PutPoint(out, l, '2', X2, Y2, c.hw, c.hh);
      SetLine(this, 1, line);
    }
    {
      TextSink out(line, sizeof line);
      PutLegName(out, l, '1', '2');
      PutDistance(out, LoadExt(Distance), decimals);
      SetLine(this, 2, line);
    }
    {
      TextSink out(line, sizeof line);
      out.Put("<=");
      PutAngle(out, LoadExt(LineAngle));
      SetLine(this, 3, line);
    }
    SetLine(this, 4, "");
    SetLine(this, 5, "");
  });
}

void ZARVEK_STDCALL TDist3Info::BuildText() {
  GuardedVoid([&] {
    if (!OwnerImage) return;
    FpuScope fpu;
    const Centre c = CentreOf(*OwnerImage);
    const int decimals = DistanceDecimals(OwnerImage->ViewHdr);
    const char l = LabelLetter(this);
    char line[kLineBuffer];

    ClearText(this);
    {
      TextSink out(line, sizeof line);
      PutPoint(out, l, '1', X1, Y1, c.hw, c.hh);
      SetLine(this, 0, line);
    }
    {
      TextSink out(line, sizeof line);
      PutPoint(out, l, '2', X2, Y2, c.hw, c.hh);
      SetLine(this, 1, line);
    }
    char leg12[kLineBuffer];
    {
      TextSink out(leg12, sizeof leg12);
      PutLegName(out, l, '1', '2');
      PutDistance(out, LoadExt(Distance12), decimals);
    }
    if (X3 == kAbsent) {
      // First leg only: the two points and their distance.
      SetLine(this, 2, leg12);
      for (int i = 3; i < kLineCount; ++i) SetLine(this, i, "");
      return;
    }
    {
      TextSink out(line, sizeof line);
      PutPoint(out, l, '3', X3, Y3, c.hw, c.hh);
      SetLine(this, 2, line);
    }
    SetLine(this, 3, leg12);
    {
      TextSink out(line, sizeof line);
      PutLegName(out, l, '1', '3');
      PutDistance(out, LoadExt(Distance13), decimals);
      SetLine(this, 4, line);
    }
    {
      TextSink out(line, sizeof line);
      out.Put('<');
      out.Put(l);
      out.Put("1=");
      PutAngle(out, LoadExt(VertexAngle));
      SetLine(this, 5, line);
    }
  });
}

}  // namespace zarvek
