/*
 * Tests a calibration in order, from the bare figure through magnification and width to the pixel
 * length they give together; the first failure supplies the reason and ends the check.
 */
#include "calibration_limits.h"

#include <cmath>
#include <cwchar>

#include "view_setup.h"

namespace workbench {

bool CalibrationUsable(float calibration, int16_t magnification, int width,
                       std::wstring* why) {
  auto refuse = [&](const std::wstring& reason) {
    if (why) *why = reason;
    return false;
  };
  if (!std::isfinite(calibration))
    return refuse(L"the calibration figure is not a finite number");
  if (!(calibration > 0))
    return refuse(L"the calibration figure is not above zero");
  // Zero, infinity and NaN are already refused above, so this catches subnormal floats such as
  // 1e-40f.
  if (std::fpclassify(calibration) != FP_NORMAL)
    return refuse(L"the calibration figure is too small to calculate with");
  if (magnification <= 0) return refuse(L"the magnification is not above zero");
  if (width <= 0) return refuse(L"the picture has no width");
  const double pixel = PixelLength(calibration, magnification, width);
  // The negated comparisons refuse a NaN length too; pixel < kMinPixel would let it pass.
  if (!(pixel >= kMinPixel) || !(pixel <= kMaxPixel)) {
    wchar_t text[160];
    swprintf(text, 160,
             L"one pixel would be %.6g long, outside %g to %g of its unit",
             pixel, kMinPixel, kMaxPixel);
    return refuse(text);
  }
  return true;
}

}  // namespace workbench
