#include "workbench.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <new>

#include "cursors.h"
#include "image_file.h"
#include "object_dump.h"
#include "resource.h"
#include "view_map.h"

namespace workbench {

const wchar_t kQueryMessage[] = L"ZarvekWorkbenchQuery";
const wchar_t kMainClass[] = L"ZarvekWorkbench";
const wchar_t kAnalysisName[] = L"距離・角度計測";

namespace {

const wchar_t kPanelClass[] = L"ZarvekWorkbenchPanel";
const wchar_t kTitle[] = L"Zarvek workbench";

// Posted to the main window: rebuild the results pane once the current
// burst of redraws is over.
constexpr UINT kMsgRefreshResults = WM_APP + 1;

constexpr int kToolbarH = 30;
constexpr int kStatusH = 22;
constexpr int kResultsW = 360;
constexpr int kGap = 4;
constexpr double kZoomStep = 1.25;

const COLORREF kBackground = RGB(48, 48, 52);
const COLORREF kActiveFrame = RGB(80, 160, 255);
const COLORREF kSelectedFrame = RGB(255, 170, 40);
const uint32_t kOutside = RGB(24, 24, 28);

struct ToolbarButton {
  int command;
  const wchar_t* text;
  int width;
};
const ToolbarButton kToolbar[] = {
    {cmd::Open, L"Open", 56},
    {cmd::SavePanel, L"Save panel", 80},
    {cmd::ExportResults, L"Export", 60},
    {cmd::NextLayout, L"Layout", 60},
    {cmd::ZoomIn, L"Zoom +", 60},
    {cmd::ZoomOut, L"Zoom -", 60},
    {cmd::OneToOne, L"1:1", 40},
    {cmd::Fit, L"Fit", 40},
    {cmd::TurnRight, L"Turn", 50},
    {cmd::Mirror, L"Mirror", 56},
    {cmd::Analysis, kAnalysisName, 110},
};

std::wstring BaseName(const std::wstring& path) {
  size_t at = path.find_last_of(L"\\/");
  return at == std::wstring::npos ? path : path.substr(at + 1);
}

// The file name as the image record holds it (ANSI, at most 127 bytes):
// the path as given when it fits, else the file's own name, else its
// last 127 bytes, so the extension always stays at the end.
std::string RecordFileName(const std::wstring& path) {
  auto ansi = [](const std::wstring& w) {
    int n = WideCharToMultiByte(CP_ACP, 0, w.c_str(), -1, nullptr, 0, nullptr,
                                nullptr);
    std::string s(n > 0 ? n - 1 : 0, '\0');
    if (n > 1)
      WideCharToMultiByte(CP_ACP, 0, w.c_str(), -1, &s[0], n, nullptr, nullptr);
    return s;
  };
  const size_t limit = zarvek::kFileNameLength - 1;
  std::string full = ansi(path);
  if (full.size() <= limit) return full;
  std::string base = ansi(BaseName(path));
  if (base.size() <= limit) return base;
  return base.substr(base.size() - limit);
}

std::wstring FormatNumber(double v) {
  wchar_t buf[64];
  swprintf(buf, 64, L"%.6g", v);
  return buf;
}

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

}  // namespace

struct Workbench::Cursors {
  HostCursors host;
};

// ---- construction ----

Workbench::Workbench(const Options& options)
    : options_(options), host_(new refhost::Host()), cursors_(new Cursors()) {
  std::fill(std::begin(panelImage_), std::end(panelImage_), -1);
  cursor_ = LoadCursorW(nullptr, IDC_ARROW);
  // A long-running host keeps no log; it acts on every message at once.
  host_->SetLogging(false);
  // Redraw requests come with every mouse move while placing; the view
  // only changes with the host's own commands.
  host_->SetRenderCache(true);
  host_->SetMessageObserver(
      [this](const refhost::LoggedMessage& m) { OnHostMessage(m); });
  zarvek::ViewState* v = host_->View();
  v->PreviewColor = 0x0000FF00;
}

Workbench::~Workbench() {
  // An analysis still open ends first, while its tool window (owned by
  // the main window) is still there; then the windows, then the host with
  // the plug-in's objects, while the plug-in's code is loaded.
  if (host_->AnalysisOpen()) host_->Close(0);
  host_->SetMessageObserver(nullptr);
  if (main_ && IsWindow(main_)) DestroyWindow(main_);
  host_.reset();
  if (menu_ && !main_) DestroyMenu(menu_);
  if (accel_) DestroyAcceleratorTable(accel_);
  if (font_) DeleteObject(font_);
}

bool Workbench::Create(bool show, std::wstring* error) {
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&icc);
  HINSTANCE inst = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &Workbench::MainProc;
  wc.hInstance = inst;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = nullptr;
  wc.lpszClassName = kMainClass;
  wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    *error = L"cannot register the main window class";
    return false;
  }
  wc.lpfnWndProc = &Workbench::PanelProc;
  wc.lpszClassName = kPanelClass;
  wc.style = CS_DBLCLKS;
  wc.hCursor = nullptr;  // the panel sets the cursor the plug-in asks for
  wc.hIcon = nullptr;
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    *error = L"cannot register the panel class";
    return false;
  }
  std::wstring plugin = options_.plugin;
  if (plugin.empty()) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring dir = self;
    size_t at = dir.find_last_of(L"\\/");
    dir = at == std::wstring::npos ? L"" : dir.substr(0, at + 1);
    plugin = dir + L"Zarvek.dll";
  }
  if (!host_->Load(plugin)) {
    *error = L"cannot load the plug-in " + plugin + L" (error " +
             std::to_wstring(GetLastError()) + L")";
    return false;
  }
  if (!host_->Export("OpenAnalysis") || !host_->Export("GetVersionNo")) {
    *error = L"" + plugin + L" is not a measurement plug-in of the family";
    return false;
  }
  queryMessage_ = RegisterWindowMessageW(kQueryMessage);
  NONCLIENTMETRICSW ncm = {};
  ncm.cbSize = sizeof ncm;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0))
    font_ = CreateFontIndirectW(&ncm.lfMessageFont);
  BuildMenu();
  main_ = CreateWindowExW(0, kMainClass, kTitle,
                          WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 1000,
                          720, nullptr, menu_, inst, this);
  if (!main_) {
    *error = L"cannot create the main window";
    return false;
  }
  host_->UseAppWindow(main_);
  ACCEL keys[] = {
      {FCONTROL | FVIRTKEY, 'O', cmd::Open},
      {FCONTROL | FVIRTKEY, 'S', cmd::SavePanel},
      {FCONTROL | FVIRTKEY, 'E', cmd::ExportResults},
      {FCONTROL | FVIRTKEY, 'C', cmd::CopyResults},
      {FCONTROL | FVIRTKEY, VK_ADD, cmd::ZoomIn},
      {FCONTROL | FVIRTKEY, VK_OEM_PLUS, cmd::ZoomIn},
      {FCONTROL | FVIRTKEY, VK_SUBTRACT, cmd::ZoomOut},
      {FCONTROL | FVIRTKEY, VK_OEM_MINUS, cmd::ZoomOut},
      {FCONTROL | FVIRTKEY, '0', cmd::OneToOne},
      {FCONTROL | FVIRTKEY, 'F', cmd::Fit},
      {FCONTROL | FVIRTKEY, 'R', cmd::TurnRight},
      {FCONTROL | FVIRTKEY, 'L', cmd::TurnLeft},
      {FCONTROL | FVIRTKEY, 'M', cmd::Mirror},
  };
  accel_ = CreateAcceleratorTableW(keys, static_cast<int>(std::size(keys)));
  for (int p = 0; p < zarvek::kMaxPanels; ++p) {
    panels_[p] = CreateWindowExW(
        0, kPanelClass, L"", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 10, 10, main_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPanelId0 + p)), inst,
        nullptr);
    SetWindowLongPtrW(panels_[p], GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(this));
  }
  BuildToolbar();
  results_ = CreateWindowExW(
      WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
      WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_NOSORTHEADER | LVS_SHOWSELALWAYS,
      0, 0, 10, 10, main_,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kResultsId)), inst, nullptr);
  ListView_SetExtendedListViewStyle(results_,
                                    LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  const wchar_t* heads[] = {L"Image", L"Block", L"Result"};
  const int widths[] = {110, 44, 500};
  for (int i = 0; i < 3; ++i) {
    LVCOLUMNW c = {};
    c.mask = LVCF_TEXT | LVCF_WIDTH;
    c.pszText = const_cast<wchar_t*>(heads[i]);
    c.cx = widths[i];
    ListView_InsertColumn(results_, i, &c);
  }
  status_ = CreateWindowExW(
      0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP, 0, 0, 10,
      10, main_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStatusId)), inst,
      nullptr);
  if (font_) {
    SendMessageW(results_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    SendMessageW(status_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  }
  SetLayout(options_.layout ? options_.layout : 1);
  if (show) {
    ShowWindow(main_, SW_SHOW);
    UpdateWindow(main_);
  }
  UpdateStatus();
  return true;
}

void Workbench::BuildMenu() {
  HMENU file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, cmd::Open, L"&Open...\tCtrl+O");
  AppendMenuW(file, MF_STRING, cmd::SavePanel, L"&Save panel...\tCtrl+S");
  AppendMenuW(file, MF_STRING, cmd::ExportResults,
              L"&Export results...\tCtrl+E");
  AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(file, MF_STRING, cmd::Exit, L"E&xit");
  HMENU edit = CreatePopupMenu();
  AppendMenuW(edit, MF_STRING, cmd::CopyResults, L"&Copy results\tCtrl+C");
  layoutMenu_ = CreatePopupMenu();
  for (int i = 0; i < 6; ++i)
    AppendMenuW(layoutMenu_, MF_STRING, cmd::Layout1 + i,
                (std::to_wstring(kLayouts[i]) +
                 (kLayouts[i] == 1 ? L" panel" : L" panels"))
                    .c_str());
  panelImageMenu_ = CreatePopupMenu();
  AppendMenuW(panelImageMenu_, MF_STRING | MF_GRAYED, 0, L"(no image open)");
  HMENU view = CreatePopupMenu();
  AppendMenuW(view, MF_POPUP, reinterpret_cast<UINT_PTR>(layoutMenu_),
              L"&Layout");
  AppendMenuW(view, MF_POPUP, reinterpret_cast<UINT_PTR>(panelImageMenu_),
              L"&Image in this panel");
  AppendMenuW(view, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(view, MF_STRING, cmd::ZoomIn, L"Zoom &in\tCtrl++");
  AppendMenuW(view, MF_STRING, cmd::ZoomOut, L"Zoom &out\tCtrl+-");
  AppendMenuW(view, MF_STRING, cmd::OneToOne, L"&1:1\tCtrl+0");
  AppendMenuW(view, MF_STRING, cmd::Fit, L"&Fit to panel\tCtrl+F");
  AppendMenuW(view, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(view, MF_STRING, cmd::TurnLeft, L"Turn &left\tCtrl+L");
  AppendMenuW(view, MF_STRING, cmd::TurnRight, L"Turn &right\tCtrl+R");
  AppendMenuW(view, MF_STRING, cmd::Mirror, L"&Mirror\tCtrl+M");
  AppendMenuW(view, MF_STRING, cmd::FreeAngle, L"Free &angle...");
  HMENU image = CreatePopupMenu();
  AppendMenuW(image, MF_STRING, cmd::Calibration, L"&Calibration...");
  AppendMenuW(image, MF_STRING, cmd::SelectImage,
              L"&Selected (Ctrl+click in a panel)");
  HMENU analysis = CreatePopupMenu();
  AppendMenuW(analysis, MF_STRING, cmd::Analysis, kAnalysisName);
  menu_ = CreateMenu();
  AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
  AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), L"&Edit");
  AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(view), L"&View");
  AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(image), L"&Image");
  AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(analysis),
              L"&Analysis");
}

