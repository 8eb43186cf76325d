// Placing new measurements with the mouse while a tool is active.
#include "family/combi.h"
#include "measure/dist_proc.h"
#include "measure/geometry.h"
#include "ui/dist_form.h"

namespace zarvek {

namespace {

void RefreshToolWindow() {
  if (DistForm) DistForm->UpdateView();
}

}  // namespace

// The placement's object is gone from its list (the host deleted it, or
// the list changed under the indices): end the placement without
// touching whatever the entry holds now.
static void EndLostPlacement(TDistProc& proc) {
  proc.CurImage = -1;
  proc.CurObject = -1;
  proc.CurPlaced = nullptr;
  if (proc.HostLocked) {
    proc.SetHostControlsEnabled(true);
    proc.HostLocked = 0;
  }
  RefreshToolWindow();
}

bool TDistProc::DrawDown(int32_t image, int32_t x, int32_t y, uint8_t) {
  ImageRecord* rec = Image(image);
  if (!IsEligibleImage(rec) || !rec->Objects) return true;
  IntPoint p = ViewToImage(x, y, BuildViewTransform(rec));
  DownX = p.x;
  DownY = p.y;

  TDistInfo* created = nullptr;
  if (DrawMode == kModeDist2) {
    auto* m = new TDist2Info(KindId, SubId);
    m->OwnerImage = rec;
    m->SetPoints(p.x, p.y, p.x, p.y);
    created = m;
  } else if (DrawMode == kModeDist3) {
    if (CurImage >= 0) {
      // A three-point measurement is on its way: a press on another
      // image does nothing at all, one on its own image changes nothing.
      if (CurImage != image) return true;
    } else {
      auto* m = new TDist3Info(KindId, SubId);
      m->OwnerImage = rec;
      m->SetPoints(p.x, p.y, p.x, p.y, kAbsent, kAbsent);
      created = m;
    }
  }
  if (created) {
    HostLocked = 1;
    SetHostControlsEnabled(false);
    created->PlaceState = kPlaceFirstLeg;
    CurObject = AddToImage(created, true);
    CurImage = image;
    CurPlaced = created;
    created->UpdateState = 2;
  }
  RedrawImage(image);
  RefreshToolWindow();
  return true;
}

bool TDistProc::DrawMove(int32_t image, int32_t x, int32_t y) {
  if (CurImage < 0 || CurObject < 0 || image != CurImage) return true;
  ImageRecord* rec = Image(image);
  if (!IsEligibleImage(rec)) return true;
  TDistInfo* m = CurrentPlacement();
  if (!m) {
    EndLostPlacement(*this);
    return true;
  }
  IntPoint p = ViewToImage(x, y, BuildViewTransform(rec));
  if (TDist2Info* d2 = AsDist2(m)) {
    d2->SetPoints(d2->X1, d2->Y1, p.x, p.y);
  } else if (TDist3Info* d3 = AsDist3(m)) {
    if (d3->X3 == kAbsent)
      d3->SetPoints(d3->X1, d3->Y1, p.x, p.y, kAbsent, kAbsent);
    else
      d3->SetPoints(d3->X1, d3->Y1, d3->X2, d3->Y2, p.x, p.y);
  }
  m->UpdateState = 2;
  RedrawImage(image);
  RefreshToolWindow();
  return true;
}

bool TDistProc::DrawUp(int32_t image, int32_t, int32_t, uint8_t) {
  if (CurImage < 0 || !IsEligibleImage(Image(image))) return true;
  TDistInfo* m = CurrentPlacement();
  if (!m) {
    EndLostPlacement(*this);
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
      d3->UpdateState = 2;
      RefreshToolWindow();
      return true;
    }
    if (image != CurImage) return true;
  }

  m->PlaceState = kPlaceFinished;
  for (int32_t i = 0; i < ImageCount(); ++i) {
    HostList* objects = Image(i)->Objects;
    for (int32_t j = 0; j < objects->Count; ++j)
      if (TDistInfo* other = AsDistInfo(objects->At(j))) other->Selected = 0;
  }
  m->Selected = 1;
  RedrawImage(-1);
  CurImage = -1;
  CurObject = -1;
  CurPlaced = nullptr;
  RefreshToolWindow();
  if (HostLocked) {
    SetHostControlsEnabled(true);
    HostLocked = 0;
  }
  if (DistForm) {
    DistForm->SetDist2Down(false);
    DistForm->SetDist3Down(false);
  }
  SetDrawMode(kModeNone);
  return true;
}

}  // namespace zarvek
