// Placing new measurements with the mouse while a tool is active.
#include "family/result_blocks.h"
#include "measure/controller.h"
#include "measure/geometry.h"

namespace zarvek {

// The placement's object is gone from its list (the host deleted it, or
// the list changed under the indices): end the placement without
// touching whatever the entry holds now.
void TDistProc::EndLostPlacement() {
  state_.CurImage = -1;
  state_.CurObject = -1;
  state_.CurPlaced = nullptr;
  UnlockHost();
  RefreshView();
}

// The first leg of a two-point measurement ends only with its release.
// When that never came (the button went up outside every panel, or over
// an image no tool works on), the next press ends the placement as it
// stands: finished where the last move put it, its image redrawn, the
// host's controls back. The tool stays. Moves cannot tell: the shift
// state they carry is read for the Shift key alone.
void TDistProc::EndUnreleasedPlacement() {
  if (state_.CurImage < 0 || state_.DrawMode != kModeDist2) return;
  TDistInfo* m = CurrentPlacement();
  if (!m) {
    EndLostPlacement();
    return;
  }
  if (!AsDist2(m) || m->PlaceState != kPlaceFirstLeg) return;
  const int32_t image = state_.CurImage;
  m->PlaceState = kPlaceFinished;
  state_.CurImage = -1;
  state_.CurObject = -1;
  state_.CurPlaced = nullptr;
  RedrawImage(image);
  UnlockHost();
  RefreshView();
}

bool TDistProc::DrawDown(int32_t image, int32_t x, int32_t y, uint8_t) {
  // A press while a two-point measurement is drawn: its release was lost.
  EndUnreleasedPlacement();
  ImageRecord* rec = Image(image);
  if (!IsEligibleImage(rec) || !ObjectsOf(rec).List()) return true;
  ClearFreeAngle(rec);
  IntPoint p = ViewToImage(x, y, BuildViewTransform(rec));
  state_.DownX = p.x;
  state_.DownY = p.y;

  TDistInfo* created = nullptr;
  if (state_.DrawMode == kModeDist2) {
    auto* m = new TDist2Info(state_.KindId, state_.SubId);
    m->OwnerImage = rec;
    m->SetPoints(p.x, p.y, p.x, p.y);
    created = m;
  } else if (state_.DrawMode == kModeDist3) {
    if (state_.CurImage >= 0) {
      // A three-point measurement is on its way: a press on another
      // image does nothing at all, one on its own image changes nothing.
      if (state_.CurImage != image) return true;
    } else {
      auto* m = new TDist3Info(state_.KindId, state_.SubId);
      m->OwnerImage = rec;
      m->SetPoints(p.x, p.y, p.x, p.y, kAbsent, kAbsent);
      created = m;
    }
  }
  if (created) {
    state_.HostLocked = true;
    SetHostControlsEnabled(false);
    created->PlaceState = kPlaceFirstLeg;
    state_.CurObject = AddToImage(created, true);
    state_.CurImage = image;
    state_.CurPlaced = created;
    created->UpdateState = kRecalculate;
  }
  RedrawImage(image);
  RefreshView();
  return true;
}

bool TDistProc::DrawMove(int32_t image, int32_t x, int32_t y,
                         const ViewTransform& vt) {
  if (state_.CurImage < 0 || state_.CurObject < 0 || image != state_.CurImage)
    return true;
  ImageRecord* rec = Image(image);
  if (!IsEligibleImage(rec)) return true;
  TDistInfo* m = CurrentPlacement();
  if (!m) {
    EndLostPlacement();
    return true;
  }
  IntPoint p = ViewToImage(x, y, vt);
  if (TDist2Info* d2 = AsDist2(m)) {
    d2->SetPoints(d2->X1, d2->Y1, p.x, p.y);
  } else if (TDist3Info* d3 = AsDist3(m)) {
    if (d3->X3 == kAbsent)
      d3->SetPoints(d3->X1, d3->Y1, p.x, p.y, kAbsent, kAbsent);
    else
      d3->SetPoints(d3->X1, d3->Y1, d3->X2, d3->Y2, p.x, p.y);
  }
  m->UpdateState = kRecalculate;
  RedrawImage(image);
  RefreshView();
  return true;
}

bool TDistProc::DrawUp(int32_t image, int32_t, int32_t, uint8_t) {
  if (state_.CurImage < 0 || !IsEligibleImage(Image(image))) return true;
  TDistInfo* m = CurrentPlacement();
  if (!m) {
    EndLostPlacement();
    return true;
  }
  if (TDist3Info* d3 = AsDist3(m)) {
    if (d3->X3 == kAbsent) {
      // End of the first leg: point 3 starts where point 2 is, wherever
      // the release happened.
      d3->X3 = d3->X2;
      d3->Y3 = d3->Y2;
      d3->PlaceState = kPlaceThirdPoint;
      // Point 3 is new: the next Draw computes its leg and the angle even
      // when no move comes before the completing press.
      d3->UpdateState = kRecalculate;
      RefreshView();
      return true;
    }
    if (image != state_.CurImage) return true;
  }

  m->PlaceState = kPlaceFinished;
  ForEachMeasurement([](int32_t, int32_t, TDistInfo* other) {
    other->Selected = 0;
    return true;
  });
  m->Selected = 1;
  RedrawImage(-1);
  state_.CurImage = -1;
  state_.CurObject = -1;
  state_.CurPlaced = nullptr;
  RefreshView();
  UnlockHost();
  if (view_) {
    view_->SetDist2Down(false);
    view_->SetDist3Down(false);
  }
  SetDrawMode(kModeNone);
  return true;
}

}  // namespace zarvek
