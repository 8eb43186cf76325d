// Hit testing and editing of the two measurement classes: which leg or
// handle lies under a view point, and how the points follow a drag or a
// typed coordinate. Both classes share the code below through the
// indexed view of their points; the slots are written once for both.
#include <cstdint>

#include "family/host_messages.h"
#include "measure/dist_info.h"
#include "measure/controller.h"
#include "measure/geometry.h"
#include "support/rounding.h"

namespace zarvek {

namespace {

constexpr int32_t kLegTolerance = 3;  // view pixels, truncated distance

// An absent point (point 3 not placed yet) is never hit, moved or
// clamped, so it cannot turn up at the image's edge.

// Slot 8 taken from the object's own table, so an object whose table
// another module has derived from ours keeps its own mapping.
int32_t CallPartAction(TDistInfo* m, int32_t part) {
  return call::PartAction(m, part);
}

}  // namespace

int32_t PartActionFor(int32_t part, bool hasPoint3) {
  switch (part) {
    case kPartLeg:
      return 1;
    case kPartPoint1:
    case kPartPoint2:
      return 3;
    case kPartPoint3:
      return hasPoint3 ? 3 : 0;
    default:
      return 0;
  }
}

int32_t HitTestMeasurement(TDistInfo* self, const PointView& pts, int32_t mode,
                           int32_t X, int32_t Y, int16_t* cursor,
                           int32_t* part) {
  if (cursor) *cursor = 0;
  ImageRecord* owner = self->OwnerImage;
  if (!owner) return 0;

  // The free angle is cleared before anything is decided, also for a
  // handle test on an unselected measurement: the host sees its owner's
  // headers cleared on every test.
  ClearFreeAngle(owner);
  const ViewTransform vt = BuildViewTransform(owner);
  if (mode == 1 && self->Selected == 0) return 0;

  IntPoint v[3] = {};
  for (int i = 0; i < pts.Count(); ++i)
    if (pts.Present(i)) v[i] = ImageToView(pts.X(i), pts.Y(i), vt);

  int32_t p = kPartNone;
  if (mode == 1) {
    for (int i = 0; i < pts.Count(); ++i) {
      if (pts.Present(i) && PointInHandle(X, Y, v[i].x, v[i].y)) {
        p = kPartPoint1 + i;
        break;
      }
    }
  } else {
    const IntPoint at = {X, Y};
    for (int i = 1; i < pts.Count(); ++i) {
      if (pts.Present(i) && DistanceToSegment(at, v[0], v[i]) < kLegTolerance) {
        p = kPartLeg;
        break;
      }
    }
  }

  int32_t action = CallPartAction(self, p);
  int16_t c = action == 1   ? static_cast<int16_t>(kCursorSizeAll)
              : action == 3 ? static_cast<int16_t>(kCursorSizeNESW)
                            : static_cast<int16_t>(0);
  if (cursor) *cursor = c;
  if (part) *part = p;
  return c != 0 ? 1 : 0;
}

// Operation 3: stores value in coordinate number coord (x of point 1,
// y of point 1, x of point 2, ...) and clamps every present point.
void SetMeasurementCoordinate(const PointView& pts, const ImageRecord* owner,
                              int32_t coord, int32_t value) {
  if (!owner) return;
  // Absence is decided before the store: a point that is not there has
  // no coordinate to set, and a stored -9999 on a present point is a
  // value like any other (it clamps to 0).
  bool present[3];
  for (int i = 0; i < pts.Count(); ++i) present[i] = pts.Present(i);
  if (coord >= 0 && coord < 2 * pts.Count() && present[coord / 2])
    pts.Coord(coord) = value;
  int32_t maxX = 0, maxY = 0;
  ImageLimits(owner, &maxX, &maxY);
  for (int i = 0; i < pts.Count(); ++i) {
    if (!present[i]) continue;
    pts.X(i) = ClampCoord(pts.X(i), maxX);
    pts.Y(i) = ClampCoord(pts.Y(i), maxY);
  }
}

// Operation 1: the points of part, taken from the copy made at the start
// of the drag and moved by (dx, dy), clamped into the owner image.
void MoveMeasurementPoints(const PointView& obj, const PointView& from,
                           const ImageRecord* owner, int32_t part, int64_t dx,
                           int64_t dy) {
  int32_t maxX = 0, maxY = 0;
  if (!ImageLimits(owner, &maxX, &maxY)) return;
  if (part == kPartLeg) {
    // Rigid move: the offset shrinks until every point stays inside.
    for (int i = 0; i < from.Count(); ++i) {
      if (!from.Present(i)) continue;
      const int64_t px = from.X(i), py = from.Y(i);
      if (px + dx < 0)
        dx = -px;
      else if (px + dx > maxX)
        dx = maxX - px;
      if (py + dy < 0)
        dy = -py;
      else if (py + dy > maxY)
        dy = maxY - py;
    }
    for (int i = 0; i < from.Count(); ++i) {
      if (!from.Present(i)) continue;
      obj.X(i) = SaturateToInt(from.X(i) + dx);
      obj.Y(i) = SaturateToInt(from.Y(i) + dy);
    }
    return;
  }
  const int i = part - kPartPoint1;
  if (i < 0 || i >= from.Count() || !from.Present(i)) return;
  obj.X(i) = ClampCoord(from.X(i) + dx, maxX);
  obj.Y(i) = ClampCoord(from.Y(i) + dy, maxY);
}

}  // namespace zarvek
