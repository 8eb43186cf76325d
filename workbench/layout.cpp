// The workbench's layout and views: the grid of panels and the image
// each shows, the active panel, each image's view (zoom, pan, turn,
// mirror, free angle) and calibration, the repaints, and the status line.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "family/control_ids.h"
#include "object_dump.h"
#include "support/signed_text.h"
#include "view_map.h"
#include "window_driver.h"
#include "calibration_limits.h"
#include "workbench_internal.h"

namespace workbench {

// ---- layout ----

HWND Workbench::Panel(int panel) const {
  return panel >= 0 && panel < zarvek::kMaxPanels ? panels_[panel] : nullptr;
}

int Workbench::PanelImage(int panel) const {
  return panel >= 0 && panel < layout_ ? panelImage_[panel] : -1;
}

void Workbench::SetLayout(int panels) {
  if (!IsLayout(panels)) return;
  // A smaller grid keeps the selected panel's picture in sight: it moves
  // to the grid's last panel, which becomes the selected one ("1 panel"
  // shows the picture the user was looking at).
  const int selected = ActiveImage();
  if (active_ >= panels) {
    active_ = panels - 1;
    if (selected >= 0) panelImage_[active_] = selected;
  }
  layout_ = panels;
  // Panels outside the grid show nothing; pictures on no panel take the
  // free panels of the grid, in the order they were opened.
  for (int p = layout_; p < zarvek::kMaxPanels; ++p) panelImage_[p] = -1;
  std::vector<bool> shown(images_.size(), false);
  for (int p = 0; p < layout_; ++p)
    if (panelImage_[p] >= 0) shown[panelImage_[p]] = true;
  int next = 0;
  for (int p = 0; p < layout_; ++p) {
    if (panelImage_[p] >= 0) continue;
    while (next < ImageCount() && shown[next]) ++next;
    if (next >= ImageCount()) break;
    panelImage_[p] = next;
    shown[next] = true;
  }
  ApplyPanels();
  LayoutChildren();
  UpdateMenuChecks();
  UpdateStatus();
}

void Workbench::SetPanelSize(int w, int h) {
  int cols, rows;
  LayoutGrid(layout_, &cols, &rows);
  RECT r = {0, 0, w * cols + kGap * (cols + 1) + resultsW_ + kGap,
            h * rows + kGap * (rows + 1) + kToolbarH + kStatusH};
  AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongW(main_, GWL_STYLE)),
                     TRUE,
                     static_cast<DWORD>(GetWindowLongW(main_, GWL_EXSTYLE)));
  SetWindowPos(main_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // A menu bar that wraps takes room from the client area: size again.
  RECT c;
  GetClientRect(main_, &c);
  const int wantH = h * rows + kGap * (rows + 1) + kToolbarH + kStatusH;
  if (c.bottom != wantH)
    SetWindowPos(main_, nullptr, 0, 0, r.right - r.left,
                 r.bottom - r.top + wantH - c.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Workbench::ShowInPanel(int panel, int image) {
  if (panel < 0 || panel >= zarvek::kMaxPanels) return;
  if (image < -1 || image >= ImageCount()) return;
  panelImage_[panel] = image;
  ApplyPanels();
  RepaintPanel(panel);
  UpdateMenuChecks();
  UpdateStatus();
}

// View > Image in this panel: every open picture, with the panel it is
// on or "no panel", so that a picture the grid has no room for is one
// click away.
void Workbench::UpdatePanelImageMenu() {
  HMENU menu = PanelImageMenu();
  if (!menu) return;
  while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
  if (ImageCount() == 0) {
    AppendMenuW(menu, MF_STRING | MF_GRAYED, 0, L"(no image open)");
    return;
  }
  for (int i = 0; i < ImageCount(); ++i) {
    std::wstring where;
    for (int p = 0; p < layout_; ++p)
      if (panelImage_[p] == i)
        where += (where.empty() ? L"panel " : L", ") + std::to_wstring(p + 1);
    AppendMenuW(
        menu, MF_STRING, cmd::PanelImage0 + i,
        (std::to_wstring(i + 1) + L" " + BaseName(PictureName(images_[i])) +
         L"\t" + (where.empty() ? L"no panel" : where))
            .c_str());
  }
}

void Workbench::SetActivePanel(int panel) {
  if (panel < 0 || panel >= layout_ || panel == active_) return;
  active_ = panel;
  InvalidateRect(main_, nullptr, FALSE);
  UpdateMenuChecks();
  UpdateStatus();
}

// Panel p shows display slot p, slot p shows the panel's image; a panel
// without an image has a negative slot.
void Workbench::ApplyPanels() {
  std::vector<int> slots, slotImages;
  for (int p = 0; p < layout_; ++p)
    slots.push_back(panelImage_[p] >= 0 ? p : -1);
  for (int p = 0; p < zarvek::kMaxPanels; ++p)
    slotImages.push_back(p < layout_ ? panelImage_[p] : -1);
  host_->SetSlotImages(slotImages);
  host_->SetPanels(slots);
}

void Workbench::LayoutChildren() {
  if (!main_) return;
  RECT c;
  GetClientRect(main_, &c);
  const int areaW = std::max<int>(0, c.right - resultsW_ - kGap);
  const int areaH = std::max<int>(0, c.bottom - kToolbarH - kStatusH);
  MoveWindow(results_, areaW, kToolbarH, c.right - areaW - kGap, areaH, TRUE);
  MoveWindow(status_, kGap, c.bottom - kStatusH + 3, c.right - 2 * kGap,
             kStatusH - 4, TRUE);
  int cols, rows;
  LayoutGrid(layout_, &cols, &rows);
  const int pw = std::max(16, (areaW - kGap * (cols + 1)) / cols);
  const int ph = std::max(16, (areaH - kGap * (rows + 1)) / rows);
  for (int p = 0; p < zarvek::kMaxPanels; ++p) {
    if (p >= layout_) {
      ShowWindow(panels_[p], SW_HIDE);
      panelRect_[p] = {};
      continue;
    }
    const int x = kGap + (p % cols) * (pw + kGap);
    const int y = kToolbarH + kGap + (p / cols) * (ph + kGap);
    panelRect_[p] = {x, y, x + pw, y + ph};
    MoveWindow(panels_[p], x, y, pw, ph, FALSE);
    ShowWindow(panels_[p], SW_SHOWNA);
  }
  if (pw != viewW_ || ph != viewH_) {
    viewW_ = pw;
    viewH_ = ph;
    for (int i = 0; i < ImageCount(); ++i) {
      host_->ResizeView(i, pw, ph);
      ApplyImageView(i);
    }
  }
  InvalidateRect(main_, nullptr, FALSE);
  RepaintAll();
  KeepToolOffResults();
  // A fitted view's zoom follows the panel's size.
  UpdateStatus();
}

int Workbench::ActiveImage() const { return PanelImage(active_); }

// The gap left of the results pane, a little wider to be easy to take.
bool Workbench::OnSplitter(int x) const {
  if (!results_) return false;
  RECT r;
  GetWindowRect(results_, &r);
  POINT left = {r.left, r.top};
  ScreenToClient(main_, &left);
  return x >= left.x - kGap - 2 && x < left.x;
}

void Workbench::ApplyImageView(int image) {
  zarvek::ImageRecord* rec = host_->Image(image);
  if (!rec) return;
  ImageView& v = images_[image].view;
  if (v.fit) {
    // A quarter turn shows the image's height across the panel.
    const bool across = (v.orientation & 1) != 0 && v.freeAngle == 0;
    v.zoom = across ? FitZoom(rec->ImageHdr.Height, rec->ImageHdr.Width,
                              rec->ViewHdr.Width, rec->ViewHdr.Height)
                    : FitZoom(rec->ImageHdr.Width, rec->ImageHdr.Height,
                              rec->ViewHdr.Width, rec->ViewHdr.Height);
  }
  ApplyView(v, rec);
}

// Every view command: change the active image's view, apply it to the
// image's record, repaint the image's panels and update the status line.
// Nothing happens while the active panel shows no image.
template <typename Change>
void Workbench::ChangeView(Change&& change) {
  const int image = ActiveImage();
  if (image < 0) return;
  change(images_[image].view, *host_->Image(image));
  ApplyImageView(image);
  RepaintImage(image);
  UpdateStatus();
}

namespace {
void SetFixedZoom(ImageView& v, double zoom) {
  v.fit = false;
  v.zoom = std::clamp(zoom, 1.0 / 64, 32.0);
}
}  // namespace

void Workbench::Zoom(double factor) {
  ChangeView([&](ImageView& v, const zarvek::ImageRecord&) {
    SetFixedZoom(v, v.zoom * factor);
  });
}

void Workbench::SetZoom(double zoom) {
  ChangeView(
      [&](ImageView& v, const zarvek::ImageRecord&) { SetFixedZoom(v, zoom); });
}

void Workbench::FitView() {
  ChangeView([](ImageView& v, const zarvek::ImageRecord& rec) {
    v.fit = true;
    v.centreX = (rec.ImageHdr.Width - 1) / 2.0;
    v.centreY = (rec.ImageHdr.Height - 1) / 2.0;
  });
}

void Workbench::Turn(int quarters) {
  ChangeView([&](ImageView& v, const zarvek::ImageRecord&) {
    v.orientation = Turned(v.orientation, quarters);
  });
}

void Workbench::Mirror() {
  ChangeView([](ImageView& v, const zarvek::ImageRecord& rec) {
    const int16_t plain = MirroredOnScreen(v.orientation);
    if (v.freeAngle == 0) {
      v.orientation = plain;
      return;
    }
    // At a free angle the view's turn is the angle's own, read with the
    // orientation: of the mirroring orientations and the angle or its
    // opposite, the pair whose view turns the other way.
    auto r = std::make_unique<zarvek::ImageRecord>(rec);
    auto angleWith = [&](int16_t o, double g) {
      r->ViewHdr.Orientation = o;
      r->ViewHdr.FreeAngle = g;
      return refhost::MapOf(*r).angle;
    };
    const double want = -angleWith(v.orientation, v.freeAngle);
    for (double g : {v.freeAngle, 360 - v.freeAngle})
      for (int16_t q = 0; q < 4; ++q) {
        const int16_t o =
            q == 0 ? plain : static_cast<int16_t>((plain & 4) | q);
        if (std::fabs(std::remainder(angleWith(o, g) - want, 360.0)) < 1e-9) {
          v.orientation = o;
          v.freeAngle = g;
          return;
        }
      }
    v.orientation = plain;
  });
}

void Workbench::SetFreeAngle(double degrees) {
  ChangeView([&](ImageView& v, const zarvek::ImageRecord&) {
    v.freeAngle = std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0);
  });
}

void Workbench::SetCalibration(int image, float calibration,
                               int16_t magnification) {
  zarvek::ImageRecord* rec = host_->Image(image);
  if (!rec || !(calibration > 0) || magnification <= 0) return;
  rec->ImageHdr.Calibration = calibration;
  rec->ImageHdr.Magnification = magnification;
  ApplyImageView(image);
  // The plug-in's measurements recalculate at their next Draw when their
  // update state asks for it; the host changed what they were computed
  // from.
  refhost::RefList* list = host_->Objects(image);
  for (int32_t i = 0; list && i < list->Count; ++i) {
    auto* obj = static_cast<zarvek::TAnaBase*>(list->At(i));
    if (refhost::ReadObject(obj).measure == 0) continue;
    refhost::SetUpdateState(obj, zarvek::kRecalculate);
  }
  RepaintImage(image);
  UpdateStatus();
}

bool Workbench::SetPixelSize(int image, double size, const std::wstring& unit) {
  zarvek::ImageRecord* rec = host_->Image(image);
  if (!rec || !(size > 0) || !std::isfinite(size)) return false;
  const int16_t mag = rec->ImageHdr.Magnification > 0
                          ? rec->ImageHdr.Magnification
                          : int16_t{1000};
  const float c = NearestCalibration(size, mag, rec->ImageHdr.Width);
  if (!CalibrationUsable(c, mag, rec->ImageHdr.Width, nullptr)) return false;
  images_[image].unit = unit;
  SetCalibration(image, c, mag);
  return true;
}

std::vector<std::pair<int, double>> Workbench::KnownDistances(int image) const {
  std::vector<std::pair<int, double>> out;
  refhost::RefList* list = host_->Objects(image);
  for (int32_t i = 0; list && i < list->Count; ++i) {
    const refhost::ObjectInfo info =
        refhost::ReadObject(static_cast<zarvek::TAnaBase*>(list->At(i)));
    if (info.measure != 2 || info.placeState != 0) continue;
    const double dx = info.points[2] - info.points[0];
    const double dy = info.points[3] - info.points[1];
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d > 0) out.emplace_back(i, d);
  }
  return out;
}

