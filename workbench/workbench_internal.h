// What the workbench's files share and nobody else sees: the main
// window's measures and colours, the panels' class, the text helpers.
#pragma once
#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "cursors.h"
#include "host_guard.h"
#include "support/window_binding.h"
#include "user_numbers.h"
#include "workbench.h"

namespace workbench {

inline constexpr wchar_t kPanelClass[] = L"ZarvekWorkbenchPanel";
inline constexpr wchar_t kTitle[] = L"Zarvek workbench";

// Posted to the main window: rebuild the results pane once the current
// burst of redraws is over.
constexpr UINT kMsgRefreshResults = WM_APP + 1;
// Posted by the host's reducer: copies of large pictures are ready.
constexpr UINT kMsgReductionsReady = WM_APP + 2;
// While an analysis is open, the status line follows the tool window's
// choice on this timer.
constexpr UINT_PTR kToolStatusTimer = 1;
constexpr UINT kToolStatusMs = 200;

constexpr int kToolbarH = 30;
constexpr int kStatusH = 22;

constexpr int kMinResultsW = 120, kMinPanelsW = 160;
constexpr int kGap = 4;
constexpr double kZoomStep = 1.25;

// Where BuildMenu puts the View menu in the bar, and the panel's image
// menu in it.
constexpr int kViewMenu = 2;
constexpr int kPanelImageItem = 1;

const COLORREF kBackground = RGB(48, 48, 52);
const COLORREF kActiveFrame = RGB(80, 160, 255);
const COLORREF kSelectedFrame = RGB(255, 170, 40);
const uint32_t kOutside = RGB(24, 24, 28);

struct Workbench::Cursors {
  HostCursors host;
};

// The workbench's window procedures: the Workbench bound at WM_NCCREATE
// handles the message inside the hosts' guard; before the binding, and
// after an exception, the default procedure answers.
template <typename Handle>
LRESULT BoundProc(const char* where, HWND h, UINT msg, WPARAM wp, LPARAM lp,
                  Handle&& handle) noexcept {
  auto* self = zarvek::BoundObject<Workbench>(h, msg, lp);
  if (!self) return DefWindowProcW(h, msg, wp, lp);
  return refhost::GuardedProc(
      where, [&] { return handle(*self); },
      [&] { return DefWindowProcW(h, msg, wp, lp); });
}

// The Save As dialog for one file: name holds the suggestion, then the
// path chosen; false when the user cancels.
bool AskSavePath(HWND owner, const wchar_t* filter, const wchar_t* ext,
                 const wchar_t* title, wchar_t (&name)[MAX_PATH]);
// "Cannot write <path>: <why>." from the write's error code.
std::wstring CannotWriteText(const std::wstring& path, DWORD code);

// The results pane: image, block, kind, distance 1-2, distance 1-3 (or
// nothing), angle (a two-point block's inclination), label; PaneCells gives a
// row's cells, whole, the values in the given decimal separator.
constexpr int kPaneColumns = 7;
constexpr int kLabelColumn = 6;
constexpr int kCellPadding = 14;
// The workbench's pictures are of a kind whose blocks show one decimal.
constexpr int kPaneDecimals = 1;
std::vector<std::wstring> PaneCells(const ResultRow& r, wchar_t decimal);

inline std::wstring BaseName(const std::wstring& path) {
  size_t at = path.find_last_of(L"\\/");
  return at == std::wstring::npos ? path : path.substr(at + 1);
}

// A short figure in the user's decimal separator.
inline std::wstring FormatNumber(double v) {
  return ShortNumber(v, UserDecimalSeparator());
}

}  // namespace workbench
