// Distances and angles of the measurements, computed and stored in x87
// extended precision. Every step below keeps the order of operations of
// the family's other plug-ins so that the same points give the same
// bits; all intermediates are long double (x87 extended on this target).
#include "measure/calc.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "measure/dist_info.h"

namespace zarvek {

static_assert(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384,
              "long double must be the x87 double-extended format");
static_assert(sizeof(long double) >= sizeof(Ext80),
              "an Ext80 field must fit into a long double");

long double LoadExt(const Ext80& e) {
  long double v = 0;  // zero also clears the padding bytes
  std::memcpy(&v, e.bytes, sizeof e.bytes);
  return v;
}

void StoreExt(Ext80& e, long double v) {
  std::memcpy(e.bytes, &v, sizeof e.bytes);
}

// 0xC90FDAA22168C235 * 2^-62: pi rounded to nearest at 64 bits.
const long double kPiExt = 3.14159265358979323846264338327950288L;

long double HypotExt(long double dx, long double dy) {
  long double ax = fabsl(dx);
  long double ay = fabsl(dy);
  long double big = ax >= ay ? ax : ay;
  long double small = ax >= ay ? ay : ax;
  if (big == 0.0L) return 0.0L;
  long double r = small / big;
  return big * sqrtl(1.0L + r * r);
}

// A Magnification of 0 is not a valid header; the pixel length is then
// taken as 0, so every distance of such an image is 0 instead of an
// infinity or NaN from the division (no trap, nothing undefined).
long double PixelLength(const ImageHeader& hdr) {
  const int32_t scale = static_cast<int32_t>(hdr.Magnification) * 512;
  if (scale == 0) return 0.0L;
  const long double calibration = hdr.Calibration;
  const long double width = hdr.Width;
  return ((calibration * 1000.0f) * width) / static_cast<long double>(scale);
}

namespace {

// Integer differences are formed in extended precision: every int32
// difference is exact there, and no int32 subtraction can overflow.
inline long double Diff(int32_t to, int32_t from) {
  return static_cast<long double>(to) - static_cast<long double>(from);
}

inline long double PointDistance(int32_t xa, int32_t ya, int32_t xb,
                                 int32_t yb) {
  return HypotExt(Diff(xb, xa), Diff(yb, ya));
}

inline long double Degrees(long double radians) {
  return (radians * 180.0f) / kPiExt;
}

// Distance and inclination of the segment from point 1 to point 2.
void CalculateDist2(TDist2Info& m) {
  if (m.X1 == kAbsent || !m.OwnerImage) return;
  const long double k = PixelLength(m.OwnerImage->ImageHdr);
  StoreExt(m.Distance, PointDistance(m.X1, m.Y1, m.X2, m.Y2) * k);

  long double angle;
  if (m.Y2 == m.Y1) {
    angle = 0.0L;
  } else if (m.X2 == m.X1) {
    angle = 90.0L;  // either way up; never -90
  } else {
    const bool firstLeft = m.X1 < m.X2;
    const int32_t lx = firstLeft ? m.X1 : m.X2, ly = firstLeft ? m.Y1 : m.Y2;
    const int32_t rx = firstLeft ? m.X2 : m.X1, ry = firstLeft ? m.Y2 : m.Y1;
    // Positive when the right-hand point lies higher (smaller y).
    angle = Degrees(atanl(Diff(ly, ry) / Diff(rx, lx)));
  }
  StoreExt(m.LineAngle, angle);
}

// Both legs from the vertex (point 1) and the unsigned angle between them.
void CalculateDist3(TDist3Info& m) {
  if (m.X1 == kAbsent || !m.OwnerImage) return;
  const long double k = PixelLength(m.OwnerImage->ImageHdr);
  const long double a = PointDistance(m.X1, m.Y1, m.X2, m.Y2);
  StoreExt(m.Distance12, a * k);
  if (m.X3 == kAbsent) return;  // first leg only: the rest keeps its values

  const long double b = PointDistance(m.X1, m.Y1, m.X3, m.Y3);
  const long double c = PointDistance(m.X2, m.Y2, m.X3, m.Y3);
  StoreExt(m.Distance13, b * k);

  long double angle;
  if (a == 0.0L || b == 0.0L) {
    angle = 0.0L;
  } else {
    // Law of cosines at the vertex, clamped against rounding.
    long double t = (a * a + b * b - c * c) / ((a * 2.0L) * b);
    if (t < -1.0L) {
      t = -1.0L;
    } else if (t > 1.0L) {
      t = 1.0L;
    }
    angle = Degrees(atan2l(sqrtl(1.0L - t * t), t));
  }
  StoreExt(m.VertexAngle, angle);
}

}  // namespace

// The host's control word may ask for 53-bit precision or trap on
// inexact results: the boundary that called in has set the working word.
void TDist2Info::Calculate() { CalculateDist2(*this); }

void TDist3Info::Calculate() { CalculateDist3(*this); }

}  // namespace zarvek
