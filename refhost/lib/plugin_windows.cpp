// The host's side of the plug-in's two windows: it knows them only by
// their handles (the tool window's from the start record, the paste
// window by its caption and owner) and the documented control
// identifiers.
#include <iterator>

#include "png_file.h"
#include "ref_host.h"

namespace refhost {

namespace {

// Has to match the plug-in's caption: PasteWnd finds the window by it, and every paste function
// goes through PasteWnd.
const wchar_t kPasteCaption[] = L"貼り付け";

struct Name {
  int id;
  const char* name;
};

// One table serves both windows and the first match wins, so the identifiers must be distinct
// across the two sets.
constexpr Name kNames[] = {
    {toolctl::DummyButton, "DummyButton"},
    {toolctl::PosPanel, "PosPanel"},
    {toolctl::NoSetSpeedButton, "NoSetSpeedButton"},
    {toolctl::Dist2SpeedButton, "Dist2SpeedButton"},
    {toolctl::Dist3SpeedButton, "Dist3SpeedButton"},
    {toolctl::PageControl1, "PageControl1"},
    {toolctl::BkStsCheckBox, "BkStsCheckBox"},
    {toolctl::DeleteBtn, "DeleteBtn"},
    {toolctl::ResetBtn, "ResetBtn"},
    {toolctl::CloseBtn, "CloseBtn"},
    {toolctl::Dist2TabSheet, "Dist2TabSheet"},
    {toolctl::Dist3TabSheet, "Dist3TabSheet"},
    {toolctl::NoSetTabSheet, "NoSetTabSheet"},
    {toolctl::Dist2SXEdit, "Dist2SXEdit"},
    {toolctl::Dist2SYEdit, "Dist2SYEdit"},
    {toolctl::Dist2EXEdit, "Dist2EXEdit"},
    {toolctl::Dist2EYEdit, "Dist2EYEdit"},
    {toolctl::P2PreviewImage, "P2PreviewImage"},
    {toolctl::P2PasteButton, "P2PasteButton"},
    {toolctl::Dist3SX1Edit, "Dist3SX1Edit"},
    {toolctl::Dist3SY1Edit, "Dist3SY1Edit"},
    {toolctl::Dist3EX1Edit, "Dist3EX1Edit"},
    {toolctl::Dist3EY1Edit, "Dist3EY1Edit"},
    {toolctl::Dist3EX2Edit, "Dist3EX2Edit"},
    {toolctl::Dist3EY2Edit, "Dist3EY2Edit"},
    {toolctl::P3PreviewImage, "P3PreviewImage"},
    {toolctl::P3PasteButton, "P3PasteButton"},
    {pastectl::PasteFigImage, "PasteFigImage"},
    {pastectl::PasteMethodGroupBox, "PasteMethodGroupBox"},
    {pastectl::ClickImgRadioButton, "ClickImgRadioButton"},
    {pastectl::SelectImgRadioButton, "SelectImgRadioButton"},
    {pastectl::PasteSelImgExecButton, "PasteSelImgExecButton"},
    {pastectl::CloseButton, "CloseButton"},
};

// The edits of a coordinate page, in point order.
constexpr int kDist2Edits[] = {toolctl::Dist2SXEdit, toolctl::Dist2SYEdit,
                               toolctl::Dist2EXEdit, toolctl::Dist2EYEdit};
// Start, first end, second end, X before Y. ReadTool fills ToolView::edits in this order, so
// edits[4] and edits[5] are the third point.
constexpr int kDist3Edits[] = {toolctl::Dist3SX1Edit, toolctl::Dist3SY1Edit,
                               toolctl::Dist3EX1Edit, toolctl::Dist3EY1Edit,
                               toolctl::Dist3EX2Edit, toolctl::Dist3EY2Edit};

// Looks only at the window's own style bit: a control on a disabled parent still reads as enabled.
// A null handle, from a control that was not found, reads as disabled.
bool IsWindowEnabledFlag(HWND w) {
  return w && !(GetWindowLongW(w, GWL_STYLE) & WS_DISABLED);
}

// A control that cannot be printed gives an empty LitPixels, not an error.
LitPixels ThumbnailOf(HWND image) {
  Pixels p;
  if (!PrintClient(image, &p)) return {};
  return CountLit(p);
}

}  // namespace

const char* ControlName(int id) {
  for (const Name& n : kNames)
    if (n.id == id) return n.name;
  return "";
}

std::string Host::ReadoutText() const {
  HWND tool = ToolWnd();
  // The handle in the start record can outlive its window, so it is tested before use.
  if (!tool || !IsWindow(tool)) return "";
  // GetDlgItem searches direct children only, so the panel must sit directly on the tool window.
  HWND panel = GetDlgItem(tool, toolctl::PosPanel);
  if (!panel) return "";
  // Longer text is cut to 127 characters plus the terminator. The A call gives it in the ANSI code
  // page.
  char buf[128] = {};
  GetWindowTextA(panel, buf, sizeof buf);
  return buf;
}

// Searched anew on every call, so no handle goes stale and callers only test for null. The search
// follows AppWindow, so after UseAppWindow it looks for windows owned by the new one.
HWND Host::PasteWnd() const {
  return FindOwnedWindow(AppWindow(), kPasteCaption);
}

HWND Host::ToolControl(int id) const { return FindControl(ToolWnd(), id); }
HWND Host::PasteControl(int id) const { return FindControl(PasteWnd(), id); }

UiResult Host::ClickTool(int id) { return ClickControl(ToolControl(id)); }
UiResult Host::ClickPaste(int id) { return ClickControl(PasteControl(id)); }
UiResult Host::FocusTool(int id) { return FocusControl(ToolControl(id)); }

UiResult Host::TypeTool(int id, const std::wstring& text, TypeEnd end) {
  return TypeInto(ToolControl(id), text, end,
                  ToolControl(toolctl::BkStsCheckBox));
}

UiResult Host::CloseToolWindow() {
  HWND w = ToolWnd();
  if (!w || !IsWindow(w)) return UiResult::NoControl;
  // Sent, not posted: the window procedure has dealt with the request by the time this returns.
  // Done means it was delivered, not that the window is gone.
  SendMessageW(w, WM_CLOSE, 0, 0);
  return UiResult::Done;
}

UiResult Host::ClosePasteWindow() {
  HWND w = PasteWnd();
  if (!w) return UiResult::NoControl;
  SendMessageW(w, WM_CLOSE, 0, 0);
  return UiResult::Done;
}

// Takes a snapshot from the live controls. Without a tool window the defaults come back, with
// exists false. The page is worked out before the edits, paste button and thumbnail, because it
// decides which controls those are.
ToolView Host::ReadTool() const {
  ToolView v;
  HWND tool = ToolWnd();
  if (!tool || !IsWindow(tool)) return v;
  v.exists = true;
  v.shown = IsWindowVisible(tool) != FALSE;
  v.enabled = IsWindowEnabledFlag(tool);
  // GetFocus knows only the calling thread's focus, so call this on the thread that owns the tool
  // window. The window itself is tested apart because IsChild is false for a window and itself;
  // anything else leaves focus at -1.
  HWND focus = GetFocus();
  if (focus == tool)
    v.focus = 0;
  else if (focus && IsChild(tool, focus))
    v.focus = GetDlgCtrlID(focus);
  v.dist2Down = SpeedButtonDown(ToolControl(toolctl::Dist2SpeedButton));
  v.dist3Down = SpeedButtonDown(ToolControl(toolctl::Dist3SpeedButton));
  HWND pages = ToolControl(toolctl::PageControl1);
  v.pageControlEnabled = IsWindowEnabledFlag(pages);
  // The loop does not stop at a match, so if several sheets were shown the last in this list would
  // win. With none shown, page stays 0.
  for (int page :
       {toolctl::Dist2TabSheet, toolctl::Dist3TabSheet, toolctl::NoSetTabSheet})
    if (ShownFlag(FindControl(pages, page))) v.page = page;
  // On NoSetTabSheet, or with no page, the edits stay empty and pasteEnabled false. Dist2TabSheet
  // gives four edit texts, Dist3TabSheet six.
  if (v.page == toolctl::Dist2TabSheet || v.page == toolctl::Dist3TabSheet) {
    const bool two = v.page == toolctl::Dist2TabSheet;
    const int* ids = two ? kDist2Edits : kDist3Edits;
    const size_t n = two ? std::size(kDist2Edits) : std::size(kDist3Edits);
    for (size_t i = 0; i < n; ++i)
      v.edits.push_back(WindowText(ToolControl(ids[i])));
    v.pasteEnabled = IsWindowEnabledFlag(
        ToolControl(two ? toolctl::P2PasteButton : toolctl::P3PasteButton));
    v.thumbnail = ThumbnailOf(
        ToolControl(two ? toolctl::P2PreviewImage : toolctl::P3PreviewImage));
  }
  v.bkStsTicked = Checked(ToolControl(toolctl::BkStsCheckBox));
  v.readout = ReadoutText();
  return v;
}

PasteView Host::ReadPaste() const {
  PasteView v;
  HWND w = PasteWnd();
  if (!w) return v;
  v.exists = true;
  v.shown = IsWindowVisible(w) != FALSE;
  // If neither button is checked, mode keeps its default of -1.
  if (Checked(PasteControl(pastectl::ClickImgRadioButton)))
    v.mode = 0;
  else if (Checked(PasteControl(pastectl::SelectImgRadioButton)))
    v.mode = 1;
  v.execEnabled =
      IsWindowEnabledFlag(PasteControl(pastectl::PasteSelImgExecButton));
  v.figure = ThumbnailOf(PasteControl(pastectl::PasteFigImage));
  return v;
}

bool Host::SaveWindowPng(HWND window, const std::wstring& path) const {
  refhost::Pixels p;  // Host has a member of that name
  // A failed capture returns before anything is written, so a file already at path is left alone.
  if (!CaptureWindow(window, &p)) return false;
  return WritePng(path, p.px.data(), p.w, p.h);
}

}  // namespace refhost
