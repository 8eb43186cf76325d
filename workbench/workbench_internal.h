// What the workbench's files share and nobody else sees: the main
// window's measures and colours, the panels' class, the text helpers.
#pragma once
#include <windows.h>

#include <cwchar>
#include <string>

#include "cursors.h"
#include "workbench.h"

namespace workbench {

inline constexpr wchar_t kPanelClass[] = L"ZarvekWorkbenchPanel";
inline constexpr wchar_t kTitle[] = L"Zarvek workbench";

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

struct Workbench::Cursors {
  HostCursors host;
};

inline std::wstring BaseName(const std::wstring& path) {
  size_t at = path.find_last_of(L"\\/");
  return at == std::wstring::npos ? path : path.substr(at + 1);
}

inline std::wstring FormatNumber(double v) {
  wchar_t buf[64];
  swprintf(buf, 64, L"%.6g", v);
  return buf;
}

}  // namespace workbench
