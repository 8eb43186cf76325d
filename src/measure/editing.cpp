// Selecting and moving measurements with no tool active: a press selects
// (Shift toggles) and arms a drag, moving drags one point or every
// selected measurement, the release ends the drag. Without a drag the
// host is told which cursor a drag would show.
//
// DragImage and DragObject index lists the host also changes, so the
// dragged object is remembered as DragTarget and checked before every
// use; a drag whose measurement has gone ends there.
#include <windows.h>

#include "family/host_messages.h"
#include "measure/dist_info.h"
#include "measure/dist_proc.h"
#include "measure/geometry.h"

namespace zarvek {

namespace {

constexpr uint8_t kShiftBit = 0x01;

struct Hit {
  TDistInfo* object = nullptr;
  int32_t index = -1;
  int32_t part = kPartNone;
  int16_t cursor = 0;
};

// Topmost first: handles of selected measurements, then legs.
Hit HitSearch(ImageRecord* image, int32_t X, int32_t Y) {
  Hit hit;
  const ImageObjects objects = ObjectsOf(image);
  for (int32_t mode = 1; mode >= 0; --mode) {
    for (int32_t j = objects.Count() - 1; j >= 0; --j) {
      TDistInfo* m = AsDistInfo(objects.At(j));
      if (!m) continue;
      int16_t cursor = 0;
      int32_t part = kPartNone;
      if (call::HitTest(m, mode, X, Y, &cursor, &part)) {
        hit.object = m;
        hit.index = j;
        hit.part = part;
        hit.cursor = cursor;
        return hit;
      }
    }
  }
  return hit;
}

}  // namespace

// The dragged measurement, when its entry still holds it.
TDistInfo* TDistProc::DraggedObject() const {
  return MeasurementAt(s_.DragImage, s_.DragObject, s_.DragTarget);
}

// Ends whatever drag there is: one under way releases its copies, and the
// images, the mouse cursor and the tool window are shown as they are now.
void TDistProc::EndDrag() {
  if (s_.Dragging == 2) {
    AbandonDrag();
    RedrawImage(-1);
    SendCursor(kCursorDefault);
    RefreshView();
  }
  s_.Dragging = 0;
  s_.DragTarget = nullptr;
}

bool TDistProc::EditDown(int32_t image, int32_t x, int32_t y, uint8_t shift) {
  if (image < 0 || image >= ImageCount()) return true;
  // A press while a drag is still under way means its release was lost:
  // that drag ends first, as a release would have ended it. An armed
  // drag is dropped; the press arms again if it hits.
  EndDrag();

  ImageRecord* rec = Image(image);
  ClearFreeAngle(rec);
  IntPoint p = ViewToImage(x, y, BuildViewTransform(rec));
  s_.DownX = p.x;
  s_.DownY = p.y;

  Hit hit = HitSearch(rec, x, y);
  bool arm = false;
  bool changed = false;
  if (shift & kShiftBit) {
    if (hit.object && hit.object->Selected == 0) {
      hit.object->Selected = 1;
      arm = true;
      changed = true;
    } else if (hit.object) {
      hit.object->Selected = 0;
      changed = true;
    }
  } else if (!hit.object || hit.object->Selected == 0) {
    ForEachMeasurement([&](int32_t, int32_t, TDistInfo* m) {
      if (m->Selected != 0) {
        m->Selected = 0;
        changed = true;
      }
      return true;
    });
    if (hit.object) {
      hit.object->Selected = 1;
      arm = true;
      changed = true;
    }
  } else {
    arm = true;
  }

  if (arm) {
    s_.Dragging = 1;
    s_.DragPart = hit.part;
    s_.DragImage = image;
    s_.DragObject = hit.index;
    s_.DragTarget = hit.object;
  }
  if (changed) {
    RedrawImage(-1);
    RefreshView();
  }
  return true;
}

bool TDistProc::EditMove(int32_t image, int32_t x, int32_t y, uint8_t shift,
                         const ViewTransform& vt) {
  if (image < 0 || image >= ImageCount()) return true;
  ImageRecord* rec = Image(image);

  if (s_.Dragging != 0) {
    TDistInfo* target = DraggedObject();
    if (!target) {
      // The measurement went away mid-drag: end the drag and let this
      // move show the hover cursor again.
      const bool underWay = s_.Dragging == 2;
      AbandonDrag();
      if (underWay) {
        RedrawImage(-1);
        RefreshView();
      }
    } else {
      IntPoint p = ViewToImage(x, y, vt);
      const bool begin = s_.Dragging == 1;
      if (begin) {
        if (p.x == s_.DownX && p.y == s_.DownY) return true;
        // Hidden for this moment only: the cursor comes back as soon as
        // it is over a window that sets its own, and the host shows it
        // again on cursor number 0 at the end of the drag.
        SendCursor(kCursorNone);
        SetCursor(nullptr);
      }
      if (begin)
        call::Edit(target, kEditBegin, s_.DragPart, p.x, s_.DownX, p.y,
                   s_.DownY);
      call::Edit(target, kEditMove, s_.DragPart, p.x, s_.DownX, p.y, s_.DownY);
      target->UpdateState = kRecalculate;
      if (s_.DragPart != kPartLeg) {
        RedrawImage(s_.DragImage);
      } else {
        // Every other selected measurement follows by the same offset in
        // its own image. The dragged one's image is redrawn even when the
        // host has cleared its selection meanwhile: it has moved all the
        // same.
        for (int32_t i = 0; i < ImageCount(); ++i) {
          bool redraw = i == s_.DragImage;
          ForEachMeasurementIn(i, [&](int32_t, TDistInfo* m) {
            if (m->Selected == 0) return true;
            redraw = true;
            if (m == target) return true;
            if (begin)
              call::Edit(m, kEditBegin, s_.DragPart, p.x, s_.DownX, p.y,
                         s_.DownY);
            call::Edit(m, kEditMove, s_.DragPart, p.x, s_.DownX, p.y, s_.DownY);
            m->UpdateState = kRecalculate;
            return true;
          });
          if (redraw) RedrawImage(i);
        }
      }
      s_.Dragging = 2;
      RefreshView();
      return true;
    }
  }

  Hit hit = HitSearch(rec, x, y);
  SendCursor(hit.object ? static_cast<int32_t>(hit.cursor) : kCursorDefault);
  return true;
}

bool TDistProc::EditUp(int32_t image, int32_t x, int32_t y, uint8_t shift) {
  if (s_.Dragging == 2) {
    if (TDistInfo* target = DraggedObject()) {
      IntPoint p = {s_.DownX, s_.DownY};
      if (image >= 0 && image < ImageCount()) {
        ClearFreeAngle(Image(image));
        p = ViewToImage(x, y, BuildViewTransform(Image(image)));
      }
      call::Edit(target, kEditEnd, s_.DragPart, p.x, s_.DownX, p.y, s_.DownY);
      if (s_.DragPart == kPartLeg) {
        ForEachMeasurement([&](int32_t, int32_t, TDistInfo* m) {
          if (m != target && m->Selected != 0)
            call::Edit(m, kEditEnd, s_.DragPart, p.x, s_.DownX, p.y, s_.DownY);
          return true;
        });
      }
    }
  }
  // Releases whatever copy is left and shows the mouse cursor again.
  EndDrag();
  return true;
}

void TDistProc::AbandonDrag() {
  // Copies exist only during a drag; ending one releases them all, of
  // whatever measurement holds one.
  ForEachMeasurement([](int32_t, int32_t, TDistInfo* m) {
    if (m->EditCopy) call::Edit(m, kEditEnd, kPartNone, 0, 0, 0, 0);
    return true;
  });
  s_.Dragging = 0;
  s_.DragTarget = nullptr;
}

}  // namespace zarvek
