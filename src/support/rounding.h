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
// the host has set. The value's bits are rounded as integers: through
// the x87 unit a floor and a conversion load the control word four
// times, and how much those loads cost swings with the code around
// them. The view mapping rounds every point it draws, a host's view
// every column and row.
inline int32_t RoundHalfEven(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  // Below 0.5 in magnitude (zeros and subnormals too): 0.
  if (exponent < 1022) return 0;
  // The significand with its leading bit at bit 62: |v| < 2^31 puts the
  // binary point 32 to 63 bits above bit 0, so the whole part fits 32
  // bits and the fraction, moved to the top, keeps every bit.
  constexpr uint64_t kLead = uint64_t{1} << 52;
  const uint64_t m = ((bits & (kLead - 1)) | kLead) << 10;
  const int point = 1085 - exponent;
  const uint32_t whole = static_cast<uint32_t>(m >> point);
  const uint64_t fraction = m << (64 - point);
  constexpr uint64_t kHalf = uint64_t{1} << 63;
  const uint32_t up = (fraction > kHalf) | ((fraction == kHalf) & (whole & 1));
  const int64_t r = int64_t{whole} + up;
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
