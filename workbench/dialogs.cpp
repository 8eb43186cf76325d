// The workbench's dialogs: an image's calibration, the view's free
// angle, and the manual's steps for measuring (docs/workbench.md).
#include <cmath>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "host_guard.h"
#include "resource.h"
#include "support/code_page.h"
#include "calibration_limits.h"
#include "workbench_internal.h"

namespace workbench {

namespace {

// What the user typed, in the user's decimal separator or with ".".
bool ParseDouble(const std::wstring& s, double* v) {
  return ParseUserNumber(s, UserDecimalSeparator(), v);
}

// What the file says of its pixels, for the dialog.
std::wstring FileFigureText(const refhost::FilePixelSize& f) {
  const std::wstring um =
      std::wstring(L" ") + kLengthUnits[kMicrometres].name + L" per pixel";
  switch (f.kind) {
    case refhost::FilePixelSize::Calibrated:
      return L"The file records " + FormatNumber(f.micrometres) + um +
             (f.from == "resolution" ? L"." : L" (" + Wide(f.from) + L").");
    case refhost::FilePixelSize::Default:
      return L"The file records " + FormatNumber(f.perUnit) +
             L" pixels per inch (" + FormatNumber(f.micrometres) + um +
             L"), the figure programs write for a screen: not taken as a "
             L"calibration.";
    case refhost::FilePixelSize::NoUnit:
      return L"The file records " + FormatNumber(f.perUnit) +
             L" pixels per unit with no unit: not taken as a calibration.";
    case refhost::FilePixelSize::None:
      break;
  }
  return L"The file records no pixel size.";
}

std::wstring ItemText(HWND dlg, int id) {
  wchar_t buf[128] = {};
  GetDlgItemTextW(dlg, id, buf, 128);
  return buf;
}

// What the dialog gives back: nothing changes unless the user changed
// something (OK on the figures shown leaves the record's bytes alone).
struct CalibrationState {
  // The state lives on CalibrationDialog's stack for as long as the modal dialog runs; the dialog
  // procedure reaches it through DWLP_USER.
  Workbench* bench = nullptr;
  int image = -1;
  std::wstring sizeShown, unitShown;  // as the dialog opened
  // Pairs of an object's index in the image's list and its length in pixels. The measurement list
  // box has one entry for each pair, in the same order.
  std::vector<std::pair<int, double>> distances;
  bool changed = false;
  bool byDistance = false;
  double value = 0;  // pixel size, or the known distance's length
  int object = -1;
  std::wstring unit;
};

std::wstring ComboText(HWND dlg, int id) {
  HWND c = GetDlgItem(dlg, id);
  const LRESULT at = SendMessageW(c, CB_GETCURSEL, 0, 0);
  if (at < 0) return std::wstring();
  wchar_t buf[64] = {};
  // CB_GETLBTEXT takes no buffer size, so the length is checked first; 63 characters and the
  // terminating zero just fit.
  if (SendMessageW(c, CB_GETLBTEXTLEN, at, 0) >= 64) return std::wstring();
  SendMessageW(c, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(buf));
  return buf;
}

// Entries are added in the order of kLengthUnits, so an entry's position is also its unit's index;
// the code that selects kMicrometres by number depends on that. The pixel unit is offered only if
// it is the one in use, as the entry after the last length. A name that is not found selects
// micrometres.
void FillUnits(HWND dlg, int id, const std::wstring& select) {
  HWND c = GetDlgItem(dlg, id);
  int chosen = kMicrometres;
  for (int i = 0; i < kLengthUnitCount; ++i) {
    SendMessageW(c, CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(kLengthUnits[i].name));
    if (select == kLengthUnits[i].name) chosen = i;
  }
  if (select == kPixelUnit) {
    SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kPixelUnit));
    chosen = kLengthUnitCount;
  }
  SendMessageW(c, CB_SETCURSEL, chosen, 0);
}

