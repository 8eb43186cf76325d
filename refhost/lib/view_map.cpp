/*
 * Reduces the two headers of an image record to one ViewMap and applies it in both directions.
 * MapOf works out the mirroring, angle, scale and centre once. ViewToImageReal and ImageToView
 * then use only those values, taking the same steps in opposite order, so one undoes the other up
 * to rounding.
 */
#include "view_map.h"

#include <cmath>

namespace refhost {

namespace {
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

bool Mirrored(int16_t q) { return q >= 4 && q <= 7; }

// A mirrored code turns like the code four below it, so 5 gives 90 as 1 does.
double QuarterTurn(int16_t q) {
  switch (q) {
    case 1:
    case 5:
      return 90;
    case 2:
    case 6:
      return 180;
    case 3:
    case 7:
      return -90;
    default:
      return 0;
  }
}

// View-side angle for a free angle g != 0 and view orientation q.
double FreeViewAngle(double g, int16_t q) {
  // For g up to 360 this is -g brought into -180 to 180: 90 gives -90, and 270 gives 90.
  if (!Mirrored(q)) return g <= 180 ? -g : std::fabs(g - 360);
  if (g <= 180) return q == 5 ? std::fabs(g - 360) : g - 360;
  if (q == 4 || q == 6) return std::fabs(g);
  if (q == 5) return g - 360;
  return -g;  // 7
}
}  // namespace

ViewMap MapOf(const zarvek::ImageRecord& rec) {
  const zarvek::ImageHeader& a = rec.ImageHdr;
  const zarvek::ImageHeader& v = rec.ViewHdr;
  ViewMap m;
  m.imageW = a.Width;
  m.imageH = a.Height;
  m.viewW = v.Width;
  m.viewH = v.Height;
  int sA = Mirrored(a.Orientation) ? -1 : 1;
  int sV = Mirrored(v.Orientation) ? -1 : 1;
  // Two mirrored sides cancel out, leaving 1.
  m.mirror = sA * sV;
  double aA = QuarterTurn(a.Orientation);
  double g = a.FreeAngle != 0 ? 0.0 : v.FreeAngle;
  double aV =
      g == 0 ? QuarterTurn(v.Orientation) : FreeViewAngle(g, v.Orientation);
  // With image code 1 and view code 2 this is 180 - 90 = 90; with view code 6 the mirror flips the
  // image's turn and it is 180 + 90 = 270.
  m.angle = aV - m.mirror * aA;
  m.cosA = std::cos(m.angle * kDegToRad);
  m.sinA = std::sin(m.angle * kDegToRad);
  m.scale = static_cast<double>(v.Magnification) / a.Magnification;
  int32_t denom = static_cast<int32_t>(a.Magnification) * 512;
  // Position units per image pixel: calibration 1, width 512 and magnification 1000 give 512000 /
  // 512000 = 1. Calibration, width and both magnifications must be nonzero, since they end up as
  // divisors.
  double k = static_cast<double>(a.Calibration) * 1000.0 * a.Width / denom;
  double d1 = sA * (static_cast<double>(v.PosX) - a.PosX) / k;
  double d2 = -(static_cast<double>(v.PosY) - a.PosY) / k;
  double t = aA * kDegToRad;
  // The offset is turned with the image, then counted from the middle pixel, which is 255.5 for a
  // width of 512.
  m.centreX = std::cos(t) * d1 - std::sin(t) * d2 + (m.imageW - 1) / 2.0;
  m.centreY = std::sin(t) * d1 + std::cos(t) * d2 + (m.imageH - 1) / 2.0;
  return m;
}

void ViewToImageReal(const ViewMap& m, double X, double Y, double* x,
                     double* y) {
  double c = m.cosA, s = m.sinA;
  double p = X - (m.viewW - 1) / 2.0;
  double q = Y - (m.viewH - 1) / 2.0;
  double u = m.mirror * (c * p + s * q);
  double w = -s * p + c * q;
  *x = u / m.scale + m.centreX;
  *y = w / m.scale + m.centreY;
}

Pt ViewToImage(const ViewMap& m, int32_t X, int32_t Y) {
  double x, y;
  ViewToImageReal(m, X, Y, &x, &y);
  return {RoundEven(x), RoundEven(y)};
}

Pt ImageToView(const ViewMap& m, int32_t x, int32_t y) {
  double c = m.cosA, s = m.sinA;
  double u = (x - m.centreX) * m.scale * m.mirror;
  double w = (y - m.centreY) * m.scale;
  double X = c * u - s * w + (m.viewW - 1) / 2.0;
  double Y = s * u + c * w + (m.viewH - 1) / 2.0;
  return {RoundEven(X), RoundEven(Y)};
}

}  // namespace refhost
