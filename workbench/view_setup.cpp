#include "view_setup.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace workbench {

double PixelLength(float calibration, int16_t magnification, int width) {
  const int32_t denom = static_cast<int32_t>(magnification) * 512;
  if (denom == 0) return 0;
  return static_cast<double>(calibration) * 1000.0 * width / denom;
}

float CalibrationFor(double pixelLength, int16_t magnification, int width) {
  if (width <= 0) return 0;
  return static_cast<float>(pixelLength * magnification * 512.0 /
                            (1000.0 * width));
}

float NearestCalibration(double pixelLength, int16_t magnification, int width) {
  float best = CalibrationFor(pixelLength, magnification, width);
  if (!(best > 0) || !std::isfinite(best)) return best;
  auto miss = [&](float c) {
    return std::fabs(PixelLength(c, magnification, width) - pixelLength);
  };
  // The neighbours on either side; the pixel length grows with the figure.
  for (float c : {std::nextafter(best, 0.0f),
                  std::nextafter(best, std::numeric_limits<float>::max())})
    if (c > 0 && miss(c) < miss(best)) best = c;
  return best;
}

double FitZoom(int imageW, int imageH, int viewW, int viewH) {
  if (imageW <= 0 || imageH <= 0 || viewW <= 0 || viewH <= 0) return 1;
  // A 1000 x 500 image in a 500 x 500 view gives min(0.5, 1) = 0.5.
  return std::min(static_cast<double>(viewW) / imageW,
                  static_cast<double>(viewH) / imageH);
}

ImageView CentredView(const zarvek::ImageRecord& rec) {
  ImageView v;
  v.centreX = (rec.ImageHdr.Width - 1) / 2.0;
  v.centreY = (rec.ImageHdr.Height - 1) / 2.0;
  return v;
}

void ApplyView(const ImageView& view, zarvek::ImageRecord* rec) {
  zarvek::ImageHeader& a = rec->ImageHdr;
  zarvek::ImageHeader& v = rec->ViewHdr;
  a.Orientation = 0;
  a.FreeAngle = 0;
  const double mag = std::clamp(view.zoom * a.Magnification, 1.0, 32767.0);
  v.Magnification = static_cast<int16_t>(std::lround(mag));
  v.Calibration = a.Calibration;
  v.Orientation = view.orientation;
  v.FreeAngle = view.freeAngle;
  // The view's position is the physical position of the image point at
  // its centre, measured from the image's centre (y upward).
  const double k = PixelLength(a.Calibration, a.Magnification, a.Width);
  v.PosX =
      static_cast<float>(a.PosX + (view.centreX - (a.Width - 1) / 2.0) * k);
  v.PosY =
      static_cast<float>(a.PosY - (view.centreY - (a.Height - 1) / 2.0) * k);
}

int16_t Turned(int16_t orientation, int quarters) {
  // quarters % 4 lies in -3 to 3, so adding 4 keeps the sum positive. Orientation 4 turned by -1
  // gives (0 - 1 + 4) & 3 = 3, and 7 with the mirror bit put back.
  const int q = ((orientation & 3) + quarters % 4 + 4) & 3;
  return static_cast<int16_t>((orientation & 4) | q);
}

int16_t Mirrored(int16_t orientation) {
  return static_cast<int16_t>(orientation ^ 4);
}

int16_t MirroredOnScreen(int16_t orientation) {
  // The mirror is the picture's own, taken before the turn: on the screen
  // it flips left and right once the turn runs the other way.
  const int q = (4 - (orientation & 3)) & 3;
  return static_cast<int16_t>(((orientation & 4) ^ 4) | q);
}

}  // namespace workbench
