/*
 * Builds a small topmost window that pastes the owner's current measurement onto host images.
 * Build makes the controls, connects their handlers and runs FormCreate, which sets the starting
 * mode and prepares the thumbnail. In mode 0 a press in the host arrives through ImageClicked; in
 * mode 1 the button walks the selected images, and both routes call the owner's PasteTo and then
 * redraw the image. Closing hides the window and hands it to the owner for release; the destructor
 * of a finished window reports its end through FormDestroy.
 */
#include "ui/paste_form.h"

#include "measure/controller.h"
#include "ui/dist_form.h"

namespace zarvek {

namespace {
const wchar_t kCaption[] = L"貼り付け";
// Fits the layout in Build: the close button ends at 312 + 73 = 385 and the group at 8 + 97 = 105,
// leaving margins of 7 and 6 pixels.
constexpr int kClientW = 392;
constexpr int kClientH = 111;
// Tool-window border: a small caption with a close box only.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
}  // namespace

std::unique_ptr<TPasteForm> TPasteForm::CreateForm(TDistForm& owner) {
  std::unique_ptr<TPasteForm> f(new TPasteForm(owner));
  if (!f->Build()) return nullptr;
  return f;
}

TPasteForm::~TPasteForm() {
  if (created_) FormDestroy();
  DestroyHandle();
}

TDistProc* TPasteForm::Controller() const {
  return owner_ ? owner_->Controller() : nullptr;
}

bool TPasteForm::Build() {
  if (!CreateFormWindow(kCaption, kClientW, kClientH, kStyle, kExStyle))
    return false;
  RECT wr;
  GetWindowRect(Handle(), &wr);
  // The window rectangle includes caption and border, so the outer frame is centred: 400 wide on a
  // 1920 screen gives left = 760.
  SetPosition((GetSystemMetrics(SM_CXSCREEN) - (wr.right - wr.left)) / 2,
              (GetSystemMetrics(SM_CYSCREEN) - (wr.bottom - wr.top)) / 2);

  const HWND form = Handle();
  figure_ = Add<ImageBox>();
  if (!figure_->Create(form, pastectl::PasteFigImage, {8, 8, 96, 96}))
    return false;
  auto* group = Add<GroupBox>();
  if (!group->Create(form, pastectl::PasteMethodGroupBox, {112, 8, 196, 97},
                     L"方法"))
    return false;
  const HWND g = group->Handle();
  clickRadio_ = Add<CheckBox>();
  clickRadio_->Create(g, pastectl::ClickImgRadioButton, {8, 16, 185, 17},
                      L"クリックする画像に貼り付け", CheckBox::Kind::Radio);
  Add<Bevel>()->Create(g, pastectl::Bevel1, {2, 35, 192, 2});
  selectRadio_ = Add<CheckBox>();
  selectRadio_->Create(g, pastectl::SelectImgRadioButton, {8, 40, 185, 17},
                       L"選択画像に貼り付け", CheckBox::Kind::Radio);
  execButton_ = Add<Button>();
  execButton_->Create(g, pastectl::PasteSelImgExecButton, {80, 64, 73, 25},
                      L"実行", Button::Style::Push);
  auto* close = Add<Button>();
  close->Create(form, pastectl::CloseButton, {312, 80, 73, 25}, L"閉じる",
                Button::Style::Push);

  clickRadio_->OnClick = [this] { ClickImgRadioButtonClick(); };
  // Both radios share one handler, which reads only the second one's state.
  selectRadio_->OnClick = [this] { ClickImgRadioButtonClick(); };
  execButton_->OnClick = [this] { PasteSelImgExecButtonClick(); };
  close->OnClick = [this] { CloseButtonClick(); };

  FormCreate();
  created_ = true;
  return true;
}

void TPasteForm::FormCreate() {
  SelectMode = 0;
  clickRadio_->SetChecked(true);
  // Setting the check by message raises no click, so the handler is called here to bring
  // SelectMode and the button in line.
  ClickImgRadioButtonClick();
  TDistProc* proc = Controller();
  PrepareThumbnail(figure_->Picture(),
                   proc ? proc->State().View->PreviewColor : 0);
  if (owner_) owner_->ShowPreview(&figure_->Picture());
}

void TPasteForm::ClickImgRadioButtonClick() {
  const bool selected = selectRadio_->Checked();
  SelectMode = selected ? 1 : 0;
  execButton_->SetEnabled(selected);
}

bool TPasteForm::ImageClicked(int32_t imageIndex) {
  TDistProc* proc = Controller();
  // A non-null proc also proves owner_ non-null, which PasteTo below relies on.
  if (!Live() || SelectMode != 0 || !proc) return true;
  if (imageIndex < 0 || imageIndex >= proc->ImageCount()) return true;
  if (!IsEligibleImage(proc->Image(imageIndex))) return true;
  // Every eligible image clicked is redrawn, whether or not it took a
  // copy this time.
  owner_->PasteTo(imageIndex);
  proc->RedrawImage(imageIndex);
  return true;
}

void TPasteForm::PasteSelImgExecButtonClick() {
  TDistProc* proc = Controller();
  if (!proc) return;
  for (int32_t i = 0; i < proc->ImageCount(); ++i) {
    ImageRecord* rec = proc->Image(i);
    if (rec->HostSelected == 0 || !IsEligibleImage(rec)) continue;
    owner_->PasteTo(i);
    proc->RedrawImage(i);
  }
}

void TPasteForm::Close() {
  if (!Live()) return;
  Hide();
  // Comes last: the owner takes over the release, and nothing here touches the object afterwards.
  if (owner_) owner_->ReleasePaste(this);
}

void TPasteForm::FormDestroy() {
  if (owner_) owner_->PasteClosed();
}

LRESULT TPasteForm::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CLOSE) {
    // The default handling would destroy the window at once, so the message stops here.
    Close();
    return 0;
  }
  return Form::HandleMessage(msg, wp, lp);
}

}  // namespace zarvek
