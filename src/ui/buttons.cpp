/*
 * Handles the input and drawing of three clickable controls. Button and CheckBox wrap the system's
 * BUTTON class and learn of clicks from the codes passed to OnCommand, while SpeedButton is a
 * custom window that tracks the mouse itself. A click ends in OnClick, which runs only when it is
 * set and Live() holds, after the control's own state has changed. Radio buttons and SpeedButton
 * groups keep no member list: they find each other by walking the parent's child windows. The two
 * free paint functions take what they show as arguments, so they need no control.
 */
#include "ui/buttons.h"

#include "ui/form.h"
#include "ui/image_box.h"

namespace zarvek {

// ---- Button ----

bool Button::Create(HWND parent, int id, Bounds b, const wchar_t* text,
                    Style style, const Glyph* glyph, bool visible) {
  style_ = style;
  glyph_ = glyph;
  DWORD ws = WS_TABSTOP | (visible ? WS_VISIBLE : 0) |
             (style == Style::Glyph ? BS_OWNERDRAW : BS_PUSHBUTTON);
  return CreateStandard(L"BUTTON", text, ws, 0, b, parent, id);
}

void Button::Click() {
  if (OnClick && Live()) OnClick();
}

void Button::OnCommand(UINT code) {
  // Owner-drawn buttons report a quick second click as a double click.
  if (code == BN_CLICKED ||
      (style_ == Style::Glyph && code == BN_DOUBLECLICKED))
    Click();
}

LRESULT Button::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_KEYDOWN && wp == VK_RETURN) {
    // The base class sees the key first and its result is saved, so no member is read here once
    // the handler has run.
    LRESULT r = Control::WindowProc(msg, wp, lp);
    Click();  // Enter presses the focused button
    return r;
  }
  return Control::WindowProc(msg, wp, lp);
}

bool Button::OnDrawItem(const DRAWITEMSTRUCT& dis) {
  if (style_ != Style::Glyph) return false;
  wchar_t text[64];
  // Leaves an empty caption if the text cannot be read; one longer than 63 characters is cut to
  // the buffer.
  text[0] = 0;
  GetWindowTextW(Handle(), text, 64);
  PaintGlyphButton(dis.hDC, dis.rcItem, text, glyph_, form_.Font(),
                   (dis.itemState & ODS_SELECTED) != 0,
                   (dis.itemState & ODS_FOCUS) != 0,
                   (dis.itemState & ODS_DISABLED) == 0);
  return true;
}

