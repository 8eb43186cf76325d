// View mapping between image pixels and view pixels, and the small
// geometry helpers built on it.
//
// The arithmetic runs with the plug-in's own x87 word, which the boundary
// that called in has set (support/boundary.h): the results do not depend
// on the host's precision, rounding mode or unmasked exceptions. Nothing
// here allocates; the conversions sit on the mouse-move path.
#include "measure/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "measure/calc.h"
#include "support/rounding.h"

namespace zarvek {

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

struct SinCos {
  double s;
  double c;
};

// Sine and cosine of an angle in degrees. Whole quarter turns give the
// exact values, so a turned view maps pixel centres and half pixels
// exactly and the half-to-even rounding sees a true .5 instead of a
// residue of cos(pi/2).
SinCos SinCosDegrees(double deg) {
  if (deg == 0.0) return {0.0, 1.0};  // an upright view, the common case
  if (std::isfinite(deg) && std::fmod(deg, 90.0) == 0.0) {
    // fmod is exact, so r is one of -270, -180, -90, 0, 90, 180, 270.
    const int r = static_cast<int>(std::fmod(deg, 360.0));
    switch ((r + 360) % 360) {
      case 90:
        return {1.0, 0.0};
      case 180:
        return {0.0, -1.0};
      case 270:
        return {-1.0, 0.0};
      default:
        return {0.0, 1.0};
    }
  }
  const double t = deg * kDegToRad;
  return {std::sin(t), std::cos(t)};
}

bool IsMirrored(int16_t orientation) {
  return orientation >= 4 && orientation <= 7;
}

double QuarterTurnAngle(int16_t orientation) {
  switch (orientation) {
    case 1:
    case 5:
      return 90.0;
    case 2:
    case 6:
      return 180.0;
    case 3:
    case 7:
      return -90.0;
    default:
      return 0.0;
  }
}

// The view-side angle when the view header carries a free angle g
// (nonzero): the host's convention for each orientation code.
double FreeViewAngle(double g, int16_t q) {
  const bool upTo180 = g <= 180.0;
  switch (q) {
    case 4:
    case 6:
      return upTo180 ? g - 360.0 : std::fabs(g);
    case 5:
      return upTo180 ? std::fabs(g - 360.0) : g - 360.0;
    case 7:
      return upTo180 ? g - 360.0 : -g;
    default:
      return upTo180 ? -g : std::fabs(g - 360.0);
  }
}

double FiniteOrZero(long double v) {
  return std::isfinite(v) ? static_cast<double>(v) : 0.0;
}

// (X, Y) turned by the view's angle about the view centre, unrounded.
void RotateReal(double X, double Y, const ViewTransform& vt, double* outX,
                double* outY) {
  const SinCos t = SinCosDegrees(vt.Angle);
  const double cx = (vt.ViewW - 1) / 2.0;
  const double cy = (vt.ViewH - 1) / 2.0;
  const double dx = X - cx;
  const double dy = Y - cy;
  *outX = t.c * dx - t.s * dy + cx;
  *outY = t.s * dx + t.c * dy + cy;
}

// Bounds of one axis of the image's box in the unturned view.
struct Axis {
  int64_t lo, hi;
};

// Corner of the label beside one end of a segment. `along` is the end's
// coordinate along the segment's main direction and `across` the other
// one; the sizes and axes follow the same split. `before` is true for the
// end whose label goes on the low side (left, or above). A label that
// hits the extent along the segment is pushed: it then moves across the
// segment, for the low end to the low side when there is room there,
// for the high end to the high side when there is room there.
void PlaceOne(int64_t along, int64_t across, int64_t sizeAlong,
              int64_t sizeAcross, Axis alongAxis, Axis acrossAxis, bool before,
              int64_t* cornerAlong, int64_t* cornerAcross) {
  bool pushed = false;
  int64_t a;
  if (before) {
    a = along - sizeAlong - 6;
    if (a < alongAxis.lo) {
      a = alongAxis.lo;
      pushed = true;
    }
  } else {
    a = along + 7;
    if (a + sizeAlong - 1 > alongAxis.hi) {
      a = alongAxis.hi - sizeAlong + 1;
      pushed = true;
    }
  }
  int64_t c = across - sizeAcross / 2;
  if (c < acrossAxis.lo) c = acrossAxis.lo;
  if (c + sizeAcross - 1 > acrossAxis.hi) c = acrossAxis.hi - sizeAcross + 1;
  if (pushed) {
    if (before) {
      c = (acrossAxis.lo + 6 + sizeAcross <= across) ? across - sizeAcross - 6
                                                     : across + 7;
    } else {
      c = (acrossAxis.hi - 6 - sizeAcross >= across) ? across + 7
                                                     : across - sizeAcross - 6;
    }
  }
  *cornerAlong = a;
  *cornerAcross = c;
}

}  // namespace

