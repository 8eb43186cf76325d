#include "ui/dist_form.h"

#include <charconv>

#include "family/result_blocks.h"
#include "family/host_messages.h"
#include "measure/dist_info.h"
#include "measure/controller.h"
#include "ui/paste_form.h"
#include "ui/tool_glyphs.h"

namespace zarvek {

namespace {

const wchar_t kCaption[] = L"距離・角度計測";
constexpr int kClientW = 248;
constexpr int kClientH = 354;
// Single border with a caption but no caption buttons, always on top.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_TOPMOST;
constexpr int kEditChars = 4;

// ---- numbers ----

void SetEditValue(Edit* edit, int32_t v) {
  char digits[12];
  const char* end = std::to_chars(digits, digits + sizeof digits, v).ptr;
  wchar_t buf[12];
  size_t n = 0;
  for (const char* d = digits; d != end; ++d)
    buf[n++] = static_cast<wchar_t>(*d);
  buf[n] = 0;
  edit->SetText(buf);
}

// The two coordinate pages: one row a page, its controls and the number
// of points it shows.
struct PageLayout {
  int page;
  int points;
  int xLabel, yLabel;
  int pointLabels[3];
  int preview, paste;
};
constexpr PageLayout kPageLayouts[2] = {
    {ctl::Dist2TabSheet,
     2,
     ctl::DIst2XPosLabel,
     ctl::DIst2YPosLabel,
     {ctl::DIst2Point1Label, ctl::DIst2Point2Label, 0},
     ctl::P2PreviewImage,
     ctl::P2PasteButton},
    {ctl::Dist3TabSheet,
     3,
     ctl::DIst3XPosLabel,
     ctl::DIst3YPosLabel,
     {ctl::DIst3Point1Label, ctl::DIst3Point2Label, ctl::DIst3Point3Label},
     ctl::P3PreviewImage,
     ctl::P3PasteButton},
};
const wchar_t* const kPointCaptions[3] = {L"点１", L"点２", L"点３"};

enum class Axis { X, Y };

// The coordinate edits: one row an edit, with its page (0 two-point, 1
// three-point), the coordinate it shows (x of point 1, y of point 1, x
// of point 2, ...), its axis, its bounds and its tag.
struct CoordEdit {
  int id;
  int page;
  int coord;
  Axis axis;
  Bounds bounds;
  int32_t tag;
};
constexpr CoordEdit kCoordEdits[] = {
    {ctl::Dist2SXEdit, 0, 0, Axis::X, {72, 24, 50, 20}, 10},
    {ctl::Dist2SYEdit, 0, 1, Axis::Y, {128, 24, 50, 20}, 11},
    {ctl::Dist2EXEdit, 0, 2, Axis::X, {72, 48, 50, 20}, 12},
    {ctl::Dist2EYEdit, 0, 3, Axis::Y, {128, 48, 50, 20}, 13},
    {ctl::Dist3SX1Edit, 1, 0, Axis::X, {72, 24, 50, 20}, 20},
    {ctl::Dist3SY1Edit, 1, 1, Axis::Y, {128, 24, 50, 20}, 21},
    {ctl::Dist3EX1Edit, 1, 2, Axis::X, {72, 48, 49, 20}, 22},
    {ctl::Dist3EY1Edit, 1, 3, Axis::Y, {128, 48, 49, 20}, 23},
    {ctl::Dist3EX2Edit, 1, 4, Axis::X, {72, 72, 49, 20}, 24},
    {ctl::Dist3EY2Edit, 1, 5, Axis::Y, {128, 72, 49, 20}, 25},
};

// The row of an edit, by its control identifier; null for none.
const CoordEdit* CoordEditOf(const Edit* edit) {
  const int id = GetDlgCtrlID(edit->Handle());
  for (const CoordEdit& row : kCoordEdits)
    if (row.id == id) return &row;
  return nullptr;
}

// The page that shows measurement m: 0 two-point, 1 three-point.
int PageOf(TDistInfo* m) { return m->PointCount() == 3 ? 1 : 0; }

}  // namespace

void PrepareThumbnail(PreviewBitmap& image, int32_t previewColor) {
  image.SetPenColor(ColorToRgb(previewColor));
  image.SetBrushColor(RGB(0, 0, 0));
  HDC dc = image.Canvas();
  if (!dc) return;
  SetBkColor(dc, RGB(0, 0, 0));
  RECT all = {0, 0, image.Width(), image.Height()};
  FillRect(dc, &all, static_cast<HBRUSH>(GetCurrentObject(dc, OBJ_BRUSH)));
}

int32_t ShownX(int32_t x, int16_t width) { return x - width / 2; }
int32_t ShownY(int32_t y, int16_t height) { return height / 2 - y; }

int32_t ParseCoordinate(const wchar_t* text) {
  constexpr int kMaxDigits = 8;
  const wchar_t* p = text;
  bool neg = false;
  if (*p == L'+' || *p == L'-') neg = *p++ == L'-';
  int digits = 0;
  int32_t v = 0;
  for (; *p; ++p) {
    if (*p < L'0' || *p > L'9' || ++digits > kMaxDigits) return kAbsent;
    v = v * 10 + (*p - L'0');
  }
  if (digits == 0) return kAbsent;
  return neg ? -v : v;
}

// ---- creation ----

TDistForm::TDistForm(TDistProc* controller) : proc_(controller) {}

TDistForm::~TDistForm() {
  // A paste window it opened goes with it, without telling anybody.
  if (paste_) paste_->DetachOwner();
  if (releasedPaste_) releasedPaste_->DetachOwner();
  paste_.reset();
  DestroyHandle();
}

std::unique_ptr<TDistForm> TDistForm::CreateForm(TDistProc* controller) {
  std::unique_ptr<TDistForm> f(new TDistForm(controller));
  if (!f->Build()) return nullptr;
  return f;
}

Edit* TDistForm::AddEdit(Container* page, int id, Bounds b, int32_t tag) {
  Edit* e = Add<Edit>();
  e->Create(page->Handle(), id, b, L"0", kEditChars);
  e->Tag = tag;
  e->OnExit = [this, e] { EditExit(e); };
  e->OnKeyPress = [this, e](wchar_t& key) { EditKeyPress(e, key); };
  return e;
}

bool TDistForm::Build() {
  if (!CreateFormWindow(kCaption, kClientW, kClientH, kStyle, kExStyle))
    return false;
  pointerGlyph_.reset(new Glyph(20, 20, &glyphs::PaintPointer));
  lineGlyph_.reset(new Glyph(20, 20, &glyphs::PaintLine));
  angleGlyph_.reset(new Glyph(20, 20, &glyphs::PaintAngle));
  resetGlyph_.reset(new Glyph(16, 16, &glyphs::PaintReset));
  closeGlyph_.reset(new Glyph(16, 16, &glyphs::PaintClose));

  // Controls that take the focus are made in tab order; the tool buttons,
  // which take none, last.
  focusHolder_ = Add<Button>();
  if (!focusHolder_->Create(Handle(), ctl::DummyButton, {0, 0, 9, 9},
                            L"DummyButton", Button::Style::Push, nullptr,
                            false))
    return false;
  BuildReadout();
  if (!BuildPages()) return false;
  BuildButtons();
  BuildToolButtons();
  FormCreate();
  return true;
}

// The position readout and its title.
void TDistForm::BuildReadout() {
  const HWND form = Handle();
  using Align = Label::Align;
  Label* title = Add<Label>();
  // Wide enough for four digits on both axes ("+0000 , +0000").
  title->Create(form, ctl::PosTitleLbl, {144, 4, 96, 17}, L"X.Pos , Y.Pos",
                Align::Centre, true);
  title->SetColors(COLOR_BTNTEXT, COLOR_BTNFACE);
  posPanel_ = Add<Label>();
  posPanel_->Create(form, ctl::PosPanel, {144, 20, 96, 18}, L"+000 , +000",
                    Align::Centre, true);
  // The readout keeps the window's font, window-text colour included.
  posPanel_->SetColors(COLOR_WINDOWTEXT, COLOR_HIGHLIGHT);
}

// The page control: the two coordinate pages, in tab order their labels,
// edits, thumbnail and paste button, then the empty page shown first.
bool TDistForm::BuildPages() {
  const HWND form = Handle();
  const auto forwardKey = KeysToForm();
  using Align = Label::Align;
  pageControl_ = Add<PageControl>();
  if (!pageControl_->Create(form, ctl::PageControl1, {4, 44, 240, 217}))
    return false;

  for (int k = 0; k < 2; ++k) {
    const PageLayout& l = kPageLayouts[k];
    CoordPage& pg = pages_[k];
    pg.page = pageControl_->AddPage(l.page);
    if (!pg.page) return false;
    const HWND page = pg.page->Handle();
    Add<Label>()->Create(page, l.xLabel, {72, 8, 50, 12}, L"X.Pos",
                         Align::Centre);
    Add<Label>()->Create(page, l.yLabel, {128, 8, 50, 12}, L"Y.Pos",
                         Align::Centre);
    for (int i = 0; i < l.points; ++i)
      Add<Label>()->Create(page, l.pointLabels[i], {46, 28 + 24 * i, 20, 12},
                           kPointCaptions[i], Align::Right);
    for (const CoordEdit& row : kCoordEdits)
      if (row.page == k)
        pg.edits[row.coord] = AddEdit(pg.page, row.id, row.bounds, row.tag);
    pg.preview = Add<ImageBox>();
    pg.preview->Create(page, l.preview, {4, 108, 96, 96});
    pg.paste = Add<Button>();
    pg.paste->Create(page, l.paste, {118, 172, 103, 25}, L"貼り付け...",
                     Button::Style::Push);
    pg.paste->OnClick = [this] { PasteButtonClick(); };
    pg.paste->OnKeyDown = forwardKey;
  }

  noSetPage_ = pageControl_->AddPage(ctl::NoSetTabSheet);
  if (!noSetPage_) return false;
  pageControl_->SetActivePage(noSetPage_);
  return true;
}

// The background setting and the buttons that delete, reset and close.
void TDistForm::BuildButtons() {
  const HWND form = Handle();
  const auto forwardKey = KeysToForm();
  bkStsBox_ = Add<CheckBox>();
  bkStsBox_->Create(form, ctl::BkStsCheckBox, {16, 268, 225, 17},
                    L"文字の背景を透過");
  bkStsBox_->OnKeyDown = forwardKey;
  bkStsBox_->OnClick = [this] { BkStsCheckBoxClick(); };

  Button* del = Add<Button>();
  del->Create(form, ctl::DeleteBtn, {17, 292, 100, 25}, L"削除",
              Button::Style::Glyph);
  del->OnClick = [this] { DeleteBtnClick(); };
  del->OnKeyDown = forwardKey;
  Button* reset = Add<Button>();
  reset->Create(form, ctl::ResetBtn, {17, 324, 100, 25}, L"ﾘｾｯﾄ",
                Button::Style::Glyph, resetGlyph_.get());
  reset->OnClick = [this] { ResetBtnClick(); };
  reset->OnKeyDown = forwardKey;
  Button* close = Add<Button>();
  close->Create(form, ctl::CloseBtn, {129, 324, 100, 25}, L"閉じる",
                Button::Style::Glyph, closeGlyph_.get());
  close->OnClick = [this] { CloseBtnClick(); };
  close->OnKeyDown = forwardKey;
}

void TDistForm::BuildToolButtons() {
  const HWND form = Handle();
  noSetButton_ = Add<SpeedButton>();
  noSetButton_->Create(form, ctl::NoSetSpeedButton, {16, 8, 25, 25},
                       pointerGlyph_.get(), 0, false);
  noSetButton_->Tag = 0;
  dist2Button_ = Add<SpeedButton>();
  dist2Button_->Create(form, ctl::Dist2SpeedButton, {43, 8, 25, 25},
                       lineGlyph_.get(), 1, true);
  dist2Button_->Tag = 1;
  dist3Button_ = Add<SpeedButton>();
  dist3Button_->Create(form, ctl::Dist3SpeedButton, {68, 8, 25, 25},
                       angleGlyph_.get(), 1, true);
  dist3Button_->Tag = 2;
  for (SpeedButton* b : {noSetButton_, dist2Button_, dist3Button_})
    b->OnClick = [this, b] { ProcSpeedButtonClick(b); };
  AddHint(noSetButton_->Handle(), L"描画状態解除");
  AddHint(dist2Button_->Handle(), L"２点間");
  AddHint(dist3Button_->Handle(), L"３点間");
}

// For the controls' OnKeyDown: a key a control does not handle itself
// goes to the window's own handler.
std::function<void(uint16_t&, uint8_t)> TDistForm::KeysToForm() {
  return [this](uint16_t& key, uint8_t shift) { FormKeyDown(key, shift); };
}

void TDistForm::FormCreate() {
  // Loading the window never writes the setting: the box takes the
  // stored state quietly.
  bkStsBox_->SetChecked(ReadBkSts() == 0);
}

// ---- operations for the controller ----

void TDistForm::SetPosText(const char* text) {
  if (posPanel_) posPanel_->SetText(text);
}

void TDistForm::SetDist2Down(bool down) {
  if (dist2Button_) dist2Button_->SetDown(down);
}
void TDistForm::SetDist3Down(bool down) {
  if (dist3Button_) dist3Button_->SetDown(down);
}
bool TDistForm::Dist2Down() const {
  return dist2Button_ && dist2Button_->Down();
}
bool TDistForm::Dist3Down() const {
  return dist3Button_ && dist3Button_->Down();
}

void TDistForm::HideView() {
  StopWaitingForOwner();
  Hide();
}

void TDistForm::UpdateView() {
  TDistProc* proc = proc_;
  if (!proc || !Live()) return;
  // Whether the refresh left anything for the page's own painting; the
  // edits' new text and the thumbnail it paints itself.
  bool leftToPaint = false;
  if (!PreviewReady) {
    for (CoordPage& pg : pages_)
      PrepareThumbnail(pg.preview->Picture(), proc->State().View->PreviewColor);
    PreviewReady = true;
    leftToPaint = true;
  }
  const bool wasUpdating = Updating;
  Updating = true;
  // While the owner is minimised the system has hidden this window with
  // it and shows it again on the owner's restore: its visibility is the
  // system's then. A window never shown before is not the system's to
  // bring back: its first show waits for the owner's restore.
  if (!Visible()) {
    if (!OwnerMinimised())
      ShowForUser();
    else if (!shownBefore_)
      WaitForOwnerRestore();
    leftToPaint = true;
  }

  TDistInfo* found = nullptr;
  int32_t image = -1;
  int count = 0;
  const bool placing = proc->State().CurImage != -1;
  if (placing) {
    // The measurement being drawn shows its live values on a page that
    // cannot be used meanwhile.
    found = proc->CurrentPlacement();
    image = proc->State().CurImage;
    count = found ? 1 : 0;
    leftToPaint |= pageControl_->SetEnabled(false);
  } else {
    // Exactly one selected measurement is shown; the scan stops at the
    // second, which already means the empty page.
    proc->ForEachMeasurement([&](int32_t i, int32_t, TDistInfo* m) {
      if (m->Selected != 1) return true;
      found = m;
      image = i;
      return ++count < 2;
    });
    leftToPaint |= pageControl_->SetEnabled(true);
  }

  if (count == 1) {
    leftToPaint |= ShowMeasurement(*proc, found, image, placing);
  } else {
    ShownObject = nullptr;
    leftToPaint |= pageControl_->SetActivePage(noSetPage_);
  }
  // The page is repainted at once where the refresh changed more than it
  // painted itself: asking costs a round trip to the window server on
  // every mouse move.
  if (leftToPaint) pageControl_->RepaintNow();
  Updating = wasUpdating;
}

bool TDistForm::ShowMeasurement(TDistProc& proc, TDistInfo* m, int32_t image,
                                bool placing) {
  ShownObject = m;
  ShownImage = image;
  const ImageHeader& hdr = proc.Image(image)->ImageHdr;
  CoordPage& pg = pages_[PageOf(m)];
  const PointView points = m->Points();
  for (const CoordEdit& row : kCoordEdits) {
    if (&pages_[row.page] != &pg) continue;
    Edit* edit = pg.edits[row.coord];
    // A point not placed yet (point 3 while the first leg is drawn)
    // shows nothing.
    if (!points.Present(row.coord / 2)) {
      edit->SetText(L"");
      continue;
    }
    const int32_t v = points.Coord(row.coord);
    SetEditValue(edit, row.axis == Axis::X ? ShownX(v, hdr.Width)
                                           : ShownY(v, hdr.Height));
  }
  bool leftToPaint = pageControl_->SetActivePage(pg.page);
  for (Edit* edit : pg.edits)
    if (edit) leftToPaint |= edit->PaintWrittenText();
  PaintPreview(&pg.preview->Picture(), m);
  leftToPaint |= pg.paste->SetEnabled(!placing);
  return leftToPaint;
}

void TDistForm::ShowForUser() {
  StopWaitingForOwner();
  // The first show takes the activation, as a window opened for the
  // user does (its activation handler leaves the focus on the window
  // and refreshes it); a later one, after the host hid the window,
  // leaves the activation where it is.
  Show(!shownBefore_);
  shownBefore_ = true;
}

// The system tells an owned window nothing of its owner's restore unless
// it hid the window itself, so the window looks at its owner until then.
void TDistForm::WaitForOwnerRestore() {
  if (!waitingForOwner_)
    waitingForOwner_ = SetTimer(Handle(), kOwnerRestoreTimer,
                                kOwnerRestorePollMs, nullptr) != 0;
}

void TDistForm::StopWaitingForOwner() {
  if (!waitingForOwner_) return;
  KillTimer(Handle(), kOwnerRestoreTimer);
  waitingForOwner_ = false;
}

void TDistForm::OwnerRestoreTick() {
  if (OwnerMinimised()) return;
  StopWaitingForOwner();
  if (!Visible()) ShowForUser();
}

bool TDistForm::OwnerMinimised() const {
  HWND owner = GetWindow(Handle(), GW_OWNER);
  return owner && IsIconic(owner);
}

bool TDistForm::ShownObjectPresent(TDistProc& proc) const {
  return proc.ImageHolds(ShownImage, ShownObject);
}

// ---- event handlers ----

void TDistForm::BkStsCheckBoxClick() {
  TDistProc* proc = proc_;
  if (!proc) return;
  // A settings file that cannot be written still leaves the blocks
  // switched (they were set first), so the panels are redrawn anyway.
  try {
    WriteBkSts(proc->State().ImageRecordList, bkStsBox_->Checked() ? 0 : 1);
  } catch (...) {
  }
  proc->RedrawImage(-1);
}

void TDistForm::ProcSpeedButtonClick(SpeedButton* sender) {
  TDistProc* proc = proc_;
  if (!proc) return;
  int32_t mode;
  switch (sender->Tag) {
    case 0:
      SetDist2Down(false);
      SetDist3Down(false);
      mode = kModeNone;
      break;
    case 1:
      mode = sender->Down() ? kModeDist2 : kModeNone;
      break;
    default:
      mode = sender->Down() ? kModeDist3 : kModeNone;
      break;
  }
  proc->SetDrawMode(mode);
  UpdateView();
}

void TDistForm::DeleteBtnClick() {
  uint16_t key = kVkDelete;
  FormKeyDown(key, 0);
}

void TDistForm::FormKeyDown(uint16_t& key, uint8_t shift) {
  if (TDistProc* proc = proc_) proc->HandleKey(key, shift);
}

void TDistForm::ResetBtnClick() {
  TDistProc* proc = proc_;
  if (!proc) return;
  proc->ResetMeasurements();
  UpdateView();
  proc->UnlockHost();
}

void TDistForm::CloseBtnClick() { FormClose(); }

void TDistForm::FormClose() {
  TDistProc* proc = proc_;
  if (!proc) return;
  // The analysis ends: this window is released (its destruction waits
  // for the queued messages) and the controller freed; nothing of
  // either is used after.
  proc->RequestClose();
}

void TDistForm::OnHide() {
  // The paste window works on what this window shows: it does not outlive
  // it being hidden (its destruction still sends the host its cursor).
  DestroyPasteForm();
  TDistProc* proc = proc_;
  if (!proc || proc->State().QuietClose) return;
  SetDist2Down(false);
  SetDist3Down(false);
  proc->SetDrawMode(kModeNone);
}

void TDistForm::EditKeyPress(Edit* sender, wchar_t& key) {
  if (key != L'\r') return;
  key = 0;  // neither inserted nor a beep
  EditExit(sender);
}

void TDistForm::EditExit(Edit* sender) {
  TDistProc* proc = proc_;
  if (Updating || !ShownObject || !proc) return;
  // The host may have deleted the measurement since it was shown.
  if (!ShownObjectPresent(*proc)) return;
  TDistInfo* m = ShownObject;
  // Only an edit of the page that shows m applies.
  const CoordEdit* row = CoordEditOf(sender);
  if (!row || row->page != PageOf(m)) return;

  wchar_t text[32];
  sender->GetText(text, 32);
  const int32_t v = ParseCoordinate(text);
  const ImageHeader& hdr = proc->Image(ShownImage)->ImageHdr;
  const int coord = row->coord;
  const PointView points = m->Points();
  if (coord >= 2 * points.Count()) return;
  const int32_t value =
      v != kAbsent
          ? (row->axis == Axis::X ? hdr.Width / 2 + v : hdr.Height / 2 - v)
          : points.Coord(coord);
  // Text that is no number keeps the coordinate's value; the edit still
  // clamps the measurement into its image.
  call::Edit(m, kEditSetCoord, coord, value, 0, 0, 0);
  m->UpdateState = kRecalculate;
  proc->RedrawImage(ShownImage);
  UpdateView();
}

void TDistForm::FormActivate(WPARAM wp, LPARAM lp) {
  const bool wasUpdating = Updating;
  Updating = true;
  DefWindowProcW(Handle(), WM_ACTIVATE, wp, lp);
  Updating = wasUpdating;
  if (LOWORD(wp) == WA_INACTIVE) return;
  // Leave the focus on the window itself: no edit holds it, and the
  // Delete key reaches FormKeyDown.
  Updating = true;
  focusHolder_->SetVisible(true);
  SetFocus(focusHolder_->Handle());
  focusHolder_->SetVisible(false);
  SetFocus(Handle());
  Updating = wasUpdating;
  UpdateView();
}

LRESULT TDistForm::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CLOSE:
      if (Live()) FormClose();
      return 0;
    case WM_ACTIVATE:
      if (!Live()) break;
      FormActivate(wp, lp);
      return 0;
    case WM_TIMER:
      if (wp != kOwnerRestoreTimer) break;
      if (Live())
        OwnerRestoreTick();
      else
        StopWaitingForOwner();
      return 0;
    case WM_KEYDOWN:
      if (wp == VK_TAB || !Live()) break;
      {
        uint16_t key = static_cast<uint16_t>(wp);
        FormKeyDown(key, CurrentShiftState());
      }
      return 0;
    default:
      break;
  }
  return Form::HandleMessage(msg, wp, lp);
}

}  // namespace zarvek