bool Workbench::CalibrateByDistance(int image, int object, double length,
                                    const std::wstring& unit) {
  for (const auto& [index, pixels] : KnownDistances(image))
    if (index == object) return SetPixelSize(image, length / pixels, unit);
  return false;
}

void Workbench::ToggleSelected(int image) {
  zarvek::ImageRecord* rec = host_->Image(image);
  if (!rec) return;
  rec->HostSelected = rec->HostSelected ? 0 : 1;
  InvalidateRect(main_, nullptr, FALSE);
  UpdateMenuChecks();
}

// ---- drawing ----

void Workbench::RepaintPanel(int panel) {
  if (panel < 0 || panel >= layout_) return;
  if (panelImage_[panel] >= 0) host_->Repaint(panel);
  BlitPanel(panel);
  // A repaint recalculates what changed (after a calibration, say).
  ScheduleResults();
}

void Workbench::RepaintAll() {
  for (int p = 0; p < layout_; ++p) RepaintPanel(p);
}

void Workbench::RepaintImage(int image) {
  for (int p = 0; p < layout_; ++p)
    if (panelImage_[p] == image) RepaintPanel(p);
}

// The panel's client area from its image's display bitmap. A part that
// is invalid meanwhile is left to the panel's WM_PAINT, which blits the
// same bitmap again: validating here would cost a round trip to the
// window server on every repaint the plug-in asks for.
void Workbench::BlitPanel(int panel) {
  HWND h = panels_[panel];
  if (!h || !IsWindowVisible(h)) return;
  zarvek::UniqueWindowDc dc(h);
  if (!dc.get()) return;
  RECT c;
  GetClientRect(h, &c);
  const int image = panelImage_[panel];
  HDC src = image >= 0 ? host_->Canvas(image) : nullptr;
  if (src) {
    GdiFlush();
    BitBlt(dc.get(), 0, 0, std::min<LONG>(c.right, host_->BitmapWidth(image)),
           std::min<LONG>(c.bottom, host_->BitmapHeight(image)), src, 0, 0,
           SRCCOPY);
  } else {
    zarvek::UniqueBrush outside(CreateSolidBrush(kOutside));
    FillRect(dc.get(), &c, outside.get());
  }
}

