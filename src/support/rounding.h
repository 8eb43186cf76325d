// Every float-to-int step of the library goes through these helpers. A
// NaN, an infinity or a value outside int32 never reaches a conversion:
// NaN gives 0, the rest saturate at the int32 limits.
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

namespace zarvek {

inline int32_t SaturateToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);  // truncates toward zero
}

// Nearest integer, halves to the even neighbour, whatever rounding mode
// the host has set (floor and the subtraction below are exact).
inline int32_t RoundHalfEven(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  double f = std::floor(v);
  double diff = v - f;
  if (diff > 0.5 || (diff == 0.5 && std::fmod(f, 2.0) != 0.0)) f += 1.0;
  return static_cast<int32_t>(f);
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
