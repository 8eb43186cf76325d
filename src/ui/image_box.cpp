/*
 * Draws small pictures off screen and copies them to windows. A Glyph runs its painter once, at
 * construction, and splits the result into a colour image and a one-bit mask that Draw combines
 * over what is already there. A PreviewBitmap keeps its bitmap selected in a memory DC; callers
 * draw through Canvas, then call Repaint to push the pixels out. An ImageBox owns such a bitmap,
 * names its own window as the display and copies the bitmap again when painted.
 */
#include "ui/image_box.h"

#include <vector>

namespace zarvek {

// ---- Glyph ----

Glyph::Glyph(int w, int h, Painter paint) : w_(w), h_(h) {
  uint32_t* px = nullptr;
  UniqueBitmap dib(CreateTopDownDib(nullptr, w, h, &px));
  UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
  if (!dib || !dc || !px) return;
  {
    SelectGuard sel(dc.get(), dib.get());
    UniqueBrush back(CreateSolidBrush(kTransparent));
    RECT all = {0, 0, w, h};
    FillRect(dc.get(), &all, back.get());
    paint(dc.get(), w, h);
    // GDI may batch drawing calls; the loop below reads the pixels directly, so they must be
    // finished first.
    GdiFlush();
  }
  // Monochrome rows are padded to 16 bits.
  const int stride = ((w + 15) / 16) * 2;
  std::vector<uint8_t> mask(static_cast<size_t>(stride) * h, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t& p = px[y * w + x];
      if ((p & 0xFFFFFF) == 0xFF00FF) {  // magenta in BGRX
        p = 0;
        // The leftmost pixel is the high bit: x = 10 sets 0x20 in byte 1 of its row.
        mask[y * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
  }
  mask_.reset(CreateBitmap(w, h, 1, 1, mask.data()));
  image_ = std::move(dib);
}

void Glyph::Draw(HDC dc, int x, int y) const {
  if (!image_ || !mask_) return;
  UniqueMemoryDc src(CreateCompatibleDC(dc));
  if (!src) return;
  // Blitting a monochrome source turns 1 bits into the target's background colour and 0 bits into
  // its text colour. White leaves the target unchanged under SRCAND and black clears it.
  COLORREF oldBk = SetBkColor(dc, RGB(255, 255, 255));
  COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
  {
    // Opaque pixels go black, then the glyph is ORed in.
    SelectGuard m(src.get(), mask_.get());
    BitBlt(dc, x, y, w_, h_, src.get(), 0, 0, SRCAND);
  }
  {
    SelectGuard i(src.get(), image_.get());
    BitBlt(dc, x, y, w_, h_, src.get(), 0, 0, SRCPAINT);
  }
  SetBkColor(dc, oldBk);
  SetTextColor(dc, oldText);
}

// ---- PreviewBitmap ----

PreviewBitmap::PreviewBitmap(int w, int h) : w_(w), h_(h) {
  uint32_t* raw = nullptr;
  bitmap_.reset(CreateTopDownDib(nullptr, w, h, &raw));
  dc_.reset(CreateCompatibleDC(nullptr));
  if (!bitmap_ || !dc_ || !raw) return;
  bits_ = raw;
  oldBitmap_ = SelectObject(dc_.get(), bitmap_.get());
  // Kept so the destructor can put them back: GDI does not delete a pen, brush or bitmap still
  // selected into a DC.
  oldPen_ = GetCurrentObject(dc_.get(), OBJ_PEN);
  oldBrush_ = GetCurrentObject(dc_.get(), OBJ_BRUSH);
  SetPenColor(RGB(0, 0, 0));
  SetBrushColor(RGB(255, 255, 255));
  shape_.Shape().Width = w;
  shape_.Shape().Height = h;
  shape_.SetDc(dc_.get());
}

PreviewBitmap::~PreviewBitmap() {
  if (!dc_) return;
  if (oldPen_) SelectObject(dc_.get(), oldPen_);
  if (oldBrush_) SelectObject(dc_.get(), oldBrush_);
  if (oldBitmap_) SelectObject(dc_.get(), oldBitmap_);
}

HDC PreviewBitmap::Canvas() { return dc_.get(); }
int32_t PreviewBitmap::Width() { return w_; }
int32_t PreviewBitmap::Height() { return h_; }

void PreviewBitmap::Repaint() {
  GdiFlush();
  if (!display_ || !bits_) return;
  // Straight onto the control, once: nothing is invalidated, so no
  // WM_PAINT follows. The control paints the same bitmap whenever its
  // window is uncovered or shown, and a hidden one draws nothing here.
  UniqueWindowDc dc(display_);
  if (dc.get()) BitBlt(dc.get(), 0, 0, w_, h_, dc_.get(), 0, 0, SRCCOPY);
}

void PreviewBitmap::SetPenColor(COLORREF c) {
  if (!dc_) return;
  UniquePen pen(CreatePen(PS_SOLID, 1, c));
  if (!pen) return;
  // Selected before the old pen is replaced, so the DC never holds a deleted one.
  SelectObject(dc_.get(), pen.get());
  pen_ = std::move(pen);  // the previous pen is no longer selected
}

void PreviewBitmap::SetBrushColor(COLORREF c) {
  if (!dc_) return;
  UniqueBrush brush(CreateSolidBrush(c));
  if (!brush) return;
  SelectObject(dc_.get(), brush.get());
  brush_ = std::move(brush);
}

COLORREF PreviewBitmap::Pixel(int x, int y) const {
  if (!bits_ || x < 0 || y < 0 || x >= w_ || y >= h_) return 0;
  GdiFlush();
  const uint32_t v = bits_[y * w_ + x];  // BGRX in memory
  // The blue and red bytes trade places: 0x00FF8000 in the bitmap gives RGB(255, 128, 0).
  return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// ---- ImageBox ----

bool ImageBox::Create(HWND parent, int id, Bounds b) {
  picture_.reset(new PreviewBitmap(b.w, b.h));
  if (!CreateCustom(WS_VISIBLE, 0, b, parent, id)) return false;
  picture_->SetDisplay(Handle());
  return true;
}

LRESULT ImageBox::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  // The bitmap can outlive the window, and Repaint must not draw to a dead handle.
  if (msg == WM_NCDESTROY && picture_) picture_->SetDisplay(nullptr);
  return Control::WindowProc(msg, wp, lp);
}

void ImageBox::Paint(HDC dc) {
  if (!picture_) return;
  BitBlt(dc, 0, 0, picture_->Width(), picture_->Height(), picture_->Canvas(), 0,
         0, SRCCOPY);
}

}  // namespace zarvek