void Workbench::PaintFrames(HDC dc) {
  RECT c;
  GetClientRect(main_, &c);
  {
    zarvek::UniqueBrush bg(CreateSolidBrush(kBackground));
    RECT band = {0, kToolbarH, c.right, c.bottom};
    FillRect(dc, &band, bg.get());
  }
  RECT top = {0, 0, c.right, kToolbarH};
  FillRect(dc, &top, GetSysColorBrush(COLOR_BTNFACE));
  RECT bottom = {0, c.bottom - kStatusH, c.right, c.bottom};
  FillRect(dc, &bottom, GetSysColorBrush(COLOR_BTNFACE));
  for (int p = 0; p < layout_; ++p) {
    const int image = panelImage_[p];
    const bool selected = image >= 0 && host_->Image(image)->HostSelected != 0;
    if (p != active_ && !selected) continue;
    zarvek::UniqueBrush b(
        CreateSolidBrush(selected ? kSelectedFrame : kActiveFrame));
    RECT r = panelRect_[p];
    InflateRect(&r, 3, 3);
    FrameRect(dc, &r, b.get());
    InflateRect(&r, -1, -1);
    FrameRect(dc, &r, b.get());
    if (p == active_ && selected) {
      zarvek::UniqueBrush a(CreateSolidBrush(kActiveFrame));
      InflateRect(&r, -1, -1);
      FrameRect(dc, &r, a.get());
    }
  }
}

