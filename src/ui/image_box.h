// Pictures of the window layer: glyphs drawn in code, the bitmap a
// measurement's preview is drawn on, and the image box showing it.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>

#include "family/vcl_shapes.h"
#include "support/handles.h"
#include "ui/control.h"

namespace zarvek {

// A bitmap glyph drawn in code: the painter draws onto a background of
// magenta, which is the transparent colour when the glyph is drawn.
class Glyph {
 public:
  static constexpr COLORREF kTransparent = RGB(255, 0, 255);
  using Painter = void (*)(HDC dc, int w, int h);

  Glyph(int w, int h, Painter paint);
  Glyph(const Glyph&) = delete;
  Glyph& operator=(const Glyph&) = delete;

  int Width() const { return w_; }
  int Height() const { return h_; }
  // Draws the glyph with its top-left corner at (x, y), leaving the
  // destination untouched where the glyph is transparent.
  void Draw(HDC dc, int x, int y) const;

 private:
  int w_, h_;
  UniqueBitmap image_;  // glyph pixels, black where transparent
  UniqueBitmap mask_;   // monochrome: 1 where transparent
};

// The bitmap of an image box, and the surface a measurement's
// DrawPreview slot draws on: a 32-bit DIB section with its own memory
// DC, pen and brush, handed to the slot as a TBitmap-shaped object.
class PreviewBitmap final {
 public:
  PreviewBitmap(int w, int h);
  PreviewBitmap(const PreviewBitmap&) = delete;
  PreviewBitmap& operator=(const PreviewBitmap&) = delete;
  ~PreviewBitmap();

  HDC Canvas();
  int32_t Width();
  int32_t Height();
  // Shows what was drawn on the canvas in the display window, at once.
  void Repaint();
  // The bitmap as the slot takes it.
  vcl::Object* AsBitmap() { return shape_.AsObject(); }

  // Replaces the canvas's pen (solid, width 1) or brush.
  void SetPenColor(COLORREF c);
  void SetBrushColor(COLORREF c);
  // Pixel (x, y); black outside the bitmap.
  COLORREF Pixel(int x, int y) const;
  // The window Repaint shows the picture in; may be null.
  void SetDisplay(HWND w) { display_ = w; }

 private:
  int w_, h_;
  uint32_t* bits_ = nullptr;
  UniqueMemoryDc dc_;
  UniqueBitmap bitmap_;
  UniquePen pen_;
  UniqueBrush brush_;
  HGDIOBJ oldBitmap_ = nullptr;
  HGDIOBJ oldPen_ = nullptr;
  HGDIOBJ oldBrush_ = nullptr;
  HWND display_ = nullptr;
  vcl::BitmapStandIn shape_{nullptr, 0, 0};
};

// An image control showing a bitmap of its own size.
class ImageBox : public Control {
 public:
  explicit ImageBox(Form& f) : Control(f) {}
  bool Create(HWND parent, int id, Bounds b);
  PreviewBitmap& Picture() { return *picture_; }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void Paint(HDC dc) override;

 private:
  std::unique_ptr<PreviewBitmap> picture_;
};

}  // namespace zarvek
