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
#include "measure/controller.h"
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
  return MeasurementAt(state_.DragImage, state_.DragObject, state_.DragTarget);
}

// Ends whatever drag there is: one under way releases its copies, and the
// images, the mouse cursor and the tool window are shown as they are now.
void TDistProc::EndDrag() {
  if (state_.Dragging == 2) {
    AbandonDrag();
    RedrawImage(-1);
    SendCursor(kCursorDefault);
    RefreshView();
  }
  state_.Dragging = 0;
  state_.DragTarget = nullptr;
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
  state_.DownX = p.x;
  state_.DownY = p.y;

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
    state_.Dragging = 1;
    state_.DragPart = hit.part;
    state_.DragImage = image;
    state_.DragObject = hit.index;
    state_.DragTarget = hit.object;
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

  if (state_.Dragging != 0) {
    TDistInfo* target = DraggedObject();
    if (!target) {
      // The measurement went away mid-drag: end the drag and let this
      // move show the hover cursor again.
      const bool underWay = state_.Dragging == 2;
      AbandonDrag();
      if (underWay) {
        RedrawImage(-1);
        RefreshView();
      }
    } else {
      IntPoint p = ViewToImage(x, y, vt);
      const bool begin = state_.Dragging == 1;
      if (begin) {
        if (p.x == state_.DownX && p.y == state_.DownY) return true;
        // Hidden for this moment only: the cursor comes back as soon as
        // it is over a window that sets its own, and the host shows it
        // again on cursor number 0 at the end of the drag.
        SendCursor(kCursorNone);
        SetCursor(nullptr);
      }
      // The first movement begins the drag; every one moves the points by
      // the offset from the press.
      const auto follow = [&](TDistInfo* m) {
        if (begin)
          call::Edit(m, kEditBegin, state_.DragPart, p.x, state_.DownX, p.y,
                     state_.DownY);
        call::Edit(m, kEditMove, state_.DragPart, p.x, state_.DownX, p.y,
                   state_.DownY);
        m->UpdateState = kRecalculate;
      };
      follow(target);
      if (state_.DragPart != kPartLeg) {
        RedrawImage(state_.DragImage);
      } else {
        // Every other selected measurement follows by the same offset in
        // its own image. The dragged one's image is redrawn even when the
        // host has cleared its selection meanwhile: it has moved all the
        // same.
        for (int32_t i = 0; i < ImageCount(); ++i) {
          bool redraw = i == state_.DragImage;
          ForEachMeasurementIn(i, [&](int32_t, TDistInfo* m) {
            if (m->Selected == 0) return true;
            redraw = true;
            if (m != target) follow(m);
            return true;
          });
          if (redraw) RedrawImage(i);
        }
      }
      state_.Dragging = 2;
      RefreshView();
      return true;
    }
  }

  Hit hit = HitSearch(rec, x, y);
  SendCursor(hit.object ? static_cast<int32_t>(hit.cursor) : kCursorDefault);
  return true;
}

bool TDistProc::EditUp(int32_t image, int32_t x, int32_t y, uint8_t shift) {
  if (state_.Dragging == 2) {
    if (TDistInfo* target = DraggedObject()) {
      IntPoint p = {state_.DownX, state_.DownY};
      if (image >= 0 && image < ImageCount()) {
        ClearFreeAngle(Image(image));
        p = ViewToImage(x, y, BuildViewTransform(Image(image)));
      }
      call::Edit(target, kEditEnd, state_.DragPart, p.x, state_.DownX, p.y,
                 state_.DownY);
      if (state_.DragPart == kPartLeg) {
        ForEachMeasurement([&](int32_t, int32_t, TDistInfo* m) {
          if (m != target && m->Selected != 0)
            call::Edit(m, kEditEnd, state_.DragPart, p.x, state_.DownX, p.y,
                       state_.DownY);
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
  state_.Dragging = 0;
  state_.DragTarget = nullptr;
}

}  // namespace zarvek