void Workbench::BuildToolbar() {
  HINSTANCE inst = GetModuleHandleW(nullptr);
  int x = kGap;
  for (size_t i = 0; i < std::size(kToolbar); ++i) {
    const ToolbarButton& b = kToolbar[i];
    HWND h = CreateWindowExW(
        0, L"BUTTON", b.text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, x, 3,
        b.width, kToolbarH - 6, main_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(b.command)), inst,
        nullptr);
    if (font_) SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font_), 0);
    toolbar_.push_back(h);
    x += b.width + 2;
  }
}

// ---- layout ----

HWND Workbench::Panel(int panel) const {
  return panel >= 0 && panel < zarvek::kMaxPanels ? panels_[panel] : nullptr;
}

int Workbench::PanelImage(int panel) const {
  return panel >= 0 && panel < layout_ ? panelImage_[panel] : -1;
}

void Workbench::SetLayout(int panels) {
  if (!IsLayout(panels)) return;
  layout_ = panels;
  if (active_ >= layout_) active_ = 0;
  ApplyPanels();
  LayoutChildren();
  UpdateMenuChecks();
  UpdateStatus();
}

void Workbench::SetPanelSize(int w, int h) {
  int cols, rows;
  LayoutGrid(layout_, &cols, &rows);
  RECT r = {0, 0, w * cols + kGap * (cols + 1) + kResultsW + kGap,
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
  const int areaW = std::max<int>(0, c.right - kResultsW - kGap);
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
}

// ---- images ----

bool Workbench::AddImageFile(const std::wstring& path, std::wstring* error,
                             bool grow) {
  try {
    return AddImage(path, error, grow);
  } catch (const std::bad_alloc&) {
    *error = L"There is not enough memory for this picture.";
    return false;
  }
}

bool Workbench::AddImage(const std::wstring& path, std::wstring* error,
                         bool grow) {
  refhost::DecodedFile file;
  if (!refhost::ReadImageFile(path, &file, error)) return false;
  refhost::ImageSetup setup;
  setup.fileName = RecordFileName(path);
  setup.width = file.picture->width;
  setup.height = file.picture->height;
  setup.viewWidth = viewW_ > 0 ? viewW_ : setup.width;
  setup.viewHeight = viewH_ > 0 ? viewH_ : setup.height;
  setup.picture = refhost::Picture::Decoded;
  setup.decoded = file.picture;
  setup.fillColor = kOutside;
  std::memcpy(setup.kindCode, "IMG ", 4);
  std::memcpy(setup.altKindCode, "IMG ", 4);
  // Calibrated from the file where it records a pixel size (micrometres),
  // else one pixel is one unit.
  setup.magnification = 1000;
  setup.calibration = CalibrationFor(
      file.hasPixelSize ? file.pixelMicrometres : 1.0, 1000, setup.width);
  const int image = host_->AddImage(setup);
  OpenImage o;
  o.path = path;
  o.hasPixelSize = file.hasPixelSize;
  o.pixelMicrometres = file.pixelMicrometres;
  o.view = CentredView(*host_->Image(image));
  images_.push_back(o);
  // The first panel without an image takes it; with none free, the grid
  // grows when it may and can.
  int panel = -1;
  for (int p = 0; p < layout_ && panel < 0; ++p)
    if (panelImage_[p] < 0) panel = p;
  if (panel < 0 && grow && layout_ < zarvek::kMaxPanels) {
    panel = layout_;
    panelImage_[panel] = image;
    SetLayout(LayoutFor(layout_ + 1));
  }
  ApplyImageView(image);
  if (panel >= 0) ShowInPanel(panel, image);
  // The image menu of the panels.
  while (GetMenuItemCount(panelImageMenu_) > 0)
    DeleteMenu(panelImageMenu_, 0, MF_BYPOSITION);
  for (int i = 0; i < ImageCount(); ++i)
    AppendMenuW(
        panelImageMenu_, MF_STRING, cmd::PanelImage0 + i,
        (std::to_wstring(i + 1) + L" " + BaseName(images_[i].path)).c_str());
  UpdateMenuChecks();
  UpdateStatus();
  return true;
}

int Workbench::ActiveImage() const { return PanelImage(active_); }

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

void Workbench::Zoom(double factor) {
  const int image = ActiveImage();
  if (image < 0) return;
  SetZoom(images_[image].view.zoom * factor);
}

void Workbench::SetZoom(double zoom) {
  const int image = ActiveImage();
  if (image < 0) return;
  ImageView& v = images_[image].view;
  v.fit = false;
  v.zoom = std::clamp(zoom, 1.0 / 64, 32.0);
  ApplyImageView(image);
  RepaintImage(image);
  UpdateStatus();
}

void Workbench::FitView() {
  const int image = ActiveImage();
  if (image < 0) return;
  ImageView& v = images_[image].view;
  const zarvek::ImageRecord& rec = *host_->Image(image);
  v.fit = true;
  v.centreX = (rec.ImageHdr.Width - 1) / 2.0;
  v.centreY = (rec.ImageHdr.Height - 1) / 2.0;
  ApplyImageView(image);
  RepaintImage(image);
  UpdateStatus();
}

void Workbench::Turn(int quarters) {
  const int image = ActiveImage();
  if (image < 0) return;
  ImageView& v = images_[image].view;
  v.orientation = Turned(v.orientation, quarters);
  ApplyImageView(image);
  RepaintImage(image);
  UpdateStatus();
}

void Workbench::Mirror() {
  const int image = ActiveImage();
  if (image < 0) return;
  ImageView& v = images_[image].view;
  v.orientation = Mirrored(v.orientation);
  ApplyImageView(image);
  RepaintImage(image);
  UpdateStatus();
}

void Workbench::SetFreeAngle(double degrees) {
  const int image = ActiveImage();
  if (image < 0) return;
  ImageView& v = images_[image].view;
  v.freeAngle = std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0);
  ApplyImageView(image);
  RepaintImage(image);
  UpdateStatus();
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
    const int32_t recalculate = 2;
    std::memcpy(reinterpret_cast<uint8_t*>(obj) + refhost::off::UpdateState,
                &recalculate, 4);
  }
  RepaintImage(image);
  UpdateStatus();
}