void ClearFreeAngle(ImageRecord* image) {
  if (image->ImageHdr.FreeAngle != 0.0) {
    image->ImageHdr.FreeAngle = 0.0;
    image->ViewHdr.FreeAngle = 0.0;
  }
}

ViewTransform BuildViewTransform(const ImageRecord* image) {
  const ImageHeader& A = image->ImageHdr;
  const ImageHeader& V = image->ViewHdr;

  ViewTransform vt = {};
  vt.ImageW = A.Width;
  vt.ImageH = A.Height;
  vt.ViewW = V.Width;
  vt.ViewH = V.Height;

  const int32_t sA = IsMirrored(A.Orientation) ? -1 : 1;
  const int32_t sV = IsMirrored(V.Orientation) ? -1 : 1;
  vt.Mirror = sA * sV;

  // A free angle on the image header is one ClearFreeAngle takes away
  // with the view's: no image-side angle follows from the headers then.
  // It comes from the image's orientation, exactly as on every build
  // after the clearing, which finds FreeAngle 0 (a NaN counts as nonzero
  // and is cleared too).
  const bool clearing = A.FreeAngle != 0.0;
  const double aA = QuarterTurnAngle(A.Orientation);

  // A view free angle that is not finite counts as none (the quarter
  // turn of the orientation), rather than a transform that maps every
  // point to NaN.
  const double g = clearing ? 0.0 : V.FreeAngle;
  const double aV = (g == 0.0 || !std::isfinite(g))
                        ? QuarterTurnAngle(V.Orientation)
                        : FreeViewAngle(g, V.Orientation);
  vt.Angle = aV - vt.Mirror * aA;

  // A header without a magnification has no scale: the view is taken
  // 1:1 rather than dividing by zero.
  vt.Scale = (A.Magnification != 0 && V.Magnification != 0)
                 ? static_cast<double>(V.Magnification) / A.Magnification
                 : 1.0;

  // Offset of the view from the image in image pixels. Without a usable
  // pixel length (no magnification, no calibration, or one that is not
  // finite) the positions cannot be converted and the view is taken as
  // centred on the image.
  double d1 = 0.0;
  double d2 = 0.0;
  if (A.Magnification != 0) {
    const long double k = PixelLength(A);
    if (k != 0.0L && std::isfinite(k)) {
      const long double dx = static_cast<long double>(V.PosX) - A.PosX;
      const long double dy = static_cast<long double>(V.PosY) - A.PosY;
      d1 = FiniteOrZero(sA * dx / k);
      d2 = FiniteOrZero(-dy / k);
    }
  }
  const SinCos t = SinCosDegrees(aA);
  vt.CentreX = t.c * d1 - t.s * d2 + (vt.ImageW - 1) / 2.0;
  vt.CentreY = t.s * d1 + t.c * d2 + (vt.ImageH - 1) / 2.0;
  return vt;
}

IntPoint ImageToView(int32_t x, int32_t y, const ViewTransform& vt) {
  const SinCos t = SinCosDegrees(vt.Angle);
  const double u = (x - vt.CentreX) * vt.Scale * vt.Mirror;
  const double v = (y - vt.CentreY) * vt.Scale;
  const double X = t.c * u - t.s * v + (vt.ViewW - 1) / 2.0;
  const double Y = t.s * u + t.c * v + (vt.ViewH - 1) / 2.0;
  return {RoundHalfEven(X), RoundHalfEven(Y)};
}

IntPoint ViewToImage(int32_t X, int32_t Y, const ViewTransform& vt) {
  const SinCos t = SinCosDegrees(vt.Angle);
  const double p = X - (vt.ViewW - 1) / 2.0;
  const double q = Y - (vt.ViewH - 1) / 2.0;
  const double u = vt.Mirror * (t.c * p + t.s * q);
  const double v = -t.s * p + t.c * q;
  // BuildViewTransform never yields a zero scale; a hand-made transform
  // with one is read as 1:1 instead of dividing by zero.
  const double scale =
      (vt.Scale != 0.0 && std::isfinite(vt.Scale)) ? vt.Scale : 1.0;
  return {RoundHalfEven(u / scale + vt.CentreX),
          RoundHalfEven(v / scale + vt.CentreY)};
}

