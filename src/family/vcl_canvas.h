// The device context of a host bitmap's canvas.
//
// A TBitmap reaches its canvas, and a canvas its device context, only
// through the host's static code. They are found by identity instead:
// the bitmap field that holds an object whose class chain has the name
// "TCanvas", and the canvas field that holds a device context. Every
// pointer is checked before it is read through. The two offsets are
// remembered per bitmap class, so a later call reads two fields.
#pragma once
#include <windows.h>

#include "family/vcl.h"

namespace zarvek {

// The device context of bitmap's canvas; null without a bitmap, a canvas
// or a device context yet.
HDC FindCanvasDc(const vcl::Object* bitmap);

// That device context for a scope, its state saved (SaveDC) and given
// back (RestoreDC) at the end; get() is null when there is none.
class CanvasDc {
 public:
  explicit CanvasDc(const vcl::Object* bitmap)
      : dc_(FindCanvasDc(bitmap)), saved_(dc_ ? SaveDC(dc_) : 0) {}
  ~CanvasDc() {
    if (dc_ && saved_) RestoreDC(dc_, saved_);
  }
  CanvasDc(const CanvasDc&) = delete;
  CanvasDc& operator=(const CanvasDc&) = delete;
  HDC get() const { return saved_ ? dc_ : nullptr; }

 private:
  HDC dc_;
  int saved_;
};

}  // namespace zarvek