void Workbench::ToggleSelected(int image) {
  zarvek::ImageRecord* rec = host_->Image(image);
  if (!rec) return;
  rec->HostSelected = rec->HostSelected ? 0 : 1;
  InvalidateRect(main_, nullptr, FALSE);
  UpdateMenuChecks();
}

// ---- the analysis ----

bool Workbench::AnalysisOpen() const { return host_->AnalysisOpen(); }

bool Workbench::OpenAnalysis() {
  if (AnalysisOpen()) return true;
  // The tool window goes beside the main window where the screen has
  // room, else over the results pane.
  RECT r;
  GetWindowRect(main_, &r);
  const int screenW = GetSystemMetrics(SM_CXSCREEN);
  zarvek::ViewState* v = host_->View();
  if (r.right + 270 <= screenW) {
    v->ToolLeft = r.right + 6;
    v->ToolTop = r.top;
  } else {
    v->ToolLeft = std::max<LONG>(0, r.right - 280);
    v->ToolTop = r.top + 120;
  }
  host_->Open(zarvek::kKindDistance, 1);
  host_->Start();
  UpdateMenuChecks();
  UpdateStatus();
  return true;
}

void Workbench::CloseAnalysis() {
  if (!AnalysisOpen()) return;
  host_->Close(0);
  UpdateMenuChecks();
  UpdateStatus();
}

