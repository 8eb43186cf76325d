// The workbench's creation and menus: the window classes, the plug-in
// loaded, the main window with its menu bar, toolbar, results pane and
// status line, the host's controls locked and unlocked for the plug-in,
// the analysis opened and closed, the plug-in's five messages, and the
// message loop.
#include "workbench.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>

#include "workbench_internal.h"

namespace workbench {

// The extern declarations in workbench.h give these constants external linkage; a const at
// namespace scope would otherwise be local to this file.
const wchar_t kMainClass[] = L"ZarvekWorkbench";
const wchar_t kAnalysisName[] = L"距離・角度計測";
const wchar_t kUnreadTitle[] = L"Pictures not opened";
const wchar_t kHowToTitle[] = L"How to measure";

namespace {

struct ToolbarButton {
  int command;
  const wchar_t* text;
  int width;
};
// BuildToolbar places the buttons from left to right in this order; the last figure is the width
// in pixels.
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

}  // namespace

// ---- construction ----

Workbench::Workbench(const Options& options)
    : options_(options), host_(new refhost::Host()), cursors_(new Cursors()) {
  // The array has no initialiser in the class, and 0 would be a valid image index, so each panel
  // is set to -1, no image.
  std::fill(std::begin(panelImage_), std::end(panelImage_), -1);
  cursor_ = LoadCursorW(nullptr, IDC_ARROW);
  // A long-running host keeps no log; it acts on every message at once.
  host_->SetLogging(false);
  // Redraw requests come with every mouse move while placing; the view
  // only changes with the host's own commands.
  host_->SetRenderCache(true);
  // Zoomed out, thin lines and fine grids stay visible; at and above 1:1
  // every picture pixel stays crisp.
  host_->SetAreaDownscale(true);
  // The callback captures this, so it must be detached before the workbench's members go; the
  // destructor does that.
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
  // Detached after Close, so messages sent while the analysis ends are still handled, and before
  // the window and the host go, so none reaches a half-destroyed workbench.
  host_->SetMessageObserver(nullptr);
  if (main_ && IsWindow(main_)) DestroyWindow(main_);
  host_.reset();
  // The menu bar went with the main window; the font and the keys go
  // after it (their owners are members).
}

bool Workbench::Create(bool show, std::wstring* error) {
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&icc);
  HINSTANCE inst = GetModuleHandleW(nullptr);
  if (!RegisterClasses(inst, error) || !LoadPlugin(error)) return false;
  classes_ = FindMeasurementClasses(host_->Module());
  queryMessage_ = RegisterWindowMessageW(kQueryMessage);
  NONCLIENTMETRICSW ncm = {};
  ncm.cbSize = sizeof ncm;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0))
    font_.reset(CreateFontIndirectW(&ncm.lfMessageFont));
  // The main window owns its menu bar once it is made with it.
  zarvek::UniqueMenu bar = BuildMenu();
  main_ = CreateWindowExW(0, kMainClass, kTitle,
                          WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 1000,
                          720, nullptr, bar.get(), inst, this);
  if (!main_) {
    *error = L"cannot create the main window";
    return false;
  }
  bar.release();
  host_->UseAppWindow(main_);
  // Zooming a large picture never waits for its reduced copy.
  host_->SetBackgroundReduction(main_, kMsgReductionsReady);
  BuildAccelerators();
  for (int p = 0; p < zarvek::kMaxPanels; ++p) {
    panels_[p] = CreateWindowExW(
        0, kPanelClass, L"", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 10, 10, main_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPanelId0 + p)), inst,
        this);
  }
  BuildToolbar();
  BuildResultsPane(inst);
  status_ = CreateWindowExW(
      0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP, 0, 0, 10,
      10, main_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStatusId)), inst,
      nullptr);
  if (font_) {
    const auto font = reinterpret_cast<WPARAM>(font_.get());
    SendMessageW(results_, WM_SETFONT, font, FALSE);
    SendMessageW(status_, WM_SETFONT, font, FALSE);
  }
  SetLayout(options_.layout ? options_.layout : 1);
  if (show) {
    ShowWindow(main_, SW_SHOW);
    UpdateWindow(main_);
  }
  UpdateStatus();
  return true;
}

// The main window's class and the panels' class, each registered once a
// process.
bool Workbench::RegisterClasses(HINSTANCE inst, std::wstring* error) {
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
  return true;
}

