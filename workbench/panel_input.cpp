// Panel input: the mouse and keys on a panel, given to the plug-in as
// the host gives them (with the host's own Ctrl+click, panning and wheel
// zoom), and the panel's cursor.
#include <cstdlib>

#include "view_map.h"
#include "workbench_internal.h"

namespace workbench {

LRESULT CALLBACK Workbench::PanelProc(HWND h, UINT msg, WPARAM wp,
                                      LPARAM lp) noexcept {
  return BoundProc("workbench panel", h, msg, wp, lp, [&](Workbench& self) {
    return self.OnPanel(GetDlgCtrlID(h) - kPanelId0, h, msg, wp, lp);
  });
}

LRESULT Workbench::OnPanel(int panel, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  const int x = static_cast<short>(LOWORD(lp));
  const int y = static_cast<short>(HIWORD(lp));
  const bool open = AnalysisOpen();
  switch (msg) {
    case WM_PAINT:
      // The panel's pixels come from the display bitmap, after the paint.
      { zarvek::PaintDc paint(h); }
      BlitPanel(panel);
      return 0;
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
    case WM_MBUTTONDBLCLK:
      return OnPanelPress(panel, h, msg, wp, x, y);
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      return OnPanelRelease(panel, h, msg, wp, x, y);
    case WM_MOUSEMOVE:
      return OnPanelMove(panel, wp, x, y);
    case WM_CAPTURECHANGED:
      panPanel_ = -1;
      held_.panel = -1;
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
        host_->KeyDown(static_cast<uint16_t>(wp),
                       zarvek::shift::FromKeyboard());
      }
      return 0;
    case WM_KEYUP:
    case WM_CHAR:
      if (open) {
        const uint8_t shift = zarvek::shift::FromKeyboard();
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

// A press on a panel: the panel chosen, the host's own Ctrl+click and
// panning, else the press given to the plug-in (held back when it only
// chose the panel).
LRESULT Workbench::OnPanelPress(int panel, HWND h, UINT msg, WPARAM wp, int x,
                                int y) {
  const bool open = AnalysisOpen();
  const bool chooses = panel != active_;
  SetFocus(h);
  SetActivePanel(panel);
  bool twice = msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK ||
               msg == WM_MBUTTONDBLCLK;
  // The first click of this double click only chose the panel: for
  // the plug-in the second is a press of its own.
  if (twice && chosenPanel_ == panel) twice = false;
  chosenPanel_ = -1;
  const uint8_t button = msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK   ? 0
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
  const uint8_t shift =
      zarvek::shift::FromMouse(wp) | (twice ? zarvek::shift::Double : 0);
  if (open && chooses) {
    held_ = {panel, x, y, button, shift};
    clickPanel_ = -1;
    return 0;
  }
  if (open) {
    // The second press of a double click: the double click first,
    // then the press with its double-click bit.
    if (twice && button == 0) host_->DblClick(panel, x, y, shift);
    host_->MouseDown(panel, x, y, button, shift);
  }
  clickPanel_ = button == 0 ? panel : -1;
  return 0;
}

// A release on a panel, and the click a press and release on one panel
// make.
LRESULT Workbench::OnPanelRelease(int panel, HWND h, UINT msg, WPARAM wp, int x,
                                  int y) {
  const bool open = AnalysisOpen();
  const uint8_t button = msg == WM_LBUTTONUP ? 0 : msg == WM_RBUTTONUP ? 1 : 2;
  if (button == 0 && ctrlClick_) {
    ctrlClick_ = false;
    return 0;
  }
  if (held_.panel == panel && held_.button == button) {
    // A click that chose the panel: the plug-in never saw its press.
    held_.panel = -1;
    chosenPanel_ = panel;
    if (panPanel_ == panel && button == 1) panPanel_ = -1;
    if (!(wp & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) && GetCapture() == h)
      ReleaseCapture();
    return 0;
  }
  if (panPanel_ == panel && (button == 1 || (button == 0 && !open)))
    panPanel_ = -1;
  if (!(wp & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) && GetCapture() == h)
    ReleaseCapture();
  if (open) {
    host_->MouseUp(panel, x, y, button, zarvek::shift::FromMouse(wp));
    // A left press and release on one panel make a click.
    if (button == 0 && clickPanel_ == panel && AnalysisOpen())
      host_->Click(panel, x, y, zarvek::shift::FromMouse(wp));
  }
  if (button == 0) clickPanel_ = -1;
  return 0;
}

// A move over a panel: the pointer shown, the picture panned, a held
// press given once the move makes it a drag.
LRESULT Workbench::OnPanelMove(int panel, WPARAM wp, int x, int y) {
  const bool open = AnalysisOpen();
  ShowPointer(panel, x, y);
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
  if (open && held_.panel == panel) {
    if (std::abs(x - held_.x) <= GetSystemMetrics(SM_CXDRAG) &&
        std::abs(y - held_.y) <= GetSystemMetrics(SM_CYDRAG))
      return 0;
    // A drag after all: the press where it was, then this move.
    const HeldPress press = held_;
    held_.panel = -1;
    host_->MouseDown(panel, press.x, press.y, press.button, press.shift);
    clickPanel_ = press.button == 0 ? panel : -1;
  }
  if (open) host_->MouseMove(panel, x, y, zarvek::shift::FromMouse(wp));
  return 0;
}

}  // namespace workbench