void Workbench::UpdateStatus() {
  if (!status_) return;
  std::wstring s = L"Panel " + std::to_wstring(active_ + 1) + L": ";
  const int image = ActiveImage();
  if (image < 0) {
    s += L"no image (File > Open, or View > Image in this panel)";
  } else {
    const OpenImage& o = images_[image];
    const zarvek::ImageRecord& rec = *host_->Image(image);
    const double k =
        PixelLength(rec.ImageHdr.Calibration, rec.ImageHdr.Magnification,
                    rec.ImageHdr.Width);
    s += BaseName(PictureName(o)) + L"  " +
         std::to_wstring(rec.ImageHdr.Width) + L" x " +
         std::to_wstring(rec.ImageHdr.Height) + L"  zoom " +
         FormatNumber(static_cast<double>(rec.ViewHdr.Magnification) /
                      rec.ImageHdr.Magnification) +
         L"  one pixel = " + FormatNumber(k) + L" " + o.unit;
  }
  statusHead_ = std::move(s);
  statusTool_ = ToolStatus();
  ShowStatusText();
}

namespace {

// Appends text at *at, leaving room for the terminator.
template <size_t N>
void Put(wchar_t (&buf)[N], size_t* at, const wchar_t* text) {
  while (*text && *at + 1 < N) buf[(*at)++] = *text++;
  buf[*at] = L'\0';
}

template <size_t N>
void PutSigned(wchar_t (&buf)[N], size_t* at, int64_t v) {
  char digits[zarvek::kSignedTextMax + 1];
  *zarvek::AppendSigned(digits, v) = '\0';
  wchar_t wide[zarvek::kSignedTextMax + 1];
  size_t n = 0;
  for (const char* d = digits; *d; ++d) wide[n++] = static_cast<wchar_t>(*d);
  wide[n] = L'\0';
  Put(buf, at, wide);
}

}  // namespace