void PaintGlyphButton(HDC dc, const RECT& r, const wchar_t* text,
                      const Glyph* glyph, HFONT font, bool pushed, bool focused,
                      bool enabled) {
  RECT frame = r;
  DrawFrameControl(dc, &frame, DFC_BUTTON,
                   DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
  SelectGuard f(dc, font);
  BkModeGuard bk(dc);
  SetBkMode(dc, TRANSPARENT);
  COLORREF oldText =
      SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  const int len = lstrlenW(text);
  SIZE ts = {};
  GetTextExtentPoint32W(dc, text, len, &ts);
  const int gw = glyph ? glyph->Width() : 0;
  const int gap = (glyph && len > 0) ? 4 : 0;
  const int off = pushed ? 1 : 0;
  // Glyph, gap and text are centred as one block. With r.left 0, a width of 100, a glyph 16 wide
  // and text 40 wide, x is (100 - 60) / 2 = 20 and the text starts at 40; pushed, they start at 21
  // and 41.
  const int x = r.left + (r.right - r.left - (gw + gap + ts.cx)) / 2 + off;
  const int cy = r.top + (r.bottom - r.top) / 2 + off;
  if (glyph) glyph->Draw(dc, x, cy - glyph->Height() / 2);
  TextOutW(dc, x + gw + gap, cy - ts.cy / 2, text, len);
  SetTextColor(dc, oldText);
  if (focused) {
    RECT fr = r;
    InflateRect(&fr, -4, -4);
    DrawFocusRect(dc, &fr);
  }
}

// ---- CheckBox ----

bool CheckBox::Create(HWND parent, int id, Bounds b, const wchar_t* text,
                      Kind kind) {
  kind_ = kind;
  // The AUTO styles make the system change the check mark before it sends BN_CLICKED, so a handler
  // already reads the new state.
  DWORD style = WS_VISIBLE | WS_TABSTOP |
                (kind == Kind::Radio ? BS_AUTORADIOBUTTON : BS_AUTOCHECKBOX);
  return CreateStandard(L"BUTTON", text, style, 0, b, parent, id);
}

bool CheckBox::Checked() const {
  return Handle() && SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CheckBox::SetChecked(bool checked) {
  if (!Handle() || Checked() == checked) return;
  // BM_SETCHECK, unlike a user's click, leaves the other radio buttons checked, so they are
  // cleared here. It sends no BN_CLICKED either, so OnClick does not run.
  if (checked && kind_ == Kind::Radio) {
    for (HWND s = GetWindow(GetParent(Handle()), GW_CHILD); s;
         s = GetWindow(s, GW_HWNDNEXT)) {
      auto* other = dynamic_cast<CheckBox*>(FromHandle(s));
      if (other && other != this && other->kind_ == Kind::Radio)
        SendMessageW(s, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
  SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CheckBox::OnCommand(UINT code) {
  if (code == BN_CLICKED && OnClick && Live()) OnClick();
}

// ---- SpeedButton ----

bool SpeedButton::Create(HWND parent, int id, Bounds b, const Glyph* glyph,
                         int group, bool allowAllUp) {
  glyph_ = glyph;
  group_ = group;
  allowAllUp_ = allowAllUp;
  return CreateCustom(WS_VISIBLE, 0, b, parent, id);
}

void SpeedButton::SetDown(bool down) {
  // Group 0 means a plain push button, which can never stay down.
  if (group_ == 0) down = false;
  if (down == down_) return;
  if (down && Handle()) {
    // Release the other buttons of the group.
    for (HWND s = GetWindow(GetParent(Handle()), GW_CHILD); s;
         s = GetWindow(s, GW_HWNDNEXT)) {
      auto* other = dynamic_cast<SpeedButton*>(FromHandle(s));
      if (other && other != this && other->group_ == group_ && other->down_) {
        other->down_ = false;
        other->Repaint();
      }
    }
  }
  down_ = down;
  Repaint();
}

void SpeedButton::Click() {
  if (group_ != 0) {
    // In a group without allowAllUp_, clicking the button that is down leaves it down, yet OnClick
    // still runs.
    if (!down_)
      SetDown(true);
    else if (allowAllUp_)
      SetDown(false);
  }
  if (OnClick && Live()) OnClick();
}

LRESULT SpeedButton::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    // The down state, for hosts and tests that ask the window.
    case BM_GETCHECK:
      return down_ ? BST_CHECKED : BST_UNCHECKED;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      SetCapture(Handle());
      pressed_ = true;
      Repaint();
      return 0;
    case WM_MOUSEMOVE:
      if (GetCapture() == Handle()) {
        RECT rc;
        GetClientRect(Handle(), &rc);
        // While captured, the mouse can be left of or above the window: -5 arrives as the word
        // 65531, and the cast to short makes it -5 again.
        POINT pt = {static_cast<short>(LOWORD(lp)),
                    static_cast<short>(HIWORD(lp))};
        bool inside = PtInRect(&rc, pt) != FALSE;
        if (inside != pressed_) {
          pressed_ = inside;
          Repaint();
        }
      }
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == Handle()) {
        // Read before the capture is released, since that clears pressed_ and the click would be
        // lost. Released outside the button, pressed_ is already false and nothing is clicked.
        bool clicked = pressed_;
        ReleaseCapture();  // clears pressed_ through WM_CAPTURECHANGED
        pressed_ = false;
        Repaint();
        if (clicked) Click();
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Capture taken by another window cancels the press: the later button-up finds no capture
      // and does not click.
      if (pressed_) {
        pressed_ = false;
        Repaint();
      }
      return 0;
    case BM_CLICK:
      Click();
      return 0;
    default:
      return Control::WindowProc(msg, wp, lp);
  }
}

void SpeedButton::Paint(HDC dc) {
  RECT rc;
  GetClientRect(Handle(), &rc);
  PaintSpeedButton(dc, rc, glyph_, down_, pressed_);
}

void PaintSpeedButton(HDC dc, const RECT& r, const Glyph* glyph, bool down,
                      bool pressed) {
  const bool sunken = down || pressed;
  if (down && !pressed) {
    // A button that stays down shows a checkered face.
    static const WORD kChecker[8] = {0x55, 0xAA, 0x55, 0xAA,
                                     0x55, 0xAA, 0x55, 0xAA};
    UniqueBitmap bits(CreateBitmap(8, 8, 1, 1, kChecker));
    UniqueBrush brush(bits ? CreatePatternBrush(bits.get()) : nullptr);
    // A monochrome pattern brush takes its two colours from the DC's text and background colours,
    // so both are set before the fill and restored after it.
    COLORREF oldText = SetTextColor(dc, GetSysColor(COLOR_BTNFACE));
    COLORREF oldBk = SetBkColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    FillRect(dc, &r,
             brush ? brush.get() : GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBk);
  } else {
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  }
  RECT edge = r;
  DrawEdge(dc, &edge, sunken ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  if (glyph) {
    const int off = sunken ? 1 : 0;
    glyph->Draw(dc, r.left + (r.right - r.left - glyph->Width()) / 2 + off,
                r.top + (r.bottom - r.top - glyph->Height()) / 2 + off);
  }
}

}  // namespace zarvek
