// The workbench's dialogs: an image's calibration, the view's free
// angle, and the README's steps for measuring.
#include <cmath>
#include <cwchar>

#include "host_guard.h"
#include "resource.h"
#include "support/code_page.h"
#include "workbench_internal.h"

namespace workbench {

namespace {

bool ParseDouble(const std::wstring& s, double* v) {
  wchar_t* end = nullptr;
  const double d = std::wcstod(s.c_str(), &end);
  if (end == s.c_str()) return false;
  while (end && *end == L' ') ++end;
  if (!end || *end != 0 || !std::isfinite(d)) return false;
  *v = d;
  return true;
}

std::wstring ItemText(HWND dlg, int id) {
  wchar_t buf[128] = {};
  GetDlgItemTextW(dlg, id, buf, 128);
  return buf;
}

struct CalibrationState {
  Workbench* bench;
  int image;
  float calibration = 0;
  int16_t magnification = 0;
};

// Reads the two edits; false when either is no usable figure.
bool ReadCalibration(HWND dlg, float* cal, int16_t* mag) {
  double c = 0, m = 0;
  if (!ParseDouble(ItemText(dlg, IDC_CAL_VALUE), &c) || !(c > 0) || c > 3.4e38)
    return false;
  if (!ParseDouble(ItemText(dlg, IDC_CAL_MAG), &m) || m < 1 || m > 32767 ||
      m != std::floor(m))
    return false;
  *cal = static_cast<float>(c);
  *mag = static_cast<int16_t>(m);
  return true;
}

INT_PTR OnCalibration(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* st =
      reinterpret_cast<CalibrationState*>(GetWindowLongPtrW(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      st = reinterpret_cast<CalibrationState*>(lp);
      SetWindowLongPtrW(dlg, DWLP_USER, lp);
      const zarvek::ImageRecord& rec = *st->bench->Host().Image(st->image);
      const OpenImage& o = st->bench->Image(st->image);
      SetDlgItemTextW(dlg, IDC_CAL_IMAGE,
                      (L"Image: " + o.path + L" (" +
                       std::to_wstring(rec.ImageHdr.Width) + L" pixels wide)")
                          .c_str());
      SetDlgItemTextW(dlg, IDC_CAL_VALUE,
                      FormatNumber(rec.ImageHdr.Calibration).c_str());
      SetDlgItemTextW(dlg, IDC_CAL_MAG,
                      std::to_wstring(rec.ImageHdr.Magnification).c_str());
      SetDlgItemTextW(dlg, IDC_CAL_FILE,
                      o.hasPixelSize ? (L"The file records " +
                                        FormatNumber(o.pixelMicrometres) +
                                        L" micrometres per pixel.")
                                           .c_str()
                                     : L"The file records no pixel size.");
      EnableWindow(GetDlgItem(dlg, IDC_CAL_FROMFILE), o.hasPixelSize);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      if ((id == IDC_CAL_VALUE || id == IDC_CAL_MAG) &&
          HIWORD(wp) == EN_CHANGE) {
        const zarvek::ImageRecord& rec = *st->bench->Host().Image(st->image);
        float c;
        int16_t m;
        const bool usable = ReadCalibration(dlg, &c, &m);
        std::wstring text =
            usable ? L"One pixel is " +
                         FormatNumber(PixelLength(c, m, rec.ImageHdr.Width)) +
                         L" long (in the calibration's unit)."
                   : L"Enter a calibration above 0 and a magnification of "
                     L"1 to 32767.";
        SetDlgItemTextW(dlg, IDC_CAL_PIXEL, text.c_str());
        EnableWindow(GetDlgItem(dlg, IDOK), usable);
        return TRUE;
      }
      if (id == IDC_CAL_FROMFILE) {
        const zarvek::ImageRecord& rec = *st->bench->Host().Image(st->image);
        const OpenImage& o = st->bench->Image(st->image);
        float c;
        int16_t m;
        if (!ReadCalibration(dlg, &c, &m)) m = 1000;
        SetDlgItemTextW(dlg, IDC_CAL_MAG, std::to_wstring(m).c_str());
        SetDlgItemTextW(dlg, IDC_CAL_VALUE,
                        FormatNumber(CalibrationFor(o.pixelMicrometres, m,
                                                    rec.ImageHdr.Width))
                            .c_str());
        return TRUE;
      }
      if (id == IDOK) {
        if (!ReadCalibration(dlg, &st->calibration, &st->magnification))
          return TRUE;
        EndDialog(dlg, IDOK);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
      }
      break;
    }
  }
  return FALSE;
}

INT_PTR CALLBACK CalibrationProc(HWND dlg, UINT msg, WPARAM wp,
                                 LPARAM lp) noexcept {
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
  CalibrationState st{this, image};
  if (DialogBoxParamW(GetModuleHandleW(nullptr),
                      MAKEINTRESOURCEW(IDD_CALIBRATION), main_,
                      &CalibrationProc, reinterpret_cast<LPARAM>(&st)) == IDOK)
    SetCalibration(image, st.calibration, st.magnification);
}

void Workbench::FreeAngleDialog() {
  const int image = ActiveImage();
  if (image < 0) return;
  double angle = images_[image].view.freeAngle;
  if (DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ANGLE),
                      main_, &AngleProc,
                      reinterpret_cast<LPARAM>(&angle)) == IDOK)
    SetFreeAngle(angle);
}

namespace {
// The README's "Measuring a picture, step by step", one step a line.
constexpr char kHowToMeasure[] =
#include "how_to_measure.inc"
    ;
}  // namespace

void Workbench::HowToMeasure() {
  MessageBoxW(main_, zarvek::ToWide(kHowToMeasure, CP_UTF8).c_str(),
              kHowToTitle, MB_OK | MB_ICONINFORMATION);
}

}  // namespace workbench