IntPoint RotateAboutViewCentre(int32_t X, int32_t Y, const ViewTransform& vt) {
  double rx, ry;
  RotateReal(X, Y, vt, &rx, &ry);
  return {RoundHalfEven(rx), RoundHalfEven(ry)};
}

// The differences and products are formed in 64 bits: they equal the
// 32-bit ones wherever those do not overflow, and far-apart points (a
// strongly magnified view) cannot wrap into a small distance.
int32_t DistanceToSegment(IntPoint p, IntPoint a, IntPoint b) {
  const int64_t px = int64_t{p.x} - a.x, py = int64_t{p.y} - a.y;
  const int64_t bx = int64_t{b.x} - a.x, by = int64_t{b.y} - a.y;
  const int64_t bb = bx * bx + by * by;
  double d;
  if (px * bx + py * by <= 0) {
    d = std::hypot(static_cast<double>(px), static_cast<double>(py));
  } else if ((px - bx) * bx + (py - by) * by >= 0) {
    d = std::hypot(static_cast<double>(px - bx), static_cast<double>(py - by));
  } else if (bb == 0) {
    d = std::hypot(static_cast<double>(px), static_cast<double>(py));
  } else {
    const double cross = std::fabs(static_cast<double>(px * by - py * bx));
    d = cross / std::sqrt(static_cast<double>(bb));
  }
  return TruncToInt(d);
}

void DrawHandle(HDC dc, int32_t X, int32_t Y) {
  const LONG l = SaturateToInt(int64_t{X} - 3),
             r = SaturateToInt(int64_t{X} + 3);
  const LONG t = SaturateToInt(int64_t{Y} - 3),
             b = SaturateToInt(int64_t{Y} + 3);
  const POINT pts[5] = {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}};
  Polyline(dc, pts, 5);
}

bool PointInHandle(int32_t X, int32_t Y, int32_t HX, int32_t HY) {
  return std::llabs(int64_t{X} - HX) <= 3 && std::llabs(int64_t{Y} - HY) <= 3;
}

void PlaceEndLabels(int32_t W, int32_t H, IntPoint p1, IntPoint p2,
                    const ViewTransform& vt, IntPoint* q1, IntPoint* q2) {
  ViewTransform vt0 = vt;
  vt0.Angle = 0.0;
  const IntPoint Q1 = ImageToView(p1.x, p1.y, vt0);
  const IntPoint Q2 = ImageToView(p2.x, p2.y, vt0);

  const IntPoint e0 = ImageToView(0, 0, vt0);
  const IntPoint e1 = ImageToView(vt.ImageW - 1, vt.ImageH - 1, vt0);
  const Axis xs = {std::min<int64_t>(e0.x, e1.x),
                   std::max<int64_t>(e0.x, e1.x)};
  const Axis ys = {std::min<int64_t>(e0.y, e1.y),
                   std::max<int64_t>(e0.y, e1.y)};

  const int64_t w = W, h = H;
  int64_t c1x, c1y, c2x, c2y;
  const int64_t dx = std::llabs(int64_t{Q1.x} - Q2.x);
  const int64_t dy = std::llabs(int64_t{Q1.y} - Q2.y);
  if (dx >= dy) {
    // At least as wide as tall: labels left and right of the ends.
    const bool firstLeft = !(Q1.x > Q2.x);
    PlaceOne(Q1.x, Q1.y, w, h, xs, ys, firstLeft, &c1x, &c1y);
    PlaceOne(Q2.x, Q2.y, w, h, xs, ys, !firstLeft, &c2x, &c2y);
  } else {
    // Taller than wide: labels above and below the ends.
    const bool firstUpper = !(Q1.y > Q2.y);
    PlaceOne(Q1.y, Q1.x, h, w, ys, xs, firstUpper, &c1y, &c1x);
    PlaceOne(Q2.y, Q2.x, h, w, ys, xs, !firstUpper, &c2y, &c2x);
  }

  // Turn each label's centre with the view; the box itself stays upright.
  const int64_t hw = w / 2, hh = h / 2;
  double rx, ry;
  RotateReal(static_cast<double>(c1x + hw), static_cast<double>(c1y + hh), vt,
             &rx, &ry);
  *q1 = {SaturateToInt(int64_t{RoundHalfEven(rx)} - hw),
         SaturateToInt(int64_t{RoundHalfEven(ry)} - hh)};
  RotateReal(static_cast<double>(c2x + hw), static_cast<double>(c2y + hh), vt,
             &rx, &ry);
  *q2 = {SaturateToInt(int64_t{RoundHalfEven(rx)} - hw),
         SaturateToInt(int64_t{RoundHalfEven(ry)} - hh)};
}

}  // namespace zarvek
