// Controls of the window layer that show and hold but take no input:
// labels, group boxes and bevels.
#pragma once
#include <windows.h>

#include "ui/control.h"

namespace zarvek {

// Static text.
class Label : public Control {
 public:
  enum class Align { Left, Centre, Right };
  explicit Label(Form& f) : Control(f) {}
  // Right-aligned labels grow to the left when their text is wider than
  // the given width, so their right edge stays where it was placed.
  bool Create(HWND parent, int id, Bounds b, const wchar_t* text, Align align,
              bool centreVertically = false);
  void SetText(const char* text);  // ANSI; on the screen at once
  // Fixed colours instead of the parent's.
  void SetColors(int textSysColor, int backSysColor);

 protected:
  HBRUSH OnCtlColor(HDC dc) override;

 private:
  // How the control shows a new text: painted inside WM_SETTEXT, or
  // only invalidated; unknown until a text is set while it is visible.
  enum class SetTextPaint { Unknown, Itself, Later };
  int text_ = -1, back_ = -1;
  SetTextPaint paints_ = SetTextPaint::Unknown;
};

// A framed group with a caption that holds controls of its own.
class GroupBox : public Control {
 public:
  explicit GroupBox(Form& f) : Control(f) {}
  bool Create(HWND parent, int id, Bounds b, const wchar_t* text);

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
};

// A sunken horizontal line.
class Bevel : public Control {
 public:
  explicit Bevel(Form& f) : Control(f) {}
  bool Create(HWND parent, int id, Bounds b);
};

}  // namespace zarvek