// The plug-in named by the options, else Zarvek.dll beside the workbench,
// loaded and checked for the family's exports.
bool Workbench::LoadPlugin(std::wstring* error) {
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
  return true;
}

void Workbench::BuildAccelerators() {
  ACCEL keys[] = {
      {FCONTROL | FVIRTKEY, 'O', cmd::Open},
      {FCONTROL | FVIRTKEY, 'S', cmd::SaveMeasurements},
      {FCONTROL | FSHIFT | FVIRTKEY, 'S', cmd::SaveMeasurementsAs},
      {FCONTROL | FSHIFT | FVIRTKEY, 'P', cmd::SavePanel},
      {FCONTROL | FVIRTKEY, 'E', cmd::ExportResults},
      {FCONTROL | FVIRTKEY, 'W', cmd::ClosePicture},
      {FCONTROL | FVIRTKEY, 'C', cmd::CopyResults},
      {FCONTROL | FVIRTKEY, 'Z', cmd::Undo},
      {FCONTROL | FVIRTKEY, 'Y', cmd::Redo},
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
  accel_.reset(
      CreateAcceleratorTableW(keys, static_cast<int>(std::size(keys))));
}

// The results pane: a report list view with its columns.
void Workbench::BuildResultsPane(HINSTANCE inst) {
  results_ = CreateWindowExW(
      WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
      WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_NOSORTHEADER | LVS_SHOWSELALWAYS,
      0, 0, 10, 10, main_,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kResultsId)), inst, nullptr);
  ListView_SetExtendedListViewStyle(
      results_, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_LABELTIP);
  const wchar_t* heads[kPaneColumns] = {L"Image",
                                        L"Block",
                                        L"Kind",
                                        L"Distance 1-2",
                                        L"Distance 1-3",
                                        L"Angle",
                                        L"Label (F2 or double-click)"};
  const int widths[kPaneColumns] = {90, 44, 70, 90, 90, 60, 150};
  for (int i = 0; i < kPaneColumns; ++i) {
    LVCOLUMNW c = {};
    c.mask = LVCF_TEXT | LVCF_WIDTH;
    c.pszText = const_cast<wchar_t*>(heads[i]);
    c.cx = widths[i];
    ListView_InsertColumn(results_, i, &c);
  }
}

