// Painting a measurement onto its image's display bitmap: legs, point
// labels, handles of a selected measurement, then the result block.
// Everything is drawn with the pen, font and colours the host selected;
// the DC is left as it was found.
#include <cstring>

#include "family/result_blocks.h"
#include "family/vcl_canvas.h"
#include "measure/dist_info.h"
#include "measure/geometry.h"
#include "support/canvas.h"
#include "support/handles.h"

namespace zarvek {

namespace {

// A leg with its end pixel, which LineTo leaves out.
void Leg(HDC dc, IntPoint a, IntPoint b, COLORREF colour) {
  MoveToEx(dc, a.x, a.y, nullptr);
  LineTo(dc, b.x, b.y);
  SetPixel(dc, b.x, b.y, colour);
}

// Labels are always written on a transparent background, under a solid
// brush of the canvas's brush colour (the drawing's CanvasText).
class LabelWriter {
 public:
  explicit LabelWriter(const CanvasText& text)
      : dc_(text.Dc()), mode_(text.Dc()) {
    SetBkMode(dc_, TRANSPARENT);
  }
  void Write(char letter, char number, IntPoint at) {
    char text[2] = {letter, number};
    TextOutA(dc_, at.x, at.y, text, 2);
  }

 private:
  HDC dc_;
  BkModeGuard mode_;
};

// Consumes UpdateState: 2 recalculates and rebuilds the text, 1 only
// rebuilds it, any other non-zero value is just cleared. Self's own
// Calculate and BuildText run, inside the boundary Draw came through.
template <typename Self>
void BringUpToDate(Self* m) {
  if (m->UpdateState == kRecalculate) m->Calculate();
  if (m->UpdateState == kRebuildText || m->UpdateState == kRecalculate)
    m->BuildText();
  if (m->UpdateState != kUpToDate) m->UpdateState = kUpToDate;
}

const vcl::Object* BitmapOf(TAnaBase* m) {
  return m->OwnerImage ? m->OwnerImage->DisplayBitmap : nullptr;
}

// The frame both classes share: results and text brought up to date,
// the overlay (legs, labels, handles) while point 1 is set, then the
// result block on top. The text's measures and brush are taken once for
// the labels and the block.
template <typename Self, typename Overlay>
bool DrawMeasurement(Self* m, int32_t x1, Overlay&& overlay) {
  BringUpToDate(m);
  CanvasDc canvas(BitmapOf(m));
  HDC dc = canvas.get();
  if (!dc) return true;
  // The DC's state, its current position included, comes back with the
  // canvas's RestoreDC.
  const CanvasText text(dc);
  if (x1 != kAbsent) {
    ClearFreeAngle(m->OwnerImage);
    overlay(dc, BuildViewTransform(m->OwnerImage), text);
  }
  return DrawTextBlockWith(text, m);
}

}  // namespace

bool TDist2Info::Draw() {
  return DrawMeasurement(
      this, X1, [&](HDC dc, const ViewTransform& vt, const CanvasText& text) {
        IntPoint v1 = ImageToView(X1, Y1, vt);
        IntPoint v2 = ImageToView(X2, Y2, vt);
        Leg(dc, v1, v2, CanvasPenColor(dc));
        if (PlaceState == kPlaceFinished) {
          const SIZE s = text.WW();
          IntPoint q1, q2;
          PlaceEndLabels(s.cx, s.cy, {X1, Y1}, {X2, Y2}, vt, &q1, &q2);
          char l = LabelLetter(this);
          LabelWriter out(text);
          out.Write(l, '1', q1);
          out.Write(l, '2', q2);
        }
        if (Selected && !EditCopy) {
          DrawHandle(dc, v1.x, v1.y);
          DrawHandle(dc, v2.x, v2.y);
        }
      });
}

bool TDist3Info::Draw() {
  return DrawMeasurement(
      this, X1, [&](HDC dc, const ViewTransform& vt, const CanvasText& text) {
        bool hasP3 = X3 != kAbsent;
        IntPoint v1 = ImageToView(X1, Y1, vt);
        IntPoint v2 = ImageToView(X2, Y2, vt);
        IntPoint v3 = hasP3 ? ImageToView(X3, Y3, vt) : IntPoint{0, 0};
        COLORREF colour = CanvasPenColor(dc);
        Leg(dc, v1, v2, colour);
        if (hasP3) Leg(dc, v1, v3, colour);
        if (PlaceState == kPlaceFinished || PlaceState == kPlaceThirdPoint) {
          char l = LabelLetter(this);
          IntPoint q1, q2, unused;
          // One writer serves every label of the Draw.
          const SIZE s = text.WW();
          LabelWriter out(text);
          // The vertex label sits on the side of point 1 away from the
          // midpoint of points 2 and 3.
          IntPoint mid = {(X2 + X3) / 2, (Y2 + Y3) / 2};
          PlaceEndLabels(s.cx, s.cy, {X1, Y1}, mid, vt, &q1, &unused);
          out.Write(l, '1', q1);
          PlaceEndLabels(s.cx, s.cy, {X1, Y1}, {X2, Y2}, vt, &unused, &q2);
          out.Write(l, '2', q2);
          if (PlaceState == kPlaceFinished && hasP3) {
            IntPoint q3;
            PlaceEndLabels(s.cx, s.cy, {X1, Y1}, {X3, Y3}, vt, &unused, &q3);
            out.Write(l, '3', q3);
          }
        }
        if (Selected && !EditCopy) {
          DrawHandle(dc, v1.x, v1.y);
          DrawHandle(dc, v2.x, v2.y);
          if (hasP3) DrawHandle(dc, v3.x, v3.y);
        }
      });
}

}  // namespace zarvek
