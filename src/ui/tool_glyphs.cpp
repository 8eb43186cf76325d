/*
 * Draws each glyph at fixed pixel coordinates, ignoring the cell size; when a Glyph calls these
 * painters, pixels they leave untouched keep its magenta background and become transparent.
 */
#include "ui/tool_glyphs.h"

#include "support/handles.h"

namespace zarvek::glyphs {

namespace {

// Keeps a pen selected for one scope. Member order matters: select_ is destroyed first, so the pen
// is out of the DC before pen_ deletes it.
class PenScope {
 public:
  PenScope(HDC dc, int width, COLORREF c)
      : pen_(CreatePen(PS_SOLID, width, c)), select_(dc, pen_.get()) {}

 private:
  UniquePen pen_;
  SelectGuard select_;
};

}  // namespace

void PaintPointer(HDC dc, int, int) {
  static const POINT kArrow[] = {{5, 2},   {5, 16},  {8, 13}, {10, 18},
                                 {12, 17}, {10, 12}, {14, 12}};
  PenScope pen(dc, 1, RGB(0, 0, 0));
  SelectGuard brush(dc, GetStockObject(WHITE_BRUSH));
  Polygon(dc, kArrow, 7);
}

void PaintLine(HDC dc, int, int) {
  PenScope pen(dc, 2, RGB(0, 0, 0));
  MoveToEx(dc, 4, 15, nullptr);
  LineTo(dc, 15, 4);
}

void PaintAngle(HDC dc, int, int) {
  PenScope pen(dc, 2, RGB(0, 0, 0));
  MoveToEx(dc, 4, 4, nullptr);
  LineTo(dc, 15, 10);
  LineTo(dc, 4, 16);
}

void PaintReset(HDC dc, int, int) {
  const COLORREF green = RGB(0, 128, 0);
  {
    // The box centres the arc on (8, 8); from the ray through (14, 2) to that through (14, 8) it
    // sweeps 315 degrees, leaving a gap by the arrowhead.
    PenScope pen(dc, 2, green);
    // Counter-clockwise from the upper right round to the right.
    Arc(dc, 2, 2, 14, 14, 14, 2, 14, 8);
  }
  static const POINT kHead[] = {{10, 8}, {15, 8}, {13, 4}};
  PenScope pen(dc, 1, green);
  UniqueBrush fill(CreateSolidBrush(green));
  SelectGuard brush(dc, fill.get());
  Polygon(dc, kHead, 3);
}

void PaintClose(HDC dc, int, int) {
  PenScope pen(dc, 2, RGB(192, 0, 0));
  MoveToEx(dc, 3, 3, nullptr);
  LineTo(dc, 12, 12);
  MoveToEx(dc, 12, 3, nullptr);
  LineTo(dc, 3, 12);
}

}  // namespace zarvek::glyphs
