// Hit testing and editing of the two measurement classes: which leg or
// handle lies under a view point, and how the points follow a drag or a
// typed coordinate. Both classes share the code below through a small
// table of their points; the slots only pick the table.
#include <cstdint>

#include "family/host_messages.h"
#include "measure/dist_info.h"
#include "measure/dist_proc.h"
#include "measure/geometry.h"
#include "support/boundary.h"
#include "support/fpu.h"
#include "support/rounding.h"

namespace zarvek {

namespace {

constexpr int32_t kLegTolerance = 3;  // view pixels, truncated distance

// The points of one measurement, point 1 first. Point 3 of a three-point
// measurement is absent while its X is -9999; an absent point is never
// hit, moved or clamped, so it cannot turn up at the image's edge.
struct PointTable {
  int32_t* x[3];
  int32_t* y[3];
  int count;

  bool Present(int i) const { return i < 2 || *x[i] != kAbsent; }
};

// Taken from the static class, not from the object's table: a slot may
// run on an object whose table another module derived from ours.
PointTable TableOf(TDist2Info& m) {
  return {{&m.X1, &m.X2, nullptr}, {&m.Y1, &m.Y2, nullptr}, 2};
}

PointTable TableOf(TDist3Info& m) {
  return {{&m.X1, &m.X2, &m.X3}, {&m.Y1, &m.Y2, &m.Y3}, 3};
}

// Slot 8 taken from the object's own table, so an object whose table
// another module has derived from ours keeps its own mapping.
int32_t CallPartAction(TDistInfo* m, int32_t part) {
  using Fn = int32_t(ZARVEK_STDCALL*)(TDistInfo*, int32_t);
  void** table = *reinterpret_cast<void***>(m);
  return reinterpret_cast<Fn>(table[VtableIndex(slot::PartAction)])(m, part);
}

int32_t PartActionOf(int32_t part, bool hasPoint3) {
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

int32_t HitTestPoints(TDistInfo* self, const PointTable& pts, int32_t mode,
                      int32_t X, int32_t Y, int16_t* cursor, int32_t* part) {
  if (cursor) *cursor = 0;
  ImageRecord* owner = self->OwnerImage;
  if (!owner) return 0;

  FpuScope fpu;
  // The transform is built before anything is decided, also for a handle
  // test on an unselected measurement: building it is what clears a free
  // angle in the owner's headers, and the host sees that on every test.
  ViewTransform vt = BuildViewTransform(owner);
  if (mode == 1 && self->Selected == 0) return 0;

  IntPoint v[3] = {};
  for (int i = 0; i < pts.count; ++i)
    if (pts.Present(i)) v[i] = ImageToView(*pts.x[i], *pts.y[i], vt);

  int32_t p = kPartNone;
  if (mode == 1) {
    for (int i = 0; i < pts.count; ++i) {
      if (pts.Present(i) && PointInHandle(X, Y, v[i].x, v[i].y)) {
        p = kPartPoint1 + i;
        break;
      }
    }
  } else {
    const IntPoint at = {X, Y};
    for (int i = 1; i < pts.count; ++i) {
      if (pts.Present(i) && DistanceToSegment(at, v[0], v[i]) < kLegTolerance) {
        p = kPartLeg;
        break;
      }
    }
  }

  int32_t action = CallPartAction(self, p);
  int16_t c = action == 1 ? static_cast<int16_t>(kCursorSizeAll)
              : action == 3 ? static_cast<int16_t>(kCursorSizeNESW)
                            : static_cast<int16_t>(0);
  if (cursor) *cursor = c;
  if (part) *part = p;
  return c != 0 ? 1 : 0;
}

// Operation 3: stores value in coordinate number coord (x of point 1,
// y of point 1, x of point 2, ...) and clamps every present point.
void SetCoordinate(const PointTable& pts, const ImageRecord* owner,
                   int32_t coord, int32_t value) {
  if (!owner) return;
  // Absence is decided before the store: a point that is not there has
  // no coordinate to set, and a stored -9999 on a present point is a
  // value like any other (it clamps to 0).
  bool present[3];
  for (int i = 0; i < pts.count; ++i) present[i] = pts.Present(i);
  if (coord >= 0 && coord < 2 * pts.count && present[coord / 2])
    *(coord % 2 == 0 ? pts.x[coord / 2] : pts.y[coord / 2]) = value;
  int32_t maxX = 0, maxY = 0;
  ImageLimits(owner, &maxX, &maxY);
  for (int i = 0; i < pts.count; ++i) {
    if (!present[i]) continue;
    *pts.x[i] = ClampCoord(*pts.x[i], maxX);
    *pts.y[i] = ClampCoord(*pts.y[i], maxY);
  }
}

// Operation 1: the points of part, taken from the copy made at the start
// of the drag and moved by (dx, dy), clamped into the owner image.
void MovePoints(const PointTable& obj, const PointTable& from,
                const ImageRecord* owner, int32_t part, int64_t dx,
                int64_t dy) {
  int32_t maxX = 0, maxY = 0;
  if (!ImageLimits(owner, &maxX, &maxY)) return;
  if (part == kPartLeg) {
    // Rigid move: the offset shrinks until every point stays inside.
    for (int i = 0; i < from.count; ++i) {
      if (!from.Present(i)) continue;
      const int64_t px = *from.x[i], py = *from.y[i];
      if (px + dx < 0)
        dx = -px;
      else if (px + dx > maxX)
        dx = maxX - px;
      if (py + dy < 0)
        dy = -py;
      else if (py + dy > maxY)
        dy = maxY - py;
    }
    for (int i = 0; i < from.count; ++i) {
      if (!from.Present(i)) continue;
      *obj.x[i] = SaturateToInt(*from.x[i] + dx);
      *obj.y[i] = SaturateToInt(*from.y[i] + dy);
    }
    return;
  }
  const int i = part - kPartPoint1;
  if (i < 0 || i >= from.count || !from.Present(i)) return;
  *obj.x[i] = ClampCoord(*from.x[i] + dx, maxX);
  *obj.y[i] = ClampCoord(*from.y[i] + dy, maxY);
}

// The copy for operation 0: same class, the controller's identifiers
// (any will do without a controller: nothing reads them), this
// measurement's points and state.
template <typename T>
T* MakeEditCopy(T* self) {
  int32_t kindId = 0, subId = 0;
  if (DistProc) {
    kindId = DistProc->State().KindId;
    subId = DistProc->State().SubId;
  }
  T* copy = new T(kindId, subId);
  copy->Assign(self);
  return copy;
}

// The drag copy as a measurement of self's own class, or null.
TDist2Info* EditCopyOf(TDist2Info* self) { return AsDist2(self->EditCopy); }
TDist3Info* EditCopyOf(TDist3Info* self) { return AsDist3(self->EditCopy); }

// Slot 13 of either class.
template <typename T>
void EditPoints(T* self, int32_t op, int32_t part, int32_t x, int32_t downX,
                int32_t y, int32_t downY) {
  switch (op) {
    case kEditBegin:
      self->ReleaseEditCopy();
      self->EditCopy = MakeEditCopy(self);
      return;
    case kEditEnd:
      self->ReleaseEditCopy();
      return;
    case kEditSetCoord:
      SetCoordinate(TableOf(*self), self->OwnerImage, part, x);
      return;
    default: {
      // A move without a drag begun has nothing to count from.
      T* from = EditCopyOf(self);
      if (!from) return;
      MovePoints(TableOf(*self), TableOf(*from), self->OwnerImage, part,
                 int64_t{x} - downX, int64_t{y} - downY);
      return;
    }
  }
}

}  // namespace

// --- TDist2Info ---

int32_t ZARVEK_STDCALL TDist2Info::PartAction(int32_t part) {
  return PartActionOf(part, false);
}

int32_t ZARVEK_STDCALL TDist2Info::HitTest(int32_t mode, int32_t x, int32_t y,
                                           int16_t* cursor, int32_t* part) {
  return Guarded<int32_t>(0, [&] {
    return HitTestPoints(this, TableOf(*this), mode, x, y, cursor, part);
  });
}

void ZARVEK_STDCALL TDist2Info::Edit(int32_t op, int32_t part, int32_t x,
                                     int32_t downX, int32_t y, int32_t downY) {
  GuardedVoid([&] { EditPoints(this, op, part, x, downX, y, downY); });
}

// --- TDist3Info ---

int32_t ZARVEK_STDCALL TDist3Info::PartAction(int32_t part) {
  return PartActionOf(part, true);
}

int32_t ZARVEK_STDCALL TDist3Info::HitTest(int32_t mode, int32_t x, int32_t y,
                                           int16_t* cursor, int32_t* part) {
  return Guarded<int32_t>(0, [&] {
    return HitTestPoints(this, TableOf(*this), mode, x, y, cursor, part);
  });
}

void ZARVEK_STDCALL TDist3Info::Edit(int32_t op, int32_t part, int32_t x,
                                     int32_t downX, int32_t y, int32_t downY) {
  GuardedVoid([&] { EditPoints(this, op, part, x, downX, y, downY); });
}

}  // namespace zarvek
