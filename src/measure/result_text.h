// Pieces of the result block text. Written into caller buffers: the
// text is rebuilt on every draw after a change and must not allocate.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zarvek {

constexpr size_t kPieceSize = 64;

// C(v): sign, then |v| with at least three digits.
void FormatCoord(int32_t v, char* out, size_t size);
// D(v) with 0 or 1 decimals by the 18-significant-digit rule.
void FormatDistance(long double v, int decimals, char* out, size_t size);
// A(v): one decimal, "+" in front unless the text begins with "-".
void FormatAngle(long double v, char* out, size_t size);
// The system's decimal separator (one character).
char DecimalSeparator();

}  // namespace zarvek
