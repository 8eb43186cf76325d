// The base of the window layer's controls (binding, reflection of
// their notifications) and the helpers every part of the layer uses.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>

#include "support/window_binding.h"

namespace zarvek {

HINSTANCE ModuleInstance();

// The UI font of the tool windows: 12-pixel cell, Shift-JIS.
HFONT CreateUiFont();

// A colour value as the host stores it: negative values name a system
// colour by its index in the low byte, everything else is a COLORREF.
COLORREF ColorToRgb(int32_t color);

// Shift state of the keyboard as the host family passes it:
// bit 0 Shift, bit 1 Alt, bit 2 Ctrl.
uint8_t CurrentShiftState();

// FindControl(root, id) (support/window_binding.h) finds a control by
// its identifier; identifiers are unique within each of the library's
// windows.

class Form;

// Position and size of a control in its parent's client pixels.
struct Bounds {
  int x, y, w, h;
};

// Base of every child control. The window is a standard control
// subclassed by us, or a window of our own class; either way its
// messages pass through WindowProc first.
class Control {
 public:
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  HWND Handle() const { return hwnd_; }
  int Id() const { return id_; }
  bool Enabled() const;
  // True when the state changed (the control is then to be repainted).
  bool SetEnabled(bool enabled);
  bool Visible() const;
  void SetVisible(bool visible);
  // Invalidates the control and paints it at once.
  void Repaint();

  int32_t Tag = 0;
  // Key-down while the control has the focus; the handler may set the
  // key to 0 to swallow it.
  std::function<void(uint16_t& key, uint8_t shift)> OnKeyDown;

  // The control behind a window of ours, or null.
  static Control* FromHandle(HWND h);
  // Passes WM_COMMAND, WM_DRAWITEM and WM_CTLCOLOR* of a child on to
  // the child's control. True when the control answered.
  static bool Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);

 protected:
  explicit Control(Form& form) : form_(form) {}
  // A standard control class, subclassed.
  bool CreateStandard(const wchar_t* cls, const wchar_t* text, DWORD style,
                      DWORD exStyle, Bounds b, HWND parent, int id);
  // A window of the layer's own class.
  bool CreateCustom(DWORD style, DWORD exStyle, Bounds b, HWND parent, int id);
  virtual LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp);
  LRESULT DefaultProc(UINT msg, WPARAM wp, LPARAM lp);
  // Notifications from the control itself, reflected by its parent.
  virtual void OnCommand(UINT code) {}
  virtual bool OnDrawItem(const DRAWITEMSTRUCT& dis) { return false; }
  virtual HBRUSH OnCtlColor(HDC dc) { return nullptr; }
  // Paints a control of our own class (WM_PAINT and WM_PRINTCLIENT).
  virtual void Paint(HDC dc) {}
  // Whether control events may run (the form is alive and not leaving).
  bool Live() const;

  Form& form_;

 private:
  // Our own class's procedure, and the subclass of a standard control.
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) noexcept;
  static LRESULT CALLBACK SubclassProc(HWND h, UINT msg, WPARAM wp,
                                       LPARAM lp) noexcept;
  HWND hwnd_ = nullptr;
  // The standard control's own procedure, which SubclassProc replaced.
  WNDPROC previous_ = nullptr;
  bool standard_ = false;
  int id_ = 0;
};

}  // namespace zarvek