void Workbench::ShowPointer(int panel, int x, int y) {
  pointerText_[0] = L'\0';
  const int image = PanelImage(panel);
  if (image >= 0) {
    const zarvek::ImageRecord& rec = *host_->Image(image);
    const refhost::Pt p = refhost::ViewToImage(refhost::MapOf(rec), x, y);
    const int32_t w = rec.ImageHdr.Width, h = rec.ImageHdr.Height;
    size_t at = 0;
    if (panel != active_) {
      wchar_t which[24];
      swprintf(which, 24, L"panel %d: ", panel + 1);
      Put(pointerText_, &at, which);
    }
    if (p.x < 0 || p.y < 0 || p.x >= w || p.y >= h) {
      Put(pointerText_, &at, L"outside the picture");
    } else {
      // As the tool window shows a point (from the centre, y up), then
      // the pixel from the top left.
      Put(pointerText_, &at, L"x ");
      PutSigned(pointerText_, &at, static_cast<int64_t>(p.x) - w / 2);
      Put(pointerText_, &at, L" y ");
      PutSigned(pointerText_, &at, static_cast<int64_t>(h / 2) - p.y);
      wchar_t rest[96];
      const OpenImage& o = images_[image];
      const size_t i = static_cast<size_t>(p.y) * w + p.x;
      const uint32_t c =
          o.picture && i < o.picture->pixels.size() ? o.picture->pixels[i] : 0;
      if (o.grey16 && i < o.grey16->size())
        swprintf(rest, 96, L"  (pixel %d, %d)  value %u", p.x, p.y,
                 static_cast<unsigned>((*o.grey16)[i]));
      else if (o.grey)
        swprintf(rest, 96, L"  (pixel %d, %d)  grey %u", p.x, p.y,
                 static_cast<unsigned>(c & 0xFF));
      else
        swprintf(rest, 96, L"  (pixel %d, %d)  RGB %u %u %u", p.x, p.y,
                 static_cast<unsigned>((c >> 16) & 0xFF),
                 static_cast<unsigned>((c >> 8) & 0xFF),
                 static_cast<unsigned>(c & 0xFF));
      Put(pointerText_, &at, rest);
    }
  }
  ShowStatusText();
}