// Reads the choice; false when it is no usable calibration.
bool ReadChoice(HWND dlg, CalibrationState* st) {
  st->byDistance = IsDlgButtonChecked(dlg, IDC_CAL_BYDIST) == BST_CHECKED;
  if (!st->byDistance) {
    const std::wstring text = ItemText(dlg, IDC_CAL_SIZE);
    st->unit = ComboText(dlg, IDC_CAL_UNIT);
    // Compares the text, not the number, with what was shown at the start, so the shown figure,
    // possibly rounded by FormatNumber, is not taken for a new one.
    st->changed = text != st->sizeShown || st->unit != st->unitShown;
    return ParseDouble(text, &st->value) && st->value > 0 && !st->unit.empty();
  }
  // A known distance counts as a change even if it leads to the same pixel size.
  st->changed = true;
  st->unit = ComboText(dlg, IDC_CAL_LENGTH_UNIT);
  const LRESULT at =
      SendDlgItemMessageW(dlg, IDC_CAL_MEASURE, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL gives -1 when nothing is chosen, which must not reach the index below.
  if (at < 0 || at >= static_cast<LRESULT>(st->distances.size())) return false;
  st->object = st->distances[at].first;
  return ParseDouble(ItemText(dlg, IDC_CAL_LENGTH), &st->value) &&
         st->value > 0 && !st->unit.empty();
}

void ShowPixel(HWND dlg, CalibrationState* st) {
  const zarvek::ImageRecord& rec = *st->bench->Host().Image(st->image);
  bool usable = ReadChoice(dlg, st);
  std::wstring text;
  if (!usable) {
    text = st->byDistance
               ? L"Choose a two-point measurement and enter its real length."
               : L"Enter the length of one pixel, above 0.";
  } else if (!st->changed) {
    text = L"One pixel is " +
           FormatNumber(PixelLength(rec.ImageHdr.Calibration,
                                    rec.ImageHdr.Magnification,
                                    rec.ImageHdr.Width)) +
           L" " + st->unitShown + L" (unchanged).";
  } else {
    double size = st->value;
    if (st->byDistance)
      for (const auto& [index, pixels] : st->distances)
        if (index == st->object) size = st->value / pixels;
    const float c = NearestCalibration(size, rec.ImageHdr.Magnification,
                                       rec.ImageHdr.Width);
    std::wstring why;
    usable = CalibrationUsable(c, rec.ImageHdr.Magnification,
                               rec.ImageHdr.Width, &why);
    if (usable)
      text = L"One pixel will be " +
             FormatNumber(PixelLength(c, rec.ImageHdr.Magnification,
                                      rec.ImageHdr.Width)) +
             L" " + st->unit + L"; results in " + st->unit + L".";
    else
      text = L"Not usable: " + why + L".";
  }
  SetDlgItemTextW(dlg, IDC_CAL_PIXEL, text.c_str());
  EnableWindow(GetDlgItem(dlg, IDOK), usable);
}

// The dialog filled from the image: its name and size, the pixel size
// and unit, the measurements a known distance can come from and the
// file's own figure.
void InitCalibration(HWND dlg, CalibrationState* st) {
  const zarvek::ImageRecord& rec = *st->bench->Host().Image(st->image);
  const OpenImage& o = st->bench->Image(st->image);
  SetDlgItemTextW(dlg, IDC_CAL_IMAGE,
                  (L"Image: " + BaseName(PictureName(o)) + L" (" +
                   std::to_wstring(rec.ImageHdr.Width) + L" x " +
                   std::to_wstring(rec.ImageHdr.Height) + L" pixels)")
                      .c_str());
  st->sizeShown =
      FormatNumber(PixelLength(rec.ImageHdr.Calibration,
                               rec.ImageHdr.Magnification, rec.ImageHdr.Width));
  st->unitShown = o.unit;
  SetDlgItemTextW(dlg, IDC_CAL_SIZE, st->sizeShown.c_str());
  FillUnits(dlg, IDC_CAL_UNIT, o.unit);
  FillUnits(dlg, IDC_CAL_LENGTH_UNIT,
            o.unit == kPixelUnit ? kLengthUnits[kMicrometres].name : o.unit);
  // The length unit offers no "pixel": a known distance is a length.
  if (o.unit == kPixelUnit)
    SendDlgItemMessageW(dlg, IDC_CAL_LENGTH_UNIT, CB_DELETESTRING,
                        kLengthUnitCount, 0);
  st->distances = st->bench->KnownDistances(st->image);
  for (const auto& [index, pixels] : st->distances) {
    auto* obj = static_cast<zarvek::TAnaCombiBase*>(
        st->bench->Host().Objects(st->image)->At(index));
    std::wstring item =
        obj->LabelIndex >= 0 && obj->LabelIndex < 26
            ? std::wstring(1, static_cast<wchar_t>(L'A' + obj->LabelIndex))
            : L"-";
    item += L": " + FormatNumber(pixels) + L" pixels";
    SendDlgItemMessageW(dlg, IDC_CAL_MEASURE, CB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(item.c_str()));
  }
  if (!st->distances.empty())
    SendDlgItemMessageW(dlg, IDC_CAL_MEASURE, CB_SETCURSEL,
                        st->distances.size() - 1, 0);
  else
    EnableWindow(GetDlgItem(dlg, IDC_CAL_BYDIST), FALSE);
  CheckRadioButton(dlg, IDC_CAL_BYSIZE, IDC_CAL_BYDIST, IDC_CAL_BYSIZE);
  SetDlgItemTextW(dlg, IDC_CAL_FILE, FileFigureText(o.fileSize).c_str());
  EnableWindow(GetDlgItem(dlg, IDC_CAL_FROMFILE),
               o.fileSize.kind != refhost::FilePixelSize::None);
  ShowPixel(dlg, st);
}

// The dialog's controls: a way of calibrating chosen by typing into it,
// the file's figure taken, OK (only with a usable choice) and Cancel.
INT_PTR OnCalibrationCommand(HWND dlg, CalibrationState* st, WPARAM wp) {
  const int id = LOWORD(wp);
  const int code = HIWORD(wp);
  if (code == EN_CHANGE || code == CBN_SELCHANGE) {
    // Typing into a way of calibrating chooses it.
    if (id == IDC_CAL_SIZE || id == IDC_CAL_UNIT)
      CheckRadioButton(dlg, IDC_CAL_BYSIZE, IDC_CAL_BYDIST, IDC_CAL_BYSIZE);
    if ((id == IDC_CAL_LENGTH || id == IDC_CAL_MEASURE ||
         id == IDC_CAL_LENGTH_UNIT) &&
        IsWindowEnabled(GetDlgItem(dlg, IDC_CAL_BYDIST)))
      CheckRadioButton(dlg, IDC_CAL_BYSIZE, IDC_CAL_BYDIST, IDC_CAL_BYDIST);
    ShowPixel(dlg, st);
    return TRUE;
  }
  if ((id == IDC_CAL_BYSIZE || id == IDC_CAL_BYDIST) && code == BN_CLICKED) {
    ShowPixel(dlg, st);
    return TRUE;
  }
  if (id == IDC_CAL_FROMFILE) {
    // A resolution without a unit gives the figure; the unit is the
    // user's to choose.
    const refhost::FilePixelSize& f = st->bench->Image(st->image).fileSize;
    const bool length = f.kind != refhost::FilePixelSize::NoUnit;
    SetDlgItemTextW(
        dlg, IDC_CAL_SIZE,
        FormatNumber(length ? f.micrometres : 1 / f.perUnit).c_str());
    if (length)
      SendDlgItemMessageW(dlg, IDC_CAL_UNIT, CB_SETCURSEL, kMicrometres, 0);
    CheckRadioButton(dlg, IDC_CAL_BYSIZE, IDC_CAL_BYDIST, IDC_CAL_BYSIZE);
    ShowPixel(dlg, st);
    return TRUE;
  }
  if (id == IDOK) {
    if (!ReadChoice(dlg, st)) return TRUE;
    EndDialog(dlg, IDOK);
    return TRUE;
  }
  if (id == IDCANCEL) {
    EndDialog(dlg, IDCANCEL);
    return TRUE;
  }
  return FALSE;
}

INT_PTR OnCalibration(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* st =
      reinterpret_cast<CalibrationState*>(GetWindowLongPtrW(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      st = reinterpret_cast<CalibrationState*>(lp);
      SetWindowLongPtrW(dlg, DWLP_USER, lp);
      InitCalibration(dlg, st);
      return TRUE;  // the pixel size's edit has the focus, its text selected
    case WM_COMMAND:
      return OnCalibrationCommand(dlg, st, wp);
  }
  return FALSE;
}

INT_PTR CALLBACK CalibrationProc(HWND dlg, UINT msg, WPARAM wp,
                                 LPARAM lp) noexcept {
  // The procedure is noexcept because Windows calls it; the fallback FALSE tells the dialog
  // manager the message was not handled.
  return refhost::GuardedProc(
      "workbench calibration dialog",
      [&] { return OnCalibration(dlg, msg, wp, lp); },
      [] { return INT_PTR{FALSE}; });
}

INT_PTR OnAngle(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* angle = reinterpret_cast<double*>(GetWindowLongPtrW(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dlg, DWLP_USER, lp);
      SetDlgItemTextW(dlg, IDC_ANGLE_VALUE,
                      FormatNumber(*reinterpret_cast<double*>(lp)).c_str());
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) {
        double v;
        // Text that is no number beeps and leaves the dialog open with *angle unchanged. No range
        // is imposed here.
        if (!ParseDouble(ItemText(dlg, IDC_ANGLE_VALUE), &v)) {
          MessageBeep(MB_ICONWARNING);
          return TRUE;
        }
        *angle = v;
        EndDialog(dlg, IDOK);
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

INT_PTR CALLBACK AngleProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) noexcept {
  return refhost::GuardedProc(
      "workbench free angle dialog", [&] { return OnAngle(dlg, msg, wp, lp); },
      [] { return INT_PTR{FALSE}; });
}

}  // namespace

void Workbench::CalibrationDialog() {
  const int image = ActiveImage();
  if (image < 0) return;
  CalibrationState st;
  st.bench = this;
  st.image = image;
  if (DialogBoxParamW(
          GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_CALIBRATION), main_,
          &CalibrationProc, reinterpret_cast<LPARAM>(&st)) != IDOK ||
      !st.changed)
    return;
  // "From the file" in micrometres keeps the file's exact figure.
  const OpenImage& o = images_[image];
  double fromFile = 0;
  if (st.byDistance)
    CalibrateByDistance(image, st.object, st.value, st.unit);
  else if (o.fileSize.micrometres > 0 &&
           st.unit == kLengthUnits[kMicrometres].name &&
           ParseDouble(FormatNumber(o.fileSize.micrometres), &fromFile) &&
           st.value == fromFile)
    SetPixelSize(image, o.fileSize.micrometres, st.unit);
  else
    SetPixelSize(image, st.value, st.unit);
}

void Workbench::FreeAngleDialog() {
  const int image = ActiveImage();
  if (image < 0) return;
  // The dialog edits this copy, so the view changes only through SetFreeAngle after OK.
  double angle = images_[image].view.freeAngle;
  if (DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ANGLE),
                      main_, &AngleProc,
                      reinterpret_cast<LPARAM>(&angle)) == IDOK)
    SetFreeAngle(angle);
}

