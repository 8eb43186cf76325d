// The calibrations the workbench accepts, from the dialog and from
// measurement files: a figure that makes every result 0.0, or a pixel so
// long that the result lines cannot hold its distances, is refused.
#pragma once
#include <cstdint>
#include <string>

namespace workbench {

// One pixel is at least this long in its unit, and at most kMaxPixel.
inline constexpr double kMinPixel = 1e-6;
inline constexpr double kMaxPixel = 1e9;

// True when the figure is a normal positive number whose pixel length
// (PixelLength) lies within kMinPixel to kMaxPixel; else false with the
// reason in *why (when given).
bool CalibrationUsable(float calibration, int16_t magnification, int width,
                       std::wstring* why);

}  // namespace workbench
