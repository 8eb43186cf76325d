#include "ui/dist_form.h"

#include "measure/dist_proc.h"

namespace zarvek {

TDistForm* DistForm = nullptr;

namespace {
const wchar_t kCaption[] = L"\x8DDD\x96E2\x30FB\x89D2\x5EA6\x8A08\x6E2C";
constexpr int kClientW = 248;
constexpr int kClientH = 354;
// Single border with a caption but no caption buttons, always on top.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_TOPMOST;
}  // namespace

TDistForm* TDistForm::CreateForm() {
  auto* f = new TDistForm();
  if (!f->Build()) {
    delete f;
    return nullptr;
  }
  return f;
}

bool TDistForm::Build() {
  if (!CreateFormWindow(kCaption, kClientW, kClientH, kStyle, kExStyle))
    return false;
  AddControl(L"STATIC", L"X.Pos , Y.Pos", WS_VISIBLE | SS_CENTER, 156, 4, 84,
             17, ctl::PosTitleLbl);
  posPanel_ = AddControl(L"STATIC", L"+000 , +000",
                         WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE, 156, 20, 84,
                         18, ctl::PosPanel);
  return true;
}

void TDistForm::SetPosText(const char* text) {
  if (!posPanel_) return;
  SetWindowTextA(posPanel_, text);
  UpdateWindow(posPanel_);
}

void TDistForm::SetDist2Down(bool down) { dist2Down_ = down; }
void TDistForm::SetDist3Down(bool down) { dist3Down_ = down; }

void TDistForm::UpdateView() {
  Updating = true;
  if (!Visible()) Show();
  Updating = false;
}

void TDistForm::HideView() { Hide(); }

void TDistForm::OnHide() {
  TDistProc* proc = DistProc;
  if (!proc || proc->QuietClose) return;
  SetDist2Down(false);
  SetDist3Down(false);
  proc->SetDrawMode(kModeNone);
}

void TDistForm::FormClose() {
  TDistProc* proc = DistProc;
  if (!proc) return;
  proc->FreeOnFinish = 1;
  proc->Finish();
}

LRESULT TDistForm::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CLOSE:
      FormClose();
      return 0;
    default:
      return Form::HandleMessage(msg, wp, lp);
  }
}

}  // namespace zarvek