// ---- the five messages ----

void Workbench::OnHostMessage(const refhost::LoggedMessage& m) {
  using namespace zarvek;
  switch (m.msg) {
    case kMsgRedrawPanel: {
      // The host has repainted the display bitmap: show it now.
      const int32_t p = m.I32(0);
      if (p >= 0 && p < layout_) BlitPanel(p);
      break;
    }
    case kMsgRedrawPanels:
      for (int i = 0; i < kMaxPanels; ++i) {
        const int32_t p = m.I32(4 * i);
        if (p >= 0 && p < layout_) BlitPanel(p);
      }
      break;
    case kMsgHostControls:
      SetControlsEnabled(m.wParam == 0);
      return;
    case kMsgSetCursor: {
      cursor_ = cursors_->host.For(static_cast<int32_t>(m.wParam));
      POINT pt;
      GetCursorPos(&pt);
      HWND under = WindowFromPoint(pt);
      for (int p = 0; p < layout_; ++p)
        if (under == panels_[p]) SetCursor(cursor_);
      return;
    }
    case kMsgAnalysisEnded:
      // The analysis is over (closed here or by its own window); a
      // placement cut short leaves nothing locked.
      if (locked_) SetControlsEnabled(true);
      cursor_ = LoadCursorW(nullptr, IDC_ARROW);
      UpdateMenuChecks();
      UpdateStatus();
      break;
  }
  ScheduleResults();
}

void Workbench::ScheduleResults() {
  if (!resultsPending_ && main_) {
    resultsPending_ = true;
    PostMessageW(main_, kMsgRefreshResults, 0, 0);
  }
}

void Workbench::SetControlsEnabled(bool enabled) {
  locked_ = !enabled;
  const UINT flag = MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED);
  const int n = GetMenuItemCount(menu_);
  for (int i = 0; i < n; ++i) EnableMenuItem(menu_, i, flag);
  if (main_) DrawMenuBar(main_);
  for (HWND b : toolbar_) EnableWindow(b, enabled ? TRUE : FALSE);
}

