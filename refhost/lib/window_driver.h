// Driving another module's windows as a user does, through their window
// handles only: finding controls by identifier, telling whether the user
// could reach one, clicking, focusing, typing, and reading what the
// controls show. Nothing here knows the plug-in's classes; everything
// goes through window messages a real click or key press produces, or
// through messages that only ask.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/window_binding.h"

namespace refhost {

// What became of a user action on a control.
enum class UiResult {
  Done,
  NoControl,  // there is no such window or control
  Hidden,     // the control, one of its parents or its window is not shown
  Disabled,   // the control, one of its parents or its window is disabled
  NoFocus,    // the control did not take the focus
};

// "done", "no control", "hidden", "disabled", "no focus".
const char* UiResultText(UiResult r);

// FindControl(root, id): the descendant of root with control identifier
// id, at any depth; null when none.
using zarvek::FindControl;

// Whether the user could reach the control with the mouse or the keyboard:
// it and every parent up to its top-level window are shown and enabled.
UiResult Reachable(HWND control);

// A mouse click on a button, check box or radio button (BM_CLICK), sent
// only when the user could reach it.
UiResult ClickControl(HWND control);

// Moves the keyboard focus to the control, as clicking into it or tabbing
// to it does; Done when it holds the focus afterwards.
UiResult FocusControl(HWND control);

// How typing into an edit ends.
enum class TypeEnd {
  None,   // the text stays pending in the edit
  Enter,  // the Enter key
  Leave,  // the focus moves on to another control of the window
};

// Focuses the edit, selects all its text and types text in its place, a
// WM_CHAR per character (empty text: a backspace). Enter is a key-down,
// the character 13 and a key-up; leaving focuses leaveTo. Keys go to
// whichever window holds the focus, as the keyboard's do.
UiResult TypeInto(HWND edit, const std::wstring& text, TypeEnd end,
                  HWND leaveTo);

// Visible through WS_VISIBLE of the window itself (its parents aside).
bool ShownFlag(HWND w);
std::wstring WindowText(HWND w);
// BM_GETCHECK is BST_CHECKED.
bool Checked(HWND button);

// A window's pixels: 0x00RRGGBB, rows top-down.
struct Pixels {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  uint32_t At(int x, int y) const {
    return x >= 0 && y >= 0 && x < w && y < h
               ? px[static_cast<size_t>(y) * w + x]
               : 0xFFFFFFFFu;
  }
};

// What is on the screen of a shown window, its frame and caption
// included, as it was last painted: its pixels are copied from its window
// DC and nothing repaints. False when the window is not shown or nothing
// was copied.
bool ScreenPixels(HWND w, Pixels* out);
// The same after the window and all its children repaint now.
bool CaptureWindow(HWND w, Pixels* out);

// The client area of a control as it paints itself into a memory bitmap
// (WM_PRINTCLIENT); shown or not. False for a control that does not
// answer or has no size.
bool PrintClient(HWND control, Pixels* out);

// A tool button that stays down paints a checkered face (alternating
// button-face and highlight pixels inside its edge); one that is up
// paints a plain face.
bool SpeedButtonDown(HWND button);

// Pixels of a thumbnail that are not black, with their bounding box
// (inclusive corners; all zero when none).
struct LitPixels {
  int count = 0;
  RECT box = {0, 0, 0, 0};
};
LitPixels CountLit(const Pixels& p);

// The top-level window of this thread with this caption whose owner is
// owner; null when none.
HWND FindOwnedWindow(HWND owner, const wchar_t* caption);

}  // namespace refhost