zarvek::UniqueMenu Workbench::BuildMenu() {
  HMENU file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, cmd::Open, L"&Open...\tCtrl+O");
  AppendMenuW(file, MF_STRING, cmd::OpenMeasurements, L"Open &measurements...");
  AppendMenuW(file, MF_STRING, cmd::SaveMeasurements,
              L"&Save measurements\tCtrl+S");
  AppendMenuW(file, MF_STRING, cmd::SaveMeasurementsAs,
              L"Save measurements &as...\tCtrl+Shift+S");
  AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(file, MF_STRING, cmd::SavePanel, L"Save pa&nel...\tCtrl+Shift+P");
  AppendMenuW(file, MF_STRING, cmd::ExportPicture, L"Export &picture...");
  AppendMenuW(file, MF_STRING, cmd::ExportResults,
              L"&Export results...\tCtrl+E");
  AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(file, MF_STRING, cmd::ClosePicture, L"&Close picture\tCtrl+W");
  AppendMenuW(file, MF_STRING, cmd::Exit, L"E&xit");
  HMENU edit = CreatePopupMenu();
  AppendMenuW(edit, MF_STRING | MF_GRAYED, cmd::Undo, L"&Undo\tCtrl+Z");
  AppendMenuW(edit, MF_STRING | MF_GRAYED, cmd::Redo, L"&Redo\tCtrl+Y");
  AppendMenuW(edit, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(edit, MF_STRING, cmd::CopyResults, L"&Copy results\tCtrl+C");
  HMENU layout = CreatePopupMenu();
  for (int i = 0; i < 6; ++i)
    AppendMenuW(layout, MF_STRING, cmd::Layout1 + i,
                (std::to_wstring(kLayouts[i]) +
                 (kLayouts[i] == 1 ? L" panel" : L" panels"))
                    .c_str());
  HMENU panelImage = CreatePopupMenu();
  AppendMenuW(panelImage, MF_STRING | MF_GRAYED, 0, L"(no image open)");
  HMENU view = CreatePopupMenu();
  // The image menu at kPanelImageItem.
  AppendMenuW(view, MF_POPUP, reinterpret_cast<UINT_PTR>(layout), L"&Layout");
  AppendMenuW(view, MF_POPUP, reinterpret_cast<UINT_PTR>(panelImage),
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
  HMENU help = CreatePopupMenu();
  AppendMenuW(help, MF_STRING, cmd::HowToMeasure, L"&How to measure");
  // The bar owns its pop-up menus; View is at kViewMenu.
  zarvek::UniqueMenu bar(CreateMenu());
  HMENU b = bar.get();
  AppendMenuW(b, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
  AppendMenuW(b, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), L"&Edit");
  AppendMenuW(b, MF_POPUP, reinterpret_cast<UINT_PTR>(view), L"&View");
  AppendMenuW(b, MF_POPUP, reinterpret_cast<UINT_PTR>(image), L"&Image");
  AppendMenuW(b, MF_POPUP, reinterpret_cast<UINT_PTR>(analysis), L"&Analysis");
  AppendMenuW(b, MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"&Help");
  return bar;
}

HMENU Workbench::MenuBar() const { return main_ ? GetMenu(main_) : nullptr; }

HMENU Workbench::PanelImageMenu() const {
  // Pop-ups are reached by position, so moving an entry in BuildMenu means changing kViewMenu or
  // kPanelImageItem with it.
  return GetSubMenu(GetSubMenu(MenuBar(), kViewMenu), kPanelImageItem);
}

void Workbench::BuildToolbar() {
  HINSTANCE inst = GetModuleHandleW(nullptr);
  int x = kGap;
  for (size_t i = 0; i < std::size(kToolbar); ++i) {
    const ToolbarButton& b = kToolbar[i];
    // The button's identifier is the command number itself, so a click sends the same WM_COMMAND
    // number as the menu entry.
    HWND h = CreateWindowExW(
        0, L"BUTTON", b.text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, x, 3,
        b.width, kToolbarH - 6, main_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(b.command)), inst,
        nullptr);
    if (font_)
      SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), 0);
    toolbar_.push_back(h);
    // Two pixels separate the buttons: the first is 56 wide, so the second starts 58 further
    // right.
    x += b.width + 2;
  }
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
  // With the right edge at 1000 on a screen 1920 wide, 1270 fits and the tool goes to 1006. With
  // the edge at 1900, 2170 does not fit, so it goes to 1620, 120 below the window's top. The
  // position is set before Open so that it is there when the analysis starts.
  if (r.right + 270 <= screenW) {
    v->ToolLeft = r.right + 6;
    v->ToolTop = r.top;
  } else {
    v->ToolLeft = std::max<LONG>(0, r.right - 280);
    v->ToolTop = r.top + 120;
  }
  host_->Open(zarvek::kKindDistance, 1);
  host_->Start();
  KeepToolOffResults();
  SetTimer(main_, kToolStatusTimer, kToolStatusMs, nullptr);
  UpdateMenuChecks();
  UpdateStatus();
  return true;
}

void Workbench::CloseAnalysis() {
  if (!AnalysisOpen()) return;
  host_->Close(0);
  KillTimer(main_, kToolStatusTimer);
  UpdateMenuChecks();
  UpdateStatus();
}

// ---- the five messages ----

void Workbench::OnHostMessage(const refhost::LoggedMessage& m) {
  using namespace zarvek;
  switch (m.msg) {
    case kMsgRedrawPanel: {
      // The host has repainted the display bitmap: show it now.
      const int32_t p = m.As<RedrawPanelRequest>().Panel;
      if (p >= 0 && p < layout_) BlitPanel(p);
      break;
    }
    case kMsgRedrawPanels:
      for (int32_t p : m.As<RedrawPanelsRequest>().Panels)
        if (p >= 0 && p < layout_) BlitPanel(p);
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
      // The end of an analysis closed here arrives after the next one
      // opened (a picture closed, say): that one goes on.
      if (AnalysisOpen()) break;
      // The analysis is over (closed here or by its own window); a
      // placement cut short leaves nothing locked.
      if (locked_) SetControlsEnabled(true);
      cursor_ = LoadCursorW(nullptr, IDC_ARROW);
      KillTimer(main_, kToolStatusTimer);
      UpdateMenuChecks();
      UpdateStatus();
      break;
  }
  ScheduleResults();
}