void Workbench::ShowStatusText() {
  if (!status_) return;
  wchar_t text[kStatusChars];
  size_t at = 0;
  text[0] = L'\0';
  Put(text, &at, statusHead_.c_str());
  if (pointerText_[0]) {
    Put(text, &at, L"   |   ");
    Put(text, &at, pointerText_);
  }
  Put(text, &at, L"   |   ");
  Put(text, &at, statusTool_.c_str());
  // Set only when it changes: a static control repaints on every setting.
  if (wcscmp(text, statusShown_) == 0) return;
  wcscpy(statusShown_, text);
  SetWindowTextW(status_, text);
}

// The tool window's choice as the status line says it: the plug-in lets
// its tool go after each measurement, so the line follows its buttons.
int Workbench::ChosenTool() const {
  if (!AnalysisOpen()) return 0;
  using namespace zarvek::ctl;
  if (refhost::SpeedButtonDown(host_->ToolControl(Dist2SpeedButton))) return 2;
  if (refhost::SpeedButtonDown(host_->ToolControl(Dist3SpeedButton))) return 3;
  return 0;
}

namespace {

// The plug-in measures no picture whose file name ends in ".bmp", in any
// case (the extension after the last dot of the name's last part).
bool PluginMeasures(const zarvek::ImageRecord& rec) {
  const std::string name(rec.FileName,
                         strnlen(rec.FileName, sizeof rec.FileName));
  const size_t dot = name.find_last_of(".\\:");
  return dot == std::string::npos || name[dot] != '.' ||
         _stricmp(name.c_str() + dot, ".bmp") != 0;
}

}  // namespace

std::wstring Workbench::ToolStatus() const {
  if (!AnalysisOpen())
    return L"no analysis: drag pans, wheel zooms, Ctrl+click selects";
  const int tool = ChosenTool();
  const int image = ActiveImage();
  if (tool != 0 && image >= 0 && !PluginMeasures(*host_->Image(image)))
    return std::wstring(tool == 2 ? L"two" : L"three") +
           L"-point tool chosen, but this picture cannot be measured: the "
           L"plug-in takes no measurement on a \".bmp\" picture (open it "
           L"saved as PNG or TIFF)";
  if (tool == 2)
    return L"two-point tool chosen: drag from one point to the other; "
           L"right-drag pans";
  if (tool == 3)
    return L"three-point tool chosen: drag the first leg from the vertex, "
           L"then click the third point; right-drag pans";
  return L"select and move: click a measurement to select it, drag it or "
         L"its points to move them, Delete deletes it; choose a tool in the "
         L"tool window to measure; right-drag pans";
}

// The tool window stays off the results pane: with no room beside the
// main window (maximised, say), it stands just left of the pane.
void Workbench::KeepToolOffResults() {
  HWND tool = AnalysisOpen() ? host_->ToolWnd() : nullptr;
  if (!tool || !IsWindow(tool) || !results_) return;
  RECT t, r, overlap;
  GetWindowRect(tool, &t);
  GetWindowRect(results_, &r);
  if (!IntersectRect(&overlap, &t, &r)) return;
  const int w = t.right - t.left;
  const int left = std::max<int>(0, r.left - kGap - w);
  SetWindowPos(tool, nullptr, left, std::max<LONG>(t.top, r.top), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace workbench
