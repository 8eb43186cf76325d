// Thumbnails of a measurement: its legs drawn into a small image with the
// image's pen, scaled by the ratio of the thumbnail's width to the
// image's width on both axes.
#include <windows.h>

#include "measure/dist_info.h"
#include "support/boundary.h"
#include "support/fpu.h"
#include "support/rounding.h"

namespace zarvek {
namespace {

// Colour of the pen selected into dc.
COLORREF PenColor(HDC dc) {
  HGDIOBJ pen = GetCurrentObject(dc, OBJ_PEN);
  if (pen == GetStockObject(DC_PEN)) return GetDCPenColor(dc);
  LOGPEN lp;
  if (GetObjectW(pen, sizeof lp, &lp) == sizeof lp) return lp.lopnColor;
  EXTLOGPEN ep;
  if (GetObjectW(pen, sizeof ep, &ep) >= static_cast<int>(sizeof ep))
    return ep.elpColor;
  return RGB(0, 0, 0);
}

// Scale from image pixels to thumbnail pixels, or 0 when the image has
// no width: a zero-width (or corrupt, negative) image draws nothing.
double PreviewScale(PreviewImage* image, const ImageRecord* owner) {
  if (!owner) return 0.0;
  const int32_t width = owner->ImageHdr.Width;
  if (width <= 0) return 0.0;
  return static_cast<double>(image->Width()) / width;
}

struct Scaled {
  int32_t x, y;
};

Scaled ScalePoint(int32_t x, int32_t y, double s) {
  return {TruncToInt(x * s), TruncToInt(y * s)};
}

// A segment from a to b, with b's own pixel set (LineTo leaves it out).
// A segment with an absent end is not drawn.
void DrawLeg(HDC dc, int32_t ax, int32_t ay, int32_t bx, int32_t by,
             double s, COLORREF color) {
  if (ax == kAbsent || bx == kAbsent) return;
  Scaled a = ScalePoint(ax, ay, s);
  Scaled b = ScalePoint(bx, by, s);
  MoveToEx(dc, a.x, a.y, nullptr);
  LineTo(dc, b.x, b.y);
  SetPixel(dc, b.x, b.y, color);
}

template <typename F>
void DrawPreviewWith(PreviewImage* image, const ImageRecord* owner,
                     F&& legs) {
  if (!image) return;
  GuardedVoid([&] {
    FpuScope fpu;
    HDC dc = image->Canvas();
    const double s = PreviewScale(image, owner);
    if (dc && s > 0.0) legs(dc, s, PenColor(dc));
    image->Repaint();
  });
}

}  // namespace

void ZARVEK_STDCALL TDist2Info::DrawPreview(PreviewImage* image) {
  DrawPreviewWith(image, OwnerImage, [this](HDC dc, double s, COLORREF c) {
    DrawLeg(dc, X1, Y1, X2, Y2, s, c);
  });
}

void ZARVEK_STDCALL TDist3Info::DrawPreview(PreviewImage* image) {
  DrawPreviewWith(image, OwnerImage, [this](HDC dc, double s, COLORREF c) {
    DrawLeg(dc, X1, Y1, X2, Y2, s, c);
    DrawLeg(dc, X1, Y1, X3, Y3, s, c);  // nothing while point 3 is absent
  });
}

}  // namespace zarvek
