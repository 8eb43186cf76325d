// Thumbnails of a measurement: its legs drawn into a small image with the
// image's pen, scaled by the ratio of the thumbnail's width to the
// image's width on both axes.
#include <windows.h>

#include <cstdint>

#include "family/vcl_canvas.h"
#include "measure/dist_info.h"
#include "support/canvas.h"
#include "support/rounding.h"

namespace zarvek {
namespace {

// Scale from image pixels to thumbnail pixels: the thumbnail's width over
// the image's width, on both axes. A zero-width (or corrupt, negative)
// image has no scale and draws nothing.
struct Scale {
  int64_t num = 0, den = 0;
  bool Valid() const { return den > 0; }
};

// The width of the bitmap selected in the thumbnail's device context.
int32_t BitmapWidth(HDC dc) {
  BITMAP bm = {};
  HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
  if (!bitmap || GetObjectW(bitmap, sizeof bm, &bm) != sizeof bm) return 0;
  return bm.bmWidth;
}

Scale PreviewScale(HDC dc, const ImageRecord* owner) {
  if (!owner) return {};
  const int32_t width = owner->ImageHdr.Width;
  if (width <= 0) return {};
  return {BitmapWidth(dc), width};
}

struct Scaled {
  int32_t x, y;
};

// v times the scale, truncated toward zero. Worked out exactly on
// integers: with the ratio as a binary fraction, products that are whole
// numbers (25 * 96 / 100 = 24) could come out just below and truncate one
// pixel short.
int32_t ScaleCoord(int32_t v, const Scale& s) {
  // C++ division truncates toward zero.
  return SaturateToInt(int64_t{v} * s.num / s.den);
}

Scaled ScalePoint(int32_t x, int32_t y, const Scale& s) {
  return {ScaleCoord(x, s), ScaleCoord(y, s)};
}

// A segment from a to b, with b's own pixel set (LineTo leaves it out).
// A segment with an absent end is not drawn.
void DrawLeg(HDC dc, int32_t ax, int32_t ay, int32_t bx, int32_t by,
             const Scale& s, COLORREF color) {
  if (ax == kAbsent || bx == kAbsent) return;
  Scaled a = ScalePoint(ax, ay, s);
  Scaled b = ScalePoint(bx, by, s);
  MoveToEx(dc, a.x, a.y, nullptr);
  LineTo(dc, b.x, b.y);
  SetPixel(dc, b.x, b.y, color);
}

// The thumbnail is the bitmap of an image control: a TBitmap-shaped
// object whose canvas is found as a display bitmap's is. Its control is
// repainted by the caller, who knows it.
template <typename F>
void DrawPreviewWith(vcl::Object* image, const ImageRecord* owner, F&& legs) {
  if (!image) return;
  CanvasDc canvas(image);
  HDC dc = canvas.get();
  if (!dc) return;
  const Scale s = PreviewScale(dc, owner);
  if (s.Valid()) legs(dc, s, CanvasPenColor(dc));
  GdiFlush();
}

}  // namespace

void TDist2Info::DrawPreview(vcl::Object* image) {
  DrawPreviewWith(image, OwnerImage,
                  [this](HDC dc, const Scale& s, COLORREF c) {
                    DrawLeg(dc, X1, Y1, X2, Y2, s, c);
                  });
}

void TDist3Info::DrawPreview(vcl::Object* image) {
  DrawPreviewWith(image, OwnerImage,
                  [this](HDC dc, const Scale& s, COLORREF c) {
                    DrawLeg(dc, X1, Y1, X2, Y2, s, c);
                    // Nothing while point 3 is absent.
                    DrawLeg(dc, X1, Y1, X3, Y3, s, c);
                  });
}

}  // namespace zarvek
