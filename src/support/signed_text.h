// The signed coordinate text of the readout and the result blocks: a
// sign, then at least three decimal digits (+005, -120, -1024).
#pragma once
#include <charconv>
#include <cstdint>

namespace zarvek {

// Longest text AppendSigned writes: a sign and the 19 digits of an int64.
constexpr int kSignedTextMax = 20;

// Writes v at out (no terminator) and returns the end.
inline char* AppendSigned(char* out, int64_t v) {
  *out++ = v < 0 ? '-' : '+';
  const uint64_t a =
      v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  char digits[20];
  const char* end = std::to_chars(digits, digits + sizeof digits, a).ptr;
  for (auto n = end - digits; n < 3; ++n) *out++ = '0';
  for (const char* d = digits; d != end; ++d) *out++ = *d;
  return out;
}

}  // namespace zarvek
