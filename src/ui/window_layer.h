// A small window layer over Win32 for the library's two windows: forms
// owned by the host application's window, with a deferred release, and
// the handful of controls they need (labels, a panel, edits, push and
// glyph buttons, a check box, speed buttons, image boxes and a page
// control without tabs).
//
// Binding: a form and a control of the layer's own class take their
// object at WM_NCCREATE (the creation parameter, kept in the window's
// user data); a standard control is subclassed through its window
// procedure (GWLP_WNDPROC), its object in the user data and the class's
// procedure called after ours, put back at WM_NCDESTROY.
//
// Ownership: whoever creates a form owns it (a std::unique_ptr); handing
// it to ReleaseForm passes it to the layer, which destroys it once the
// messages queued for it are handled. A Form owns its Control objects;
// every child window is destroyed with the form's window, before the
// Control objects go. No message procedure lets an exception escape, and
// no control event runs once the form is being released or destroyed.
//
// Keyboard: the host runs the message loop, so there is no dialog
// manager. Tab and Shift+Tab are handled by the controls themselves and
// move the focus in creation order (GetNextDlgTabItem over the form;
// containers carry WS_EX_CONTROLPARENT).
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "family/vcl_shapes.h"
#include "support/handles.h"
#include "support/window_binding.h"

namespace zarvek {

// The window the library's forms belong to while an analysis is open
// (the host's application window); null otherwise.
extern HWND ApplicationHandle;

HINSTANCE ModuleInstance();

// Posted to a form by ReleaseForm; the form is destroyed when it arrives,
// after every message queued before it.
constexpr UINT kMsgRelease = WM_APP + 0x100;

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

// A bitmap glyph drawn in code: the painter draws onto a background of
// magenta, which is the transparent colour when the glyph is drawn.
class Glyph {
 public:
  static constexpr COLORREF kTransparent = RGB(255, 0, 255);
  using Painter = void (*)(HDC dc, int w, int h);

  Glyph(int w, int h, Painter paint);
  Glyph(const Glyph&) = delete;
  Glyph& operator=(const Glyph&) = delete;

  int Width() const { return w_; }
  int Height() const { return h_; }
  // Draws the glyph with its top-left corner at (x, y), leaving the
  // destination untouched where the glyph is transparent.
  void Draw(HDC dc, int x, int y) const;

 private:
  int w_, h_;
  UniqueGdiObject image_;  // glyph pixels, black where transparent
  UniqueGdiObject mask_;   // monochrome: 1 where transparent
};

// The bitmap of an image box, and the surface a measurement's
// DrawPreview slot draws on: a 32-bit DIB section with its own memory
// DC, pen and brush, handed to the slot as a TBitmap-shaped object.
class PreviewBitmap final {
 public:
  PreviewBitmap(int w, int h);
  PreviewBitmap(const PreviewBitmap&) = delete;
  PreviewBitmap& operator=(const PreviewBitmap&) = delete;
  ~PreviewBitmap();

  HDC Canvas();
  int32_t Width();
  int32_t Height();
  // Shows what was drawn on the canvas in the display window, at once.
  void Repaint();
  // The bitmap as the slot takes it.
  vcl::Object* AsBitmap() { return shape_.AsObject(); }

  // Replaces the canvas's pen (solid, width 1) or brush.
  void SetPenColor(COLORREF c);
  void SetBrushColor(COLORREF c);
  // Pixel (x, y); black outside the bitmap.
  COLORREF Pixel(int x, int y) const;
  // The window Repaint shows the picture in; may be null.
  void SetDisplay(HWND w) { display_ = w; }

 private:
  int w_, h_;
  uint32_t* bits_ = nullptr;
  UniqueMemoryDc dc_;
  UniqueGdiObject bitmap_;
  UniqueGdiObject pen_;
  UniqueGdiObject brush_;
  HGDIOBJ oldBitmap_ = nullptr;
  HGDIOBJ oldPen_ = nullptr;
  HGDIOBJ oldBrush_ = nullptr;
  HWND display_ = nullptr;
  vcl::BitmapStandIn shape_{nullptr, 0, 0};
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
  void SetEnabled(bool enabled);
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

class Edit : public Control {
 public:
  explicit Edit(Form& f) : Control(f) {}
  // Single line, at most maxChars characters, input method switched off.
  bool Create(HWND parent, int id, Bounds b, const wchar_t* text, int maxChars);
  // Writes the text only when it differs, so an unchanged value keeps
  // the caret and selection.
  void SetText(const wchar_t* text);
  // Copies the text into buf (always terminated).
  void GetText(wchar_t* buf, int size) const;

