// The pictures the host shows: a sample picture in an image's own pixel
// grid, and its rendering into a display bitmap through the view headers.
#pragma once
#include <cstdint>
#include <vector>

#include "family/host_records.h"

namespace refhost {

// 0x00RRGGBB pixels, rows top-down.
struct PictureBuffer {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

// A calibrated grid (a line every 32 pixels, brighter every 128, the
// centre cross brightest) with a filled disc, a rectangle outline and a
// triangle, all placed relative to the image's size.
PictureBuffer MakeSamplePicture(int width, int height);
PictureBuffer MakeFillPicture(int width, int height, uint32_t colour);

// Renders every view pixel of the bitmap from the image pixel the record's
// headers map it to; view pixels outside the image get outside.
void RenderPicture(const zarvek::ImageRecord& rec, const PictureBuffer& pic,
                   uint32_t* bits, int bitmapW, int bitmapH, uint32_t outside);

// A picture reduced by area: each pixel is the mean of the part of the
// picture it covers, factor reduced pixels to one picture pixel (< 1).
struct ReducedPicture {
  double factor = 1;
  PictureBuffer pixels;
};
ReducedPicture ReducePicture(const PictureBuffer& pic, double factor);

// As RenderPicture, with the colour of each view pixel inside the picture
// taken from the reduced copy at the same place (which pixels lie inside
// is decided as RenderPicture decides it).
void RenderReduced(const zarvek::ImageRecord& rec, const PictureBuffer& pic,
                   const ReducedPicture& reduced, uint32_t* bits, int bitmapW,
                   int bitmapH, uint32_t outside);

// COLORREF (0x00BBGGRR) to DIB pixel (0x00RRGGBB) and back.
inline uint32_t PixelOf(uint32_t colorref) {
  return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) |
         ((colorref >> 16) & 0xFF);
}

}  // namespace refhost
