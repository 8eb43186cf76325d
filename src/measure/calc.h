// Distances and angles in x87 extended precision.
#pragma once
#include "family/abi.h"
#include "family/host_records.h"

namespace zarvek {

long double LoadExt(const Ext80& e);
void StoreExt(Ext80& e, long double v);
// Euclidean length: larger magnitude times sqrt(1 + (smaller/larger)^2).
long double HypotExt(long double dx, long double dy);
// The extended constant nearest to pi.
extern const long double kPiExt;
// Physical length of one pixel of a header:
// Calibration * 1000 * Width / (Magnification * 512), in extended
// precision.
long double PixelLength(const ImageHeader& hdr);

}  // namespace zarvek