  // The focus moved from the edit to another place in the same form.
  std::function<void()> OnExit;
  // A typed character; the handler may replace it, 0 swallows it.
  std::function<void(wchar_t& key)> OnKeyPress;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void OnCommand(UINT code) override;

 private:
  static constexpr int kKnownChars = 32;
  // The edit's text as last read; stale once the edit reports a change.
  wchar_t known_[kKnownChars] = {};
  bool knownValid_ = false;
};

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

// An image control showing a bitmap of its own size.
class ImageBox : public Control {
 public:
  explicit ImageBox(Form& f) : Control(f) {}
  bool Create(HWND parent, int id, Bounds b);
  PreviewBitmap& Picture() { return *picture_; }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void Paint(HDC dc) override;

 private:
  std::unique_ptr<PreviewBitmap> picture_;
};

// A plain container: page, panel. Passes its children's notifications
// on to them.
class Container : public Control {
 public:
  explicit Container(Form& f) : Control(f) {}
  bool Create(HWND parent, int id, Bounds b, bool visible);

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void Paint(HDC dc) override;
};

// A page control whose tabs are never shown: the pages are containers
// filling its inner area, and exactly one of them is visible.
class PageControl : public Container {
 public:
  explicit PageControl(Form& f) : Container(f) {}
  bool Create(HWND parent, int id, Bounds b);
  // Adds a hidden page.
  Container* AddPage(int id);
  void SetActivePage(Container* page);
  Container* ActivePage() const { return active_; }
  // Repaints the control and every child with something to paint, now.
  void RepaintNow();

 protected:
  void Paint(HDC dc) override;

 private:
  std::vector<Container*> pages_;
  Container* active_ = nullptr;
};

class Form {
 public:
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  HWND Handle() const { return hwnd_.get(); }
  bool Visible() const;
  // Shows the window, by default without taking the activation.
  void Show(bool activate = false);
  void Hide();
  void SetPosition(int left, int top);
  bool Enabled() const;
  void SetEnabled(bool enabled);
  // The form has a window and is neither released nor being destroyed.
  bool Live() const { return hwnd_ && !releasing_ && !destroying_; }
  HFONT Font() const { return static_cast<HFONT>(font_.get()); }
  HWND FindControl(int id) const { return zarvek::FindControl(Handle(), id); }
  // Moves the focus to the next (or previous) tab stop after from.
  void FocusNext(HWND from, bool backward);

  // A new control owned by the form; its window is made by its Create.
  template <typename T>
  T* Add() {
    controls_.push_back(std::unique_ptr<Control>(new T(*this)));
    return static_cast<T*>(controls_.back().get());
  }
  // Shows hint as the tooltip of a control.
  void AddHint(HWND control, const wchar_t* hint);

 protected:
  Form() = default;
  // Creates the window: client size, styles, owned by ApplicationHandle.
  bool CreateFormWindow(const wchar_t* caption, int clientW, int clientH,
                        DWORD style, DWORD exStyle);
  // Destroys the window and its children now. Derived forms call it
  // first in their destructors, so nothing of theirs runs while their
  // members go.
  void DestroyHandle();
  virtual LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
  virtual void OnHide() {}

 private:
  static LRESULT CALLBACK WndProc(HWND h, UINT msg, WPARAM wp,
                                  LPARAM lp) noexcept;
  UniqueWindow hwnd_;
  UniqueWindow tooltip_;
  UniqueGdiObject font_;
  std::vector<std::unique_ptr<Control>> controls_;
  bool releasing_ = false;
  bool destroying_ = false;
  friend void ReleaseForm(std::unique_ptr<Form> form);
};

// Takes a form over from its owner and destroys it (window and object)
// once the messages already queued for its window have been processed;
// at once when it has no window. The released forms are owned here until
// then.
void ReleaseForm(std::unique_ptr<Form> form);
// Destroys a released form now, if it is still waiting.
void DestroyReleasedForm(Form* form);

}  // namespace zarvek
