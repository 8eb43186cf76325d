// The host's own mapping between an image's pixels and the view pixels of
// its display bitmap, from the two headers of the image record. The host
// renders its pictures through it, so a plug-in that maps the same way
// sees its marks land on the picture.
#pragma once
#include <cstdint>

#include "family/host_records.h"
#include "support/rounding.h"

namespace refhost {

struct ViewMap {
  int32_t imageW = 0, imageH = 0;
  int32_t viewW = 0, viewH = 0;
  double scale = 1;                 // view pixels per image pixel
  double centreX = 0, centreY = 0;  // image point at the view centre
  double angle = 0;                 // degrees, image to view
  int32_t mirror = 1;
  double cosA = 1, sinA = 0;  // of angle, kept with it by MapOf
};

// Reads the headers only; the host never changes its own records here.
// A nonzero ImageHdr.FreeAngle is taken as a plug-in finds it after
// resetting both free angles: image side from the orientation, no free
// angle on the view side.
ViewMap MapOf(const zarvek::ImageRecord& rec);

struct Pt {
  int32_t x, y;
};

// Nearest integer, halves to the even neighbour; NaN 0, saturating.
inline int32_t RoundEven(double v) { return zarvek::RoundHalfEven(v); }

void ViewToImageReal(const ViewMap& m, double X, double Y, double* x,
                     double* y);
Pt ViewToImage(const ViewMap& m, int32_t X, int32_t Y);
Pt ImageToView(const ViewMap& m, int32_t x, int32_t y);

}  // namespace refhost