bool Workbench::MenusEnabled() const {
  const int n = GetMenuItemCount(menu_);
  for (int i = 0; i < n; ++i)
    if (GetMenuState(menu_, i, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED))
      return false;
  return n > 0;
}

bool Workbench::MenusDisabled() const {
  const int n = GetMenuItemCount(menu_);
  for (int i = 0; i < n; ++i)
    if (!(GetMenuState(menu_, i, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)))
      return false;
  return n > 0;
}

bool Workbench::ToolbarEnabled() const {
  for (HWND b : toolbar_)
    if (!IsWindowEnabled(b)) return false;
  return !toolbar_.empty();
}

bool Workbench::ToolbarDisabled() const {
  for (HWND b : toolbar_)
    if (IsWindowEnabled(b)) return false;
  return !toolbar_.empty();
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

void Workbench::BlitPanel(int panel) {
  HWND h = panels_[panel];
  if (!h || !IsWindowVisible(h)) return;
  HDC dc = GetDC(h);
  if (!dc) return;
  RECT c;
  GetClientRect(h, &c);
  const int image = panelImage_[panel];
  HDC src = image >= 0 ? host_->Canvas(image) : nullptr;
  if (src) {
    GdiFlush();
    BitBlt(dc, 0, 0, std::min<LONG>(c.right, host_->BitmapWidth(image)),
           std::min<LONG>(c.bottom, host_->BitmapHeight(image)), src, 0, 0,
           SRCCOPY);
  } else {
    HBRUSH b = CreateSolidBrush(kOutside);
    FillRect(dc, &c, b);
    DeleteObject(b);
  }
  ReleaseDC(h, dc);
  ValidateRect(h, nullptr);
}

void Workbench::PaintFrames(HDC dc) {
  RECT c;
  GetClientRect(main_, &c);
  HBRUSH bg = CreateSolidBrush(kBackground);
  RECT band = {0, kToolbarH, c.right, c.bottom};
  FillRect(dc, &band, bg);
  RECT top = {0, 0, c.right, kToolbarH};
  FillRect(dc, &top, GetSysColorBrush(COLOR_BTNFACE));
  RECT bottom = {0, c.bottom - kStatusH, c.right, c.bottom};
  FillRect(dc, &bottom, GetSysColorBrush(COLOR_BTNFACE));
  DeleteObject(bg);
  for (int p = 0; p < layout_; ++p) {
    const int image = panelImage_[p];
    const bool selected = image >= 0 && host_->Image(image)->HostSelected != 0;
    if (p != active_ && !selected) continue;
    HBRUSH b = CreateSolidBrush(selected ? kSelectedFrame : kActiveFrame);
    RECT r = panelRect_[p];
    InflateRect(&r, 3, 3);
    FrameRect(dc, &r, b);
    InflateRect(&r, -1, -1);
    FrameRect(dc, &r, b);
    if (p == active_ && selected) {
      HBRUSH a = CreateSolidBrush(kActiveFrame);
      InflateRect(&r, -1, -1);
      FrameRect(dc, &r, a);
      DeleteObject(a);
    }
    DeleteObject(b);
  }
}

// ---- results ----

std::vector<ResultRow> Workbench::Results() {
  std::vector<ResultRow> rows;
  for (int i = 0; i < ImageCount(); ++i)
    AppendImageResults(i, images_[i].path, host_->Objects(i), &rows);
  return rows;
}

void Workbench::RefreshResults() {
  resultsPending_ = false;
  std::vector<ResultRow> rows = Results();
  if (rows == shownRows_) return;
  // Only rows that changed are written; the list view repaints just
  // those (a placement changes one row per move).
  const int have = ListView_GetItemCount(results_);
  for (int i = have - 1; i >= static_cast<int>(rows.size()); --i)
    ListView_DeleteItem(results_, i);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i < shownRows_.size() && rows[i] == shownRows_[i]) continue;
    const ResultRow& r = rows[i];
    std::wstring cells[3];
    cells[0] = std::to_wstring(r.image + 1) + L" " + BaseName(r.file);
    cells[1] = std::wstring(1, static_cast<wchar_t>(r.letter));
    for (const std::string& l : r.lines) {
      if (l.empty()) continue;
      if (!cells[2].empty()) cells[2] += L"   ";
      cells[2] += Wide(l);
    }
    if (static_cast<int>(i) >= ListView_GetItemCount(results_)) {
      LVITEMW item = {};
      item.mask = LVIF_TEXT;
      item.iItem = static_cast<int>(i);
      item.pszText = const_cast<wchar_t*>(cells[0].c_str());
      ListView_InsertItem(results_, &item);
    }
    for (int c = 0; c < 3; ++c)
      ListView_SetItemText(results_, static_cast<int>(i), c,
                           const_cast<wchar_t*>(cells[c].c_str()));
  }
  shownRows_ = std::move(rows);
}