namespace {
// The manual's lists for people at the workbench (docs/workbench.md):
// the steps, the keys and the mouse, the plug-in's captions in English.
constexpr char kHowToMeasure[] =
#include "how_to_measure.inc"
    ;

// The help's text for an edit control: CRLF line ends, and micrometres
// with the Greek small mu, which the face below has.
std::wstring HelpText() {
  std::wstring text;
  for (wchar_t c : zarvek::ToWide(kHowToMeasure, CP_UTF8)) {
    if (c == L'\n') text += L'\r';
    text += c == L'\u00b5' ? L'\u03bc' : c;
  }
  return text;
}

INT_PTR OnHelp(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      // The plug-in's own face: it has the Japanese captions and the mu.
      auto* font = reinterpret_cast<zarvek::UniqueFont*>(lp);
      LOGFONTW lf = {};
      lf.lfHeight = -12;
      lf.lfCharSet = DEFAULT_CHARSET;
      wcscpy(lf.lfFaceName, L"\xFF2D\xFF33 \xFF30\x30B4\x30B7\x30C3\x30AF");
      font->reset(CreateFontIndirectW(&lf));
      HWND edit = GetDlgItem(dlg, IDC_HELP_TEXT);
      if (font->get())
        SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font->get()),
                     FALSE);
      SetWindowTextW(dlg, kHowToTitle);
      SetWindowTextW(edit, HelpText().c_str());
      SetFocus(GetDlgItem(dlg, IDOK));
      return FALSE;
    }
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
        EndDialog(dlg, LOWORD(wp));
        return TRUE;
      }
      break;
  }
  return FALSE;
}

INT_PTR CALLBACK HelpProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) noexcept {
  return refhost::GuardedProc(
      "workbench help", [&] { return OnHelp(dlg, msg, wp, lp); },
      [] { return INT_PTR{FALSE}; });
}
}  // namespace

void Workbench::HowToMeasure() {
  zarvek::UniqueFont font;  // the help's face, for as long as it shows
  DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_HELP), main_,
                  &HelpProc, reinterpret_cast<LPARAM>(&font));
}

}  // namespace workbench