void Workbench::ScheduleResults() {
  // Many messages lead to one refresh: the flag stays set until RefreshResults clears it, and
  // posting lets the current message finish first. Ten redraws in a row thus read the results
  // once.
  if (!resultsPending_ && main_) {
    resultsPending_ = true;
    PostMessageW(main_, kMsgRefreshResults, 0, 0);
  }
}

void Workbench::SetControlsEnabled(bool enabled) {
  locked_ = !enabled;
  const UINT flag = MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED);
  HMENU bar = MenuBar();
  // Without a menu bar the count is -1 and the loop does nothing.
  const int n = GetMenuItemCount(bar);
  for (int i = 0; i < n; ++i) EnableMenuItem(bar, i, flag);
  // Changing the state of a top-level entry does not repaint the bar, so it is redrawn explicitly.
  if (main_) DrawMenuBar(main_);
  for (HWND b : toolbar_) EnableWindow(b, enabled ? TRUE : FALSE);
}

bool Workbench::MenusEnabled() const {
  HMENU bar = MenuBar();
  const int n = GetMenuItemCount(bar);
  for (int i = 0; i < n; ++i)
    if (GetMenuState(bar, i, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED))
      return false;
  // With no entries this and MenusDisabled both give false, as they do when some entries are
  // enabled and others greyed. One is therefore not the negation of the other; the toolbar pair
  // works the same way.
  return n > 0;
}

bool Workbench::MenusDisabled() const {
  HMENU bar = MenuBar();
  const int n = GetMenuItemCount(bar);
  for (int i = 0; i < n; ++i)
    if (!(GetMenuState(bar, i, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)))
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

// ---- menus and status ----

// Items are found by command in the bar's pop-up menus.
void Workbench::UpdateMenuChecks() {
  HMENU bar = MenuBar();
  if (!bar) return;
  // Done before the marks are set, because the image entries checked below must already be in the
  // menu.
  UpdatePanelImageMenu();
  for (int i = 0; i < 6; ++i)
    CheckMenuItem(
        bar, cmd::Layout1 + i,
        MF_BYCOMMAND | (kLayouts[i] == layout_ ? MF_CHECKED : MF_UNCHECKED));
  const int image = ActiveImage();
  for (int i = 0; i < ImageCount(); ++i)
    CheckMenuItem(bar, cmd::PanelImage0 + i,
                  MF_BYCOMMAND | (i == image ? MF_CHECKED : MF_UNCHECKED));
  // ActiveImage can be negative when the panel shows nothing; the first test keeps that index from
  // reaching the host.
  const bool sel = image >= 0 && host_->Image(image)->HostSelected;
  CheckMenuItem(bar, cmd::SelectImage,
                MF_BYCOMMAND | (sel ? MF_CHECKED : MF_UNCHECKED));
  CheckMenuItem(bar, cmd::Analysis,
                MF_BYCOMMAND | (AnalysisOpen() ? MF_CHECKED : MF_UNCHECKED));
}

namespace {

bool IsEdit(HWND h) {
  wchar_t cls[16] = {};
  GetClassNameW(h, cls, 16);
  return _wcsicmp(cls, L"Edit") == 0;
}

// Ctrl+Z or Ctrl+Y pressed in a window that is no edit: Undo and Redo
// are the host's there too (after a click on the tool window's Reset,
// say), while an edit keeps its own undo.
bool UndoKeyOutsideEdits(const MSG& m) {
  return m.message == WM_KEYDOWN && (m.wParam == 'Z' || m.wParam == 'Y') &&
         GetKeyState(VK_CONTROL) < 0 && !IsEdit(m.hwnd);
}

}  // namespace

int Workbench::Run() {
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    // The host's keys are the host's windows' only: the plug-in's windows
    // keep theirs (Ctrl+C in an edit copies the edit's text).
    // Only keys are looked at (the mouse's messages go straight on); the
    // results pane's label editor keeps its keys as any edit does.
    if (accel_ && (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN)) {
      const bool ours =
          (m.hwnd == main_ || IsChild(main_, m.hwnd)) && !IsEdit(m.hwnd);
      if ((ours || UndoKeyOutsideEdits(m)) &&
          TranslateAcceleratorW(main_, accel_.get(), &m))
        continue;
    }
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return 0;
}

}  // namespace workbench