bool Workbench::WriteResults(const std::wstring& csvPath) {
  const std::string csv = ResultsCsv(Results());
  HANDLE h = CreateFileW(csvPath.c_str(), GENERIC_WRITE, 0, nullptr,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD wrote = 0;
  const BOOL ok =
      WriteFile(h, csv.data(), static_cast<DWORD>(csv.size()), &wrote, nullptr);
  CloseHandle(h);
  return ok && wrote == csv.size();
}

bool Workbench::SavePanel(int panel, const std::wstring& pngPath) {
  if (PanelImage(panel) < 0) return false;
  return host_->SavePanelPng(panel, pngPath);
}

void Workbench::CopyResults() {
  const std::wstring text = ResultsTsv(Results());
  if (!OpenClipboard(main_)) return;
  EmptyClipboard();
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (mem) {
    void* p = GlobalLock(mem);
    std::memcpy(p, text.c_str(), bytes);
    GlobalUnlock(mem);
    if (!SetClipboardData(CF_UNICODETEXT, mem)) GlobalFree(mem);
  }
  CloseClipboard();
}

// ---- menus and status ----

void Workbench::UpdateMenuChecks() {
  if (!menu_) return;
  for (int i = 0; i < 6; ++i)
    CheckMenuItem(
        layoutMenu_, cmd::Layout1 + i,
        MF_BYCOMMAND | (kLayouts[i] == layout_ ? MF_CHECKED : MF_UNCHECKED));
  const int image = ActiveImage();
  for (int i = 0; i < ImageCount(); ++i)
    CheckMenuItem(panelImageMenu_, cmd::PanelImage0 + i,
                  MF_BYCOMMAND | (i == image ? MF_CHECKED : MF_UNCHECKED));
  const bool sel = image >= 0 && host_->Image(image)->HostSelected;
  CheckMenuItem(menu_, cmd::SelectImage,
                MF_BYCOMMAND | (sel ? MF_CHECKED : MF_UNCHECKED));
  CheckMenuItem(menu_, cmd::Analysis,
                MF_BYCOMMAND | (AnalysisOpen() ? MF_CHECKED : MF_UNCHECKED));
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
    s += BaseName(o.path) + L"  " + std::to_wstring(rec.ImageHdr.Width) +
         L" x " + std::to_wstring(rec.ImageHdr.Height) + L"  zoom " +
         FormatNumber(static_cast<double>(rec.ViewHdr.Magnification) /
                      rec.ImageHdr.Magnification) +
         L"  one pixel = " + FormatNumber(k) + (o.hasPixelSize ? L" um" : L"");
  }
  s += AnalysisOpen() ? L"   |   measuring: drag on a panel; right-drag pans"
                      : L"   |   drag pans, wheel zooms, Ctrl+click selects";
  SetWindowTextW(status_, s.c_str());
}

// ---- dialogs ----

void Workbench::OpenFilesDialog() {
  std::vector<wchar_t> buf(65536, L'\0');
  OPENFILENAMEW ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = main_;
  ofn.lpstrFilter =
      L"Pictures\0*.png;*.tif;*.tiff;*.jpg;*.jpeg;*.bmp;*.gif\0All "
      L"files\0*.*\0";
  ofn.lpstrFile = buf.data();
  ofn.nMaxFile = static_cast<DWORD>(buf.size());
  ofn.lpstrTitle = L"Open images";
  ofn.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST |
              OFN_HIDEREADONLY;
  if (!GetOpenFileNameW(&ofn)) return;
  // One name: the whole path. Several: the folder, then each name.
  std::vector<std::wstring> parts;
  for (const wchar_t* p = buf.data(); *p; p += wcslen(p) + 1)
    parts.push_back(p);
  std::vector<std::wstring> files;
  if (parts.size() == 1) {
    files = parts;
  } else {
    std::wstring dir = parts[0];
    if (!dir.empty() && dir.back() != L'\\') dir += L'\\';
    for (size_t i = 1; i < parts.size(); ++i) files.push_back(dir + parts[i]);
  }
  for (const std::wstring& f : files) {
    std::wstring error;
    if (!AddImageFile(f, &error))
      MessageBoxW(main_, (L"Cannot open " + f + L"\n\n" + error).c_str(),
                  kTitle, MB_OK | MB_ICONWARNING);
  }
}

void Workbench::ExportDialog() {
  wchar_t name[MAX_PATH] = L"results.csv";
  OPENFILENAMEW ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = main_;
  ofn.lpstrFilter = L"CSV files\0*.csv\0All files\0*.*\0";
  ofn.lpstrFile = name;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrDefExt = L"csv";
  ofn.lpstrTitle = L"Export results";
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetSaveFileNameW(&ofn)) return;
  if (!WriteResults(name))
    MessageBoxW(main_, (L"Cannot write " + std::wstring(name)).c_str(), kTitle,
                MB_OK | MB_ICONWARNING);
}

void Workbench::SavePanelDialog() {
  const int image = ActiveImage();
  if (image < 0) return;
  std::wstring base = BaseName(images_[image].path);
  size_t dot = base.rfind(L'.');
  if (dot != std::wstring::npos) base.resize(dot);
  base += L"-panel" + std::to_wstring(active_ + 1) + L".png";
  wchar_t name[MAX_PATH] = {};
  wcsncpy(name, base.c_str(), MAX_PATH - 1);
  OPENFILENAMEW ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = main_;
  ofn.lpstrFilter = L"PNG pictures\0*.png\0";
  ofn.lpstrFile = name;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrDefExt = L"png";
  ofn.lpstrTitle = L"Save panel";
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetSaveFileNameW(&ofn)) return;
  if (!SavePanel(active_, name))
    MessageBoxW(main_, (L"Cannot write " + std::wstring(name)).c_str(), kTitle,
                MB_OK | MB_ICONWARNING);
}

