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
#include "ui/dist_form.h"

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
  HostList* objects = image->Objects;
  for (int32_t mode = 1; mode >= 0; --mode) {
    for (int32_t j = objects->Count - 1; j >= 0; --j) {
      TDistInfo* m = AsDistInfo(objects->At(j));
      if (!m) continue;
      int16_t cursor = 0;
      int32_t part = kPartNone;
      if (m->HitTest(mode, X, Y, &cursor, &part)) {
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

void UpdateToolWindow() {
  if (DistForm) DistForm->UpdateView();
}

// The dragged measurement, when its entry still holds it.
TDistInfo* DraggedObject(const TDistProc& proc) {
  return proc.MeasurementAt(proc.DragImage, proc.DragObject, proc.DragTarget);
}

// Ends whatever drag there is: one under way releases its copies, and the
// images, the mouse cursor and the tool window are shown as they are now.
void EndDrag(TDistProc& proc) {
  if (proc.Dragging == 2) {
    proc.AbandonDrag();
    proc.RedrawImage(-1);
    proc.SendCursor(kCursorDefault);
    UpdateToolWindow();
  }
  proc.Dragging = 0;
  proc.DragTarget = nullptr;
}

}  // namespace

bool TDistProc::EditDown(int32_t image, int32_t x, int32_t y,
                         uint8_t shift) {
  if (image < 0 || image >= ImageCount()) return true;
  // A press while a drag is still under way means its release was lost:
  // that drag ends first, as a release would have ended it. An armed
  // drag is dropped; the press arms again if it hits.
  EndDrag(*this);

  ImageRecord* rec = Image(image);
  IntPoint p = ViewToImage(x, y, BuildViewTransform(rec));
  DownX = p.x;
  DownY = p.y;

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
    for (int32_t i = 0; i < ImageCount(); ++i) {
      HostList* objects = Image(i)->Objects;
      for (int32_t j = 0; j < objects->Count; ++j) {
        TDistInfo* m = AsDistInfo(objects->At(j));
        if (m && m->Selected != 0) {
          m->Selected = 0;
          changed = true;
        }
      }
    }
    if (hit.object) {
      hit.object->Selected = 1;
      arm = true;
      changed = true;
    }
  } else {
    arm = true;
  }

  if (arm) {
    Dragging = 1;
    DragPart = hit.part;
    DragImage = image;
    DragObject = hit.index;
    DragTarget = hit.object;
  }
  if (changed) {
    RedrawImage(-1);
    UpdateToolWindow();
  }
  return true;
}

bool TDistProc::EditMove(int32_t image, int32_t x, int32_t y,
                         uint8_t shift) {
  if (image < 0 || image >= ImageCount()) return true;
  ImageRecord* rec = Image(image);

  if (Dragging != 0) {
    TDistInfo* target = DraggedObject(*this);
    if (!target) {
      // The measurement went away mid-drag: end the drag and let this
      // move show the hover cursor again.
      const bool underWay = Dragging == 2;
      AbandonDrag();
      if (underWay) {
        RedrawImage(-1);
        UpdateToolWindow();
      }
    } else {
      IntPoint p = ViewToImage(x, y, BuildViewTransform(rec));
      const bool begin = Dragging == 1;
      if (begin) {
        if (p.x == DownX && p.y == DownY) return true;
        // Hidden for this moment only: the cursor comes back as soon as
        // it is over a window that sets its own, and the host shows it
        // again on cursor number 0 at the end of the drag.
        SendCursor(kCursorNone);
        SetCursor(nullptr);
      }
      if (begin) target->Edit(kEditBegin, DragPart, p.x, DownX, p.y, DownY);
      target->Edit(kEditMove, DragPart, p.x, DownX, p.y, DownY);
      target->UpdateState = 2;
      if (DragPart != kPartLeg) {
        RedrawImage(DragImage);
      } else {
        // Every other selected measurement follows by the same offset in
        // its own image. The dragged one's image is redrawn even when the
        // host has cleared its selection meanwhile: it has moved all the
        // same.
        for (int32_t i = 0; i < ImageCount(); ++i) {
          HostList* objects = Image(i)->Objects;
          bool redraw = i == DragImage;
          for (int32_t j = 0; j < objects->Count; ++j) {
            TDistInfo* m = AsDistInfo(objects->At(j));
            if (!m || m->Selected == 0) continue;
            redraw = true;
            if (m == target) continue;
            if (begin) m->Edit(kEditBegin, DragPart, p.x, DownX, p.y, DownY);
            m->Edit(kEditMove, DragPart, p.x, DownX, p.y, DownY);
            m->UpdateState = 2;
          }
          if (redraw) RedrawImage(i);
        }
      }
      Dragging = 2;
      UpdateToolWindow();
      return true;
    }
  }

  Hit hit = HitSearch(rec, x, y);
  SendCursor(hit.object ? static_cast<int32_t>(hit.cursor) : kCursorDefault);
  return true;
}

bool TDistProc::EditUp(int32_t image, int32_t x, int32_t y, uint8_t shift) {
  if (Dragging == 2) {
    if (TDistInfo* target = DraggedObject(*this)) {
      IntPoint p = {DownX, DownY};
      if (image >= 0 && image < ImageCount())
        p = ViewToImage(x, y, BuildViewTransform(Image(image)));
      target->Edit(kEditEnd, DragPart, p.x, DownX, p.y, DownY);
      if (DragPart == kPartLeg) {
        for (int32_t i = 0; i < ImageCount(); ++i) {
          HostList* objects = Image(i)->Objects;
          for (int32_t j = 0; j < objects->Count; ++j) {
            TDistInfo* m = AsDistInfo(objects->At(j));
            if (m && m != target && m->Selected != 0)
              m->Edit(kEditEnd, DragPart, p.x, DownX, p.y, DownY);
          }
        }
      }
    }
  }
  // Releases whatever copy is left and shows the mouse cursor again.
  EndDrag(*this);
  return true;
}

void TDistProc::AbandonDrag() {
  // Copies exist only during a drag; ending one releases them all, of
  // whatever measurement holds one.
  for (int32_t i = 0; i < ImageCount(); ++i) {
    HostList* objects = Image(i)->Objects;
    for (int32_t j = 0; j < objects->Count; ++j) {
      TDistInfo* m = AsDistInfo(objects->At(j));
      if (m && m->EditCopy) m->Edit(kEditEnd, kPartNone, 0, 0, 0, 0);
    }
  }
  Dragging = 0;
  DragTarget = nullptr;
}

}  // namespace zarvek
