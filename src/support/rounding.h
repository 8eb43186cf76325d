// Every float-to-int step of the library goes through these helpers. A
// NaN, an infinity or a value outside int32 never reaches a conversion:
// NaN gives 0, the rest saturate at the int32 limits.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace zarvek {

inline int32_t SaturateToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);  // truncates toward zero
}

// Nearest integer, halves to the even neighbour, whatever rounding mode
// the host has set. The value's bits are rounded as an integer: a
// conversion through the x87 unit loads the control word twice for each
// floor and each truncation, and the view mapping rounds every point it
// draws.
inline int32_t RoundHalfEven(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  // Below 0.5 in magnitude (zeros and subnormals too): 0.
  if (exponent < 1022) return 0;
  // |v| = m / 2^shift, m with its leading bit; |v| < 2^31 keeps shift
  // between 22 and 53.
  constexpr uint64_t kLead = uint64_t{1} << 52;
  const uint64_t m = (bits & (kLead - 1)) | kLead;
  const int shift = 1075 - exponent;
  uint64_t q = m >> shift;
  const uint64_t rest = m & ((uint64_t{1} << shift) - 1);
  const uint64_t half = uint64_t{1} << (shift - 1);
  if (rest > half || (rest == half && (q & 1) != 0)) ++q;
  const int64_t r = static_cast<int64_t>(q);
  return static_cast<int32_t>((bits >> 63) != 0 ? -r : r);
}

// Truncation toward zero, saturating.
inline int32_t TruncToInt(double v) { return SaturateToInt(v); }

// An integer result worked out in 64 bits, saturated at the int32 limits.
inline int32_t SaturateToInt(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max())
    return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min())
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

}  // namespace zarvek
