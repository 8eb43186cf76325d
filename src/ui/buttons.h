// The window layer's buttons: push and glyph buttons, check boxes and
// radio buttons, speed buttons; and the painting of the faces drawn
// by the layer.
#pragma once
#include <windows.h>

#include <functional>

#include "ui/control.h"

namespace zarvek {

class Glyph;

// A push button; with a glyph (or Style::Glyph) drawn by us with its
// glyph to the left of the caption.
class Button : public Control {
 public:
  enum class Style { Push, Glyph };
  explicit Button(Form& f) : Control(f) {}
  bool Create(HWND parent, int id, Bounds b, const wchar_t* text, Style style,
              const Glyph* glyph = nullptr, bool visible = true);
  void Click();
  std::function<void()> OnClick;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void OnCommand(UINT code) override;
  bool OnDrawItem(const DRAWITEMSTRUCT& dis) override;

 private:
  Style style_ = Style::Push;
  const Glyph* glyph_ = nullptr;
};

// Draws a glyph button's face: frame, glyph and caption centred as a
// group, focus rectangle.
void PaintGlyphButton(HDC dc, const RECT& r, const wchar_t* text,
                      const Glyph* glyph, HFONT font, bool pushed, bool focused,
                      bool enabled);

// A check box, or a radio button: radio buttons with the same parent
// form one group.
class CheckBox : public Control {
 public:
  enum class Kind { Check, Radio };
  explicit CheckBox(Form& f) : Control(f) {}
  bool Create(HWND parent, int id, Bounds b, const wchar_t* text,
              Kind kind = Kind::Check);
  bool Checked() const;
  // Sets the state quietly: only the user's click runs OnClick.
  // Checking a radio button clears the others of its group.
  void SetChecked(bool checked);
  std::function<void()> OnClick;

 protected:
  void OnCommand(UINT code) override;

 private:
  Kind kind_ = Kind::Check;
};

// A button that takes no focus and can stay down. Buttons of the same
// non-zero group release each other; with AllowAllUp a click on the
// down button releases it. Group 0 buttons never stay down.
class SpeedButton : public Control {
 public:
  explicit SpeedButton(Form& f) : Control(f) {}
  bool Create(HWND parent, int id, Bounds b, const Glyph* glyph, int group,
              bool allowAllUp);
  bool Down() const { return down_; }
  // Sets the state without running OnClick.
  void SetDown(bool down);
  int Group() const { return group_; }
  // What a click does: toggle within the group, then OnClick.
  void Click();
  std::function<void()> OnClick;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void Paint(HDC dc) override;

 private:
  const Glyph* glyph_ = nullptr;
  int group_ = 0;
  bool allowAllUp_ = false;
  bool down_ = false;
  bool pressed_ = false;  // mouse held on it
};

void PaintSpeedButton(HDC dc, const RECT& r, const Glyph* glyph, bool down,
                      bool pressed);

}  // namespace zarvek
