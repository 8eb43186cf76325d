#include "ui/static_controls.h"

#include "support/handles.h"
#include "ui/form.h"

namespace zarvek {

namespace {

// A DC for measuring text with a given font, released on scope exit.
class ScreenDc {
 public:
  explicit ScreenDc(HFONT font) : dc_(nullptr), font_(dc_.get(), font) {}
  HDC get() const { return dc_.get(); }

 private:
  UniqueWindowDc dc_;
  SelectGuard font_;
};

}  // namespace

// ---- Label ----

bool Label::Create(HWND parent, int id, Bounds b, const wchar_t* text,
                   Align align, bool centreVertically) {
  DWORD style = WS_VISIBLE | SS_NOPREFIX;
  if (align == Align::Centre) style |= SS_CENTER;
  if (align == Align::Right) {
    style |= SS_RIGHT;
    ScreenDc dc(form_.Font());
    SIZE sz = {};
    GetTextExtentPoint32W(dc.get(), text, lstrlenW(text), &sz);
    if (sz.cx > b.w) {
      b.x -= sz.cx - b.w;
      b.w = sz.cx;
    }
  }
  if (centreVertically) style |= SS_CENTERIMAGE;
  return CreateStandard(L"STATIC", text, style, 0, b, parent, id);
}

void Label::SetText(const char* text) {
  HWND h = Handle();
  if (!h) return;
  // A static control that paints inside WM_SETTEXT leaves nothing to
  // update; one that only invalidates is painted now. Which kind it is
  // is seen once, on a text set while the label can be seen: whatever
  // was pending is painted first, so what is left to update afterwards
  // is the new text's.
  if (paints_ == SetTextPaint::Unknown && IsWindowVisible(h)) {
    UpdateWindow(h);
    SetWindowTextA(h, text);
    paints_ = GetUpdateRect(h, nullptr, FALSE) ? SetTextPaint::Later
                                               : SetTextPaint::Itself;
  } else {
    SetWindowTextA(h, text);
  }
  if (paints_ != SetTextPaint::Itself) UpdateWindow(h);
}

void Label::SetColors(int textSysColor, int backSysColor) {
  text_ = textSysColor;
  back_ = backSysColor;
}

HBRUSH Label::OnCtlColor(HDC dc) {
  if (back_ < 0) return nullptr;
  SetTextColor(dc, GetSysColor(text_));
  SetBkColor(dc, GetSysColor(back_));
  return GetSysColorBrush(back_);  // system-owned, never deleted
}

// ---- GroupBox and Bevel ----

bool GroupBox::Create(HWND parent, int id, Bounds b, const wchar_t* text) {
  return CreateStandard(L"BUTTON", text, WS_VISIBLE | BS_GROUPBOX,
                        WS_EX_CONTROLPARENT, b, parent, id);
}

LRESULT GroupBox::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT r = 0;
  if (Reflect(msg, wp, lp, &r)) return r;
  switch (msg) {
    // A plain group box lets the mouse through to what lies below it;
    // this one holds its controls, so it takes the mouse itself.
    case WM_NCHITTEST:
      return HTCLIENT;
    // The standard group box never fills its inside, and the form clips
    // its children: the box paints its own face, and its radio buttons
    // and labels sit on the same face.
    case WM_ERASEBKGND: {
      RECT rc;
      GetClientRect(Handle(), &rc);
      FillRect(reinterpret_cast<HDC>(wp), &rc, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      HDC dc = reinterpret_cast<HDC>(wp);
      SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    default:
      return Control::WindowProc(msg, wp, lp);
  }
}

bool Bevel::Create(HWND parent, int id, Bounds b) {
  return CreateStandard(L"STATIC", L"", WS_VISIBLE | SS_ETCHEDHORZ, 0, b,
                        parent, id);
}

}  // namespace zarvek
