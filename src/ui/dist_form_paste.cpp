// The tool window's side of the paste window: opening it, the copies it
// asks for, the thumbnail it shows, its release and its closing.
#include "family/host_messages.h"
#include "family/result_blocks.h"
#include "measure/controller.h"
#include "measure/dist_info.h"
#include "ui/dist_form.h"
#include "ui/paste_form.h"

namespace zarvek {

void TDistForm::PasteImageClicked(int32_t image) {
  if (paste_) paste_->ImageClicked(image);
}

void TDistForm::ClosePaste() { DestroyPasteForm(); }

void TDistForm::ReleasePaste(TPasteForm* form) {
  if (!form || form != paste_.get()) return;
  releasedPaste_ = form;
  ReleaseForm(std::move(paste_));
}

void TDistForm::DestroyPasteForm() {
  if (paste_) {
    paste_.reset();
  } else if (TPasteForm* f = releasedPaste_) {
    releasedPaste_ = nullptr;
    DestroyReleasedForm(f);
  }
}

void TDistForm::ShowPreview(PreviewBitmap* image) {
  // Called between two events (the paste window's opening): the host may
  // have deleted the shown measurement meanwhile.
  TDistProc* proc = proc_;
  PaintPreview(image,
               proc && ShownObjectPresent(*proc) ? ShownObject : nullptr);
}

void TDistForm::PaintPreview(PreviewBitmap* image, TDistInfo* m) {
  if (!image) return;
  if (HDC dc = image->Canvas()) {
    RECT all = {0, 0, image->Width(), image->Height()};
    FillRect(dc, &all, static_cast<HBRUSH>(GetCurrentObject(dc, OBJ_BRUSH)));
  }
  if (m) call::DrawPreview(m, image->AsBitmap());
  image->Repaint();
}

void TDistForm::PasteButtonClick() {
  TDistProc* proc = proc_;
  if (!proc || paste_ || releasedPaste_) return;
  // The host may have deleted the shown measurement since the window was
  // refreshed: nothing to paste, and the window shows what is there now.
  if (!ShownObjectPresent(*proc)) {
    UpdateView();
    return;
  }
  proc->SetPasteActive(true);
  SetEnabled(false);
  paste_ = TPasteForm::CreateForm(*this);
  if (!paste_) {
    proc->SetPasteActive(false);
    SetEnabled(true);
    return;
  }
  paste_->Show(true);  // takes the activation, as a newly opened window does
  PastedMarks.assign(static_cast<size_t>(proc->ImageCount()), 0);
  if (ShownImage >= 0 && ShownImage < proc->ImageCount())
    PastedMarks[static_cast<size_t>(ShownImage)] = 1;
  proc->SendCursor(kCursorArrow);
  proc->SendCursor(kCursorDefault);
}

void TDistForm::PasteTo(int32_t imageIndex) {
  TDistProc* proc = proc_;
  if (!proc || !ShownObject || imageIndex == ShownImage) return;
  if (imageIndex < 0 || imageIndex >= proc->ImageCount()) return;
  // Images added since the paste window opened have no mark yet; they
  // get one now.
  if (static_cast<size_t>(imageIndex) >= PastedMarks.size())
    PastedMarks.resize(static_cast<size_t>(imageIndex) + 1, 0);
  if (PastedMarks[static_cast<size_t>(imageIndex)] != 0) return;
  // The source must still be in its image: the host may have deleted it.
  if (!ShownObjectPresent(*proc)) return;
  auto* copy = static_cast<TDistInfo*>(call::CreateWith(
      ShownObject->ClassPtr, proc->State().KindId, proc->State().SubId));
  if (!copy) return;
  copy->OwnerImage = proc->Image(imageIndex);
  call::Assign(copy, ShownObject);
  copy->Selected = 0;
  // An image with no list to take the copy (or a list that could not
  // grow) keeps no mark: it can still receive one later.
  if (AddToImage(copy, true) < 0) {
    vcl::FreeObject(copy);
    return;
  }
  PastedMarks[static_cast<size_t>(imageIndex)] = 1;
  copy->UpdateState = kRecalculate;
}

void TDistForm::PasteClosed() {
  releasedPaste_ = nullptr;
  TDistProc* proc = proc_;
  if (proc) proc->SetPasteActive(false);
  SetEnabled(true);
  if (!proc) return;
  // With a tool chosen the host gets the cursor of a finished paste;
  // with none, its default cursor.
  RestoreCursor = static_cast<int16_t>(
      proc->State().DrawMode != kModeNone ? kCursorPasteDone : kCursorDefault);
  proc->SendCursor(RestoreCursor);
}

}  // namespace zarvek
