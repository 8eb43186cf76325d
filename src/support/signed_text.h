// The signed coordinate text of the readout and the result blocks: a
// sign, then at least three decimal digits (+005, -120, -1024).
#pragma once
#include <cstdint>

namespace zarvek {

// Longest text AppendSigned writes: a sign and the 19 digits of an int64.
constexpr int kSignedTextMax = 20;

// Writes v at out (no terminator) and returns the end.
inline char* AppendSigned(char* out, int64_t v) {
  *out++ = v < 0 ? '-' : '+';
  uint64_t a =
      v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  char digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + a % 10);
    a /= 10;
  } while (a > 0);
  for (int pad = n; pad < 3; ++pad) *out++ = '0';
  while (n > 0) *out++ = digits[--n];
  return out;
}

}  // namespace zarvek