namespace {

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

INT_PTR CALLBACK CalibrationProc(HWND dlg, UINT msg, WPARAM wp,
                                 LPARAM lp) noexcept {
  auto* st =
      reinterpret_cast<CalibrationState*>(GetWindowLongPtrW(dlg, DWLP_USER));
  try {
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
          std::wstring text =
              ReadCalibration(dlg, &c, &m)
                  ? L"One pixel is " +
                        FormatNumber(PixelLength(c, m, rec.ImageHdr.Width)) +
                        L" long (in the calibration's unit)."
                  : L"Enter a calibration above 0 and a magnification of "
                    L"1 to 32767.";
          SetDlgItemTextW(dlg, IDC_CAL_PIXEL, text.c_str());
          EnableWindow(GetDlgItem(dlg, IDOK), text[0] == L'O');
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
  } catch (...) {
  }
  return FALSE;
}

INT_PTR CALLBACK AngleProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) noexcept {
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

// ---- commands ----

void Workbench::OnCommand(int id) {
  // While the plug-in holds the host's controls, none of them acts (an
  // accelerator key included).
  if (locked_) return;
  if (id >= cmd::Layout1 && id < cmd::Layout1 + 6) {
    SetLayout(kLayouts[id - cmd::Layout1]);
    return;
  }
  if (id >= cmd::PanelImage0 && id < cmd::PanelImage0 + ImageCount()) {
    ShowInPanel(active_, id - cmd::PanelImage0);
    return;
  }
  switch (id) {
    case cmd::Open:
      OpenFilesDialog();
      break;
    case cmd::ExportResults:
      ExportDialog();
      break;
    case cmd::SavePanel:
      SavePanelDialog();
      break;
    case cmd::Exit:
      PostMessageW(main_, WM_CLOSE, 0, 0);
      break;
    case cmd::CopyResults:
      CopyResults();
      break;
    case cmd::NextLayout: {
      int next = kLayouts[0];
      for (int l : kLayouts)
        if (l > layout_) {
          next = l;
          break;
        }
      SetLayout(next);
      break;
    }
    case cmd::ZoomIn:
      Zoom(kZoomStep);
      break;
    case cmd::ZoomOut:
      Zoom(1 / kZoomStep);
      break;
    case cmd::OneToOne:
      SetZoom(1);
      break;
    case cmd::Fit:
      FitView();
      break;
    case cmd::TurnLeft:
      Turn(-1);
      break;
    case cmd::TurnRight:
      Turn(1);
      break;
    case cmd::Mirror:
      Mirror();
      break;
    case cmd::FreeAngle:
      FreeAngleDialog();
      break;
    case cmd::Calibration:
      CalibrationDialog();
      break;
    case cmd::SelectImage:
      ToggleSelected(ActiveImage());
      break;
    case cmd::Analysis:
      if (AnalysisOpen())
        CloseAnalysis();
      else
        OpenAnalysis();
      break;
  }
}

// ---- window procedures ----

LRESULT CALLBACK Workbench::MainProc(HWND h, UINT msg, WPARAM wp,
                                     LPARAM lp) noexcept {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(h, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* self =
      reinterpret_cast<Workbench*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (!self) return DefWindowProcW(h, msg, wp, lp);
  try {
    if (!self->main_) self->main_ = h;
    return self->OnMain(msg, wp, lp);
  } catch (...) {
    return DefWindowProcW(h, msg, wp, lp);
  }
}

LRESULT Workbench::OnMain(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == queryMessage_ && queryMessage_ != 0) {
    switch (wp) {
      case query::Controls: {
        LRESULT r = 0;
        if (MenusEnabled()) r |= query::MenuAllEnabled;
        if (MenusDisabled()) r |= query::MenuAllDisabled;
        if (AnalysisOpen()) r |= query::AnalysisOpen;
        if (ToolbarEnabled()) r |= query::ToolbarAllEnabled;
        if (ToolbarDisabled()) r |= query::ToolbarAllDisabled;
        return r;
      }
      case query::ResultRows:
        return static_cast<LRESULT>(Results().size());
      case query::Images:
        return ImageCount();
      case query::Layout:
        return layout_;
    }
    return -1;
  }
  switch (msg) {
    case WM_SIZE:
      LayoutChildren();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_GETMINMAXINFO: {
      // Large grids of large panels may need more than the screen.
      auto* mm = reinterpret_cast<MINMAXINFO*>(lp);
      mm->ptMaxTrackSize = {32767, 32767};
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(main_, &ps);
      PaintFrames(dc);
      EndPaint(main_, &ps);
      return 0;
    }
    case WM_COMMAND:
      if (lp == 0 || HIWORD(wp) == BN_CLICKED) OnCommand(LOWORD(wp));
      return 0;
    case kMsgRefreshResults:
      RefreshResults();
      return 0;
    case WM_CLOSE:
      // The analysis ends as the menu ends it; a placement in progress is
      // cut short and the host's controls come back.
      CloseAnalysis();
      DestroyWindow(main_);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(main_, msg, wp, lp);
}

uint8_t Workbench::ShiftState(WPARAM wp) const {
  uint8_t s = 0;
  if (wp & MK_SHIFT) s |= 1;
  if (GetKeyState(VK_MENU) < 0) s |= 2;
  if (wp & MK_CONTROL) s |= 4;
  if (wp & MK_LBUTTON) s |= 8;
  if (wp & MK_RBUTTON) s |= 16;
  if (wp & MK_MBUTTON) s |= 32;
  return s;
}

LRESULT CALLBACK Workbench::PanelProc(HWND h, UINT msg, WPARAM wp,
                                      LPARAM lp) noexcept {
  auto* self =
      reinterpret_cast<Workbench*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (!self) return DefWindowProcW(h, msg, wp, lp);
  try {
    const int panel = GetDlgCtrlID(h) - kPanelId0;
    return self->OnPanel(panel, h, msg, wp, lp);
  } catch (...) {
    return DefWindowProcW(h, msg, wp, lp);
  }
}

LRESULT Workbench::OnPanel(int panel, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  const int x = static_cast<short>(LOWORD(lp));
  const int y = static_cast<short>(HIWORD(lp));
  const bool open = AnalysisOpen();
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(h, &ps);
      EndPaint(h, &ps);
      BlitPanel(panel);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_SETCURSOR:
      if (LOWORD(lp) == HTCLIENT) {
        SetCursor(open ? cursor_ : LoadCursorW(nullptr, IDC_ARROW));
        return TRUE;
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: {
      SetFocus(h);
      SetActivePanel(panel);
      const bool twice = msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK ||
                         msg == WM_MBUTTONDBLCLK;
      const uint8_t button =
          msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK   ? 0
          : msg == WM_RBUTTONDOWN || msg == WM_RBUTTONDBLCLK ? 1
                                                             : 2;
      // Ctrl+click is the host's own: it (de)selects the image, and
      // neither its press nor its release reaches the plug-in.
      if (button == 0 && (wp & MK_CONTROL)) {
        ToggleSelected(PanelImage(panel));
        ctrlClick_ = true;
        return 0;
      }
      SetCapture(h);
      if (button == 1 || (button == 0 && !open)) {
        panPanel_ = panel;
        panFrom_ = {x, y};
      }
      if (open) {
        // The second press of a double click: the double click first,
        // then the press with its double-click bit.
        const uint8_t shift = ShiftState(wp) | (twice ? 64 : 0);
        if (twice && button == 0) host_->DblClick(panel, x, y, shift);
        host_->MouseDown(panel, x, y, button, shift);
      }
      clickPanel_ = button == 0 ? panel : -1;
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      const uint8_t button = msg == WM_LBUTTONUP   ? 0
                             : msg == WM_RBUTTONUP ? 1
                                                   : 2;
      if (button == 0 && ctrlClick_) {
        ctrlClick_ = false;
        return 0;
      }
      if (panPanel_ == panel && (button == 1 || (button == 0 && !open)))
        panPanel_ = -1;
      if (!(wp & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) && GetCapture() == h)
        ReleaseCapture();
      if (open) {
        host_->MouseUp(panel, x, y, button, ShiftState(wp));
        // A left press and release on one panel make a click.
        if (button == 0 && clickPanel_ == panel && AnalysisOpen())
          host_->Click(panel, x, y, ShiftState(wp));
      }
      if (button == 0) clickPanel_ = -1;
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (panPanel_ == panel) {
        const int image = PanelImage(panel);
        zarvek::ImageRecord* rec = host_->Image(image);
        if (rec && (x != panFrom_.x || y != panFrom_.y)) {
          const refhost::ViewMap m = refhost::MapOf(*rec);
          double x0, y0, x1, y1;
          refhost::ViewToImageReal(m, panFrom_.x, panFrom_.y, &x0, &y0);
          refhost::ViewToImageReal(m, x, y, &x1, &y1);
          ImageView& v = images_[image].view;
          v.centreX -= x1 - x0;
          v.centreY -= y1 - y0;
          panFrom_ = {x, y};
          ApplyImageView(image);
          RepaintImage(image);
        }
      }
      if (open) host_->MouseMove(panel, x, y, ShiftState(wp));
      return 0;
    }
    case WM_CAPTURECHANGED:
      panPanel_ = -1;
      return 0;
    case WM_MOUSEWHEEL: {
      // The plug-in has the first word: its flag says whether the host
      // may zoom.
      uint8_t flag = 1;
      if (open) host_->Wheel(flag);
      if (flag && !locked_) {
        SetActivePanel(panel);
        Zoom(GET_WHEEL_DELTA_WPARAM(wp) > 0 ? kZoomStep : 1 / kZoomStep);
      }
      return 0;
    }
    case WM_KEYDOWN:
      if (open) {
        uint8_t shift = 0;
        if (GetKeyState(VK_SHIFT) < 0) shift |= 1;
        if (GetKeyState(VK_MENU) < 0) shift |= 2;
        if (GetKeyState(VK_CONTROL) < 0) shift |= 4;
        host_->KeyDown(static_cast<uint16_t>(wp), shift);
      }
      return 0;
    case WM_KEYUP:
    case WM_CHAR:
      if (open) {
        uint8_t shift = 0;
        if (GetKeyState(VK_SHIFT) < 0) shift |= 1;
        if (GetKeyState(VK_MENU) < 0) shift |= 2;
        if (GetKeyState(VK_CONTROL) < 0) shift |= 4;
        if (msg == WM_KEYUP)
          host_->KeyUp(static_cast<uint16_t>(wp), shift);
        else
          host_->KeyPress(static_cast<uint16_t>(wp), shift);
      }
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

int Workbench::Run() {
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    // The host's keys are the host's windows' only: the plug-in's windows
    // keep theirs (Ctrl+C in an edit copies the edit's text).
    const bool ours = m.hwnd == main_ || IsChild(main_, m.hwnd);
    if (accel_ && ours && TranslateAcceleratorW(main_, accel_, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return 0;
}

}  // namespace workbench
