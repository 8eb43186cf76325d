#include "ui/window_layer.h"

#include "family/host_records.h"

#include <commctrl.h>
#include <imm.h>

#include "support/boundary.h"
#include "support/window_binding.h"

namespace zarvek {

HWND ApplicationHandle = nullptr;

namespace {

const wchar_t kFormClass[] = L"ZarvekForm";
const wchar_t kControlClass[] = L"ZarvekControl";

// A class that exists already counts as registered. After a failure done stays false, so the next
// window created tries again.
bool RegisterClassOnce(const wchar_t* name, WNDPROC proc, HBRUSH background,
                       bool* done) {
  if (*done) return true;
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = proc;
  wc.hInstance = ModuleInstance();
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  *done = RegisterClassExW(&wc) != 0 ||
          GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  return *done;
}

void InitCommonControlsOnce() {
  static bool done = false;
  if (done) return;
  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
  done = InitCommonControlsEx(&icc) != FALSE;
}

// A DC for measuring text with a given font, released on scope exit.
class ScreenDc {
 public:
  explicit ScreenDc(HFONT font) : dc_(nullptr), font_(dc_.get(), font) {}
  HDC get() const { return dc_.get(); }

 private:
  // Declared before font_, so the DC exists when the font is selected, and font_ is destroyed
  // before the DC is released.
  UniqueWindowDc dc_;
  SelectGuard font_;
};

// Tells whether w can take the focus. IsWindowVisible already covers the ancestors, but
// IsWindowEnabled looks at one window only, hence the walk up the parents. The root itself is not
// tested.
bool IsReachable(HWND root, HWND w) {
  if (!IsWindowVisible(w)) return false;
  for (HWND p = w; p && p != root; p = GetParent(p))
    if (!IsWindowEnabled(p)) return false;
  return true;
}

}  // namespace

// Finds the module through the address of a function inside it, which gives a DLL its own handle
// and not that of the program that loaded it. The reference count is left alone, so the handle is
// not to be freed.
HINSTANCE ModuleInstance() {
  HMODULE m = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ModuleInstance), &m);
  return m;
}

// The negative height asks for a character height of 12, without the internal leading that a
// positive cell height would include. The caller owns the font.
HFONT CreateUiFont() {
  return CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                     SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                     L"\xFF2D\xFF33 \xFF30\x30B4\x30B7\x30C3\x30AF");
}

// A negative value has its top bit set and carries a system colour index in its low byte:
// 0x8000000F gives index 15, COLOR_BTNFACE. Other values are taken as a COLORREF unchanged.
COLORREF ColorToRgb(int32_t color) {
  if (color < 0) return GetSysColor(color & 0xFF);
  return static_cast<COLORREF>(color);
}

uint8_t CurrentShiftState() { return shift::FromKeyboard(); }

// ---- Glyph ----

Glyph::Glyph(int w, int h, Painter paint) : w_(w), h_(h) {
  // The painter draws over a field of the transparent colour; pixels still magenta afterwards
  // become black in the image and 1 in the mask, the pair that Draw combines. If the bitmap or the
  // DC cannot be made, the glyph stays empty and Draw does nothing.
  uint32_t* px = nullptr;
  UniqueGdiObject dib(CreateTopDownDib(nullptr, w, h, &px));
  UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
  if (!dib || !dc || !px) return;
  {
    // The block ends the selection before the bitmap is kept: Draw selects it into another DC, and
    // a bitmap can be in only one DC at a time.
    SelectGuard sel(dc.get(), dib.get());
    UniqueGdiObject back(CreateSolidBrush(kTransparent));
    RECT all = {0, 0, w, h};
    FillRect(dc.get(), &all, static_cast<HBRUSH>(back.get()));
    paint(dc.get(), w, h);
    // GDI may still hold drawing calls in its batch; they must be finished before the pixels are
    // read directly.
    GdiFlush();
  }
  // Monochrome rows are padded to 16 bits.
  const int stride = ((w + 15) / 16) * 2;
  // A width of 17 gives (17 + 15) / 16 * 2 = 4 bytes for each row.
  std::vector<uint8_t> mask(static_cast<size_t>(stride) * h, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t& p = px[y * w + x];
      if ((p & 0xFFFFFF) == 0xFF00FF) {  // magenta in BGRX
        p = 0;
        // The leftmost pixel is the highest bit of its byte: x = 10 sets 0x80 >> 2 = 0x20 in the
        // second byte of the row.
        mask[y * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
  }
  mask_.reset(CreateBitmap(w, h, 1, 1, mask.data()));
  image_ = std::move(dib);
}

void Glyph::Draw(HDC dc, int x, int y) const {
  if (!image_ || !mask_) return;
  UniqueMemoryDc src(CreateCompatibleDC(dc));
  if (!src) return;
  // Copying a monochrome bitmap to a colour DC turns 1 bits into the background colour and 0 bits
  // into the text colour. White and black are therefore set first, so that SRCAND keeps what lies
  // under transparent pixels and clears the rest.
  COLORREF oldBk = SetBkColor(dc, RGB(255, 255, 255));
  COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
  {
    // Opaque pixels go black, then the glyph is ORed in.
    SelectGuard m(src.get(), mask_.get());
    BitBlt(dc, x, y, w_, h_, src.get(), 0, 0, SRCAND);
  }
  {
    SelectGuard i(src.get(), image_.get());
    // Transparent pixels are 0 in the image, so the OR leaves the destination as it is there.
    BitBlt(dc, x, y, w_, h_, src.get(), 0, 0, SRCPAINT);
  }
  SetBkColor(dc, oldBk);
  SetTextColor(dc, oldText);
}

// ---- PreviewBitmap ----

PreviewBitmap::PreviewBitmap(int w, int h) : w_(w), h_(h) {
  // The bitmap stays selected in dc_ for the life of the object, so Canvas can be drawn on at any
  // time and Pixel can read the same memory.
  uint32_t* raw = nullptr;
  bitmap_.reset(CreateTopDownDib(nullptr, w, h, &raw));
  dc_.reset(CreateCompatibleDC(nullptr));
  if (!bitmap_ || !dc_ || !raw) return;
  bits_ = raw;
  oldBitmap_ = SelectObject(dc_.get(), bitmap_.get());
  // The DC's first pen and brush are noted before the two setters below replace them; the
  // destructor needs them to get ours out of the DC.
  oldPen_ = GetCurrentObject(dc_.get(), OBJ_PEN);
  oldBrush_ = GetCurrentObject(dc_.get(), OBJ_BRUSH);
  SetPenColor(RGB(0, 0, 0));
  SetBrushColor(RGB(255, 255, 255));
  shape_.Shape().Width = w;
  shape_.Shape().Height = h;
  shape_.SetDc(dc_.get());
}

// Puts the original objects back before the members are destroyed, because GDI does not delete a
// pen or brush that is still selected in a DC.
PreviewBitmap::~PreviewBitmap() {
  if (!dc_) return;
  if (oldPen_) SelectObject(dc_.get(), oldPen_);
  if (oldBrush_) SelectObject(dc_.get(), oldBrush_);
  if (oldBitmap_) SelectObject(dc_.get(), oldBitmap_);
}

HDC PreviewBitmap::Canvas() { return dc_.get(); }
int32_t PreviewBitmap::Width() { return w_; }
int32_t PreviewBitmap::Height() { return h_; }

void PreviewBitmap::Repaint() {
  GdiFlush();
  if (!display_ || !bits_) return;
  // Straight onto the control, once: nothing is invalidated, so no
  // WM_PAINT follows. The control paints the same bitmap whenever its
  // window is uncovered or shown, and a hidden one draws nothing here.
  UniqueWindowDc dc(display_);
  if (dc.get()) BitBlt(dc.get(), 0, 0, w_, h_, dc_.get(), 0, 0, SRCCOPY);
}

// The new pen is selected before the old one is given up, so the DC never holds a deleted pen.
// When no pen can be made the previous one stays in use. SetBrushColor follows the same order.
void PreviewBitmap::SetPenColor(COLORREF c) {
  if (!dc_) return;
  UniqueGdiObject pen(CreatePen(PS_SOLID, 1, c));
  if (!pen) return;
  SelectObject(dc_.get(), pen.get());
  pen_ = std::move(pen);  // the previous pen is no longer selected
}

void PreviewBitmap::SetBrushColor(COLORREF c) {
  if (!dc_) return;
  UniqueGdiObject brush(CreateSolidBrush(c));
  if (!brush) return;
  SelectObject(dc_.get(), brush.get());
  brush_ = std::move(brush);
}

// A position outside the bitmap gives 0, which cannot be told from a black pixel.
COLORREF PreviewBitmap::Pixel(int x, int y) const {
  if (!bits_ || x < 0 || y < 0 || x >= w_ || y >= h_) return 0;
  GdiFlush();
  const uint32_t v = bits_[y * w_ + x];  // BGRX in memory
  // The bitmap holds red in the high byte and a COLORREF holds it in the low one: 0x00FF8000
  // becomes RGB(255, 128, 0), that is 0x000080FF.
  return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// ---- Control ----

Control::~Control() {
  // A window that went with its parent has cleared hwnd_ on WM_NCDESTROY and is not destroyed
  // twice. Messages sent during this call reach Control's own virtual methods, because the derived
  // part is already gone.
  if (hwnd_) DestroyWindow(hwnd_);
}

bool Control::Enabled() const { return hwnd_ && IsWindowEnabled(hwnd_); }

void Control::SetEnabled(bool enabled) {
  if (hwnd_ && Enabled() != enabled) EnableWindow(hwnd_, enabled);
}

// Reads the control's own style bit and not IsWindowVisible, which is false for a control on a
// hidden page or form. SetVisible compares against this and would otherwise skip hiding such a
// control.
bool Control::Visible() const {
  return hwnd_ && (GetWindowLongW(hwnd_, GWL_STYLE) & WS_VISIBLE);
}

void Control::SetVisible(bool visible) {
  if (hwnd_ && Visible() != visible)
    ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
}

void Control::Repaint() {
  if (!hwnd_) return;
  InvalidateRect(hwnd_, nullptr, TRUE);
  UpdateWindow(hwnd_);
}

Control* Control::FromHandle(HWND h) {
  if (!h) return nullptr;
  // Both kinds keep their object in the window's user data: a standard
  // control runs SubclassProc as its own procedure, a window of the
  // layer's class has Proc as its class's. Neither question leaves the
  // process.
  const bool standard = GetWindowLongPtrW(h, GWLP_WNDPROC) ==
                        reinterpret_cast<LONG_PTR>(&Control::SubclassProc);
  const bool custom = GetClassLongPtrW(h, GCLP_WNDPROC) ==
                      reinterpret_cast<ULONG_PTR>(&Control::Proc);
  if (standard || custom)
    return reinterpret_cast<Control*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  return nullptr;
}

// Called first by each kind of window that can be a parent here: form, container and group box.
// True means that result holds the answer; false leaves the message to the caller, as for a menu
// command, whose lp is null.
bool Control::Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  switch (msg) {
    case WM_COMMAND: {
      Control* c = FromHandle(reinterpret_cast<HWND>(lp));
      if (!c) return false;
      c->OnCommand(HIWORD(wp));
      *result = 0;
      return true;
    }
    case WM_DRAWITEM: {
      const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      if (!dis || dis->CtlType != ODT_BUTTON) return false;
      Control* c = FromHandle(dis->hwndItem);
      if (!c || !c->OnDrawItem(*dis)) return false;
      *result = TRUE;
      return true;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      Control* c = FromHandle(reinterpret_cast<HWND>(lp));
      if (!c) return false;
      HBRUSH b = c->OnCtlColor(reinterpret_cast<HDC>(wp));
      // No brush means the control has no colours of its own, so the parent's handling decides.
      if (!b) return false;
      *result = reinterpret_cast<LRESULT>(b);
      return true;
    }
    default:
      return false;
  }
}

bool Control::CreateStandard(const wchar_t* cls, const wchar_t* text,
                             DWORD style, DWORD exStyle, Bounds b, HWND parent,
                             int id) {
  HWND h =
      CreateWindowExW(exStyle, cls, text, WS_CHILD | style, b.x, b.y, b.w, b.h,
                      parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                      ModuleInstance(), nullptr);
  if (!h) return false;
  id_ = id;
  hwnd_ = h;
  standard_ = true;
  // Subclassed through the window's own procedure, the object in its
  // user data: a message costs one call more and no lookup (a
  // property-based subclass asks the window server on every message).
  SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  previous_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Control::SubclassProc)));
  SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(form_.Font()), FALSE);
  return true;
}

// The object travels as the creation parameter, and Proc stores the handle on WM_NCCREATE.
// Messages that arrive while CreateWindowExW is still running therefore reach the object with
// hwnd_ already valid.
bool Control::CreateCustom(DWORD style, DWORD exStyle, Bounds b, HWND parent,
                           int id) {
  static bool registered = false;
  if (!RegisterClassOnce(kControlClass, &Control::Proc, nullptr, &registered))
    return false;
  id_ = id;
  HWND h = CreateWindowExW(exStyle, kControlClass, L"", WS_CHILD | style, b.x,
                           b.y, b.w, b.h, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           ModuleInstance(), this);
  return h != nullptr;
}

bool Control::Live() const { return form_.Live(); }

LRESULT Control::DefaultProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (standard_) return CallWindowProcW(previous_, hwnd_, msg, wp, lp);
  return DefWindowProcW(hwnd_, msg, wp, lp);
}

// Painting is taken over only for custom controls. Key handling applies to both kinds, but only
// with WS_TABSTOP, and Tab is used up before OnKeyDown can see it.
LRESULT Control::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  const bool custom = !standard_;
  switch (msg) {
    case WM_PAINT:
      if (custom) {
        PaintDc dc(hwnd_);
        if (dc.get()) Paint(dc.get());
        return 0;
      }
      break;
    case WM_PRINTCLIENT:
      if (custom) {
        Paint(reinterpret_cast<HDC>(wp));
        return 0;
      }
      break;
    case WM_ERASEBKGND:
      if (custom) return 1;  // Paint covers the whole client area
      break;
    case WM_KEYDOWN:
      if (GetWindowLongW(hwnd_, GWL_STYLE) & WS_TABSTOP) {
        if (wp == VK_TAB) {
          form_.FocusNext(hwnd_, GetKeyState(VK_SHIFT) < 0);
          return 0;
        }
        if (OnKeyDown && Live()) {
          uint16_t key = static_cast<uint16_t>(wp);
          OnKeyDown(key, CurrentShiftState());
          // The handler may swallow the key by setting it to 0 or replace it with another, which
          // then goes to the default handling.
          if (key == 0) return 0;
          wp = key;
        }
      }
      break;
    case WM_CHAR:
      // The Tab press that moved the focus also yields a character, which an edit would otherwise
      // insert or answer with a beep.
      if (wp == L'\t' && (GetWindowLongW(hwnd_, GWL_STYLE) & WS_TABSTOP))
        return 0;
      break;
    default:
      break;
  }
  return DefaultProc(msg, wp, lp);
}

LRESULT CALLBACK Control::Proc(HWND h, UINT msg, WPARAM wp,
                               LPARAM lp) noexcept {
  return Guarded<LRESULT>("control window procedure", 0, [&]() -> LRESULT {
    Control* c = BoundObject<Control>(h, msg, lp);
    if (!c) return DefWindowProcW(h, msg, wp, lp);
    if (msg == WM_NCCREATE) c->hwnd_ = h;
    if (msg == WM_NCDESTROY) {
      LRESULT r = c->DefaultProc(msg, wp, lp);
      SetWindowLongPtrW(h, GWLP_USERDATA, 0);
      c->hwnd_ = nullptr;
      return r;
    }
    return c->WindowProc(msg, wp, lp);
  });
}

LRESULT CALLBACK Control::SubclassProc(HWND h, UINT msg, WPARAM wp,
                                       LPARAM lp) noexcept {
  return Guarded<LRESULT>("standard control's procedure", 0, [&]() -> LRESULT {
    auto* c = reinterpret_cast<Control*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (!c) return DefWindowProcW(h, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
      // The control's own procedure comes back for its last message.
      const WNDPROC previous = c->previous_;
      SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
      SetWindowLongPtrW(h, GWLP_USERDATA, 0);
      c->hwnd_ = nullptr;
      return CallWindowProcW(previous, h, msg, wp, lp);
    }
    return c->WindowProc(msg, wp, lp);
  });
}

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
    // A text wider than the box extends it to the left and keeps the right edge: x = 100, w = 40
    // and a text of 55 become x = 85, w = 55, both ending at 140. Only the text given at creation
    // is measured.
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
  // A negative background index means that no colours were set, and the parent's handling applies.
  if (back_ < 0) return nullptr;
  SetTextColor(dc, GetSysColor(text_));
  SetBkColor(dc, GetSysColor(back_));
  return GetSysColorBrush(back_);  // system-owned, never deleted
}

// ---- Edit ----

bool Edit::Create(HWND parent, int id, Bounds b, const wchar_t* text,
                  int maxChars) {
  if (!CreateStandard(L"EDIT", text, WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                      WS_EX_CLIENTEDGE, b, parent, id))
    return false;
  // The limit holds for what the user enters; text set by SetText is not cut by it.
  SendMessageW(Handle(), EM_LIMITTEXT, static_cast<WPARAM>(maxChars), 0);
  ImmAssociateContext(Handle(), nullptr);  // input method off
  return true;
}

void Edit::SetText(const wchar_t* text) {
  if (!Handle()) return;
  // The text last read or written is kept until the edit reports a
  // change (typing, pasting), so an unchanged value costs no message:
  // every message to a subclassed control passes the subclass chain, and
  // the tool window sets its coordinates on every mouse move.
  if (!knownValid_) {
    GetText(known_, kKnownChars);
    knownValid_ = true;
  }
  if (lstrcmpW(known_, text) == 0) return;
  SetWindowTextW(Handle(), text);
  // Recorded after the write, because SetWindowTextW raises EN_CHANGE, and OnCommand then marks
  // the known text invalid. A text longer than the buffer is kept cut off, compares unequal next
  // time and is simply written again.
  lstrcpynW(known_, text, kKnownChars);
  knownValid_ = true;
}

void Edit::OnCommand(UINT code) {
  if (code == EN_CHANGE) knownValid_ = false;
}

// The size counts characters including the terminator. Without a window the result is the empty
// string.
void Edit::GetText(wchar_t* buf, int size) const {
  if (size <= 0) return;
  buf[0] = 0;
  if (Handle()) GetWindowTextW(Handle(), buf, size);
  buf[size - 1] = 0;
}

LRESULT Edit::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  constexpr WPARAM kCtrlA = 1;  // the character Ctrl+A types
  switch (msg) {
    case WM_KEYDOWN:
      // Ctrl+A selects the whole text, as edits do elsewhere, so what is
      // typed next replaces it.
      if (wp == 'A' && shift::FromKeyboard() == shift::Ctrl) {
        SendMessageW(Handle(), EM_SETSEL, 0, -1);
        return 0;
      }
      break;
    case WM_CHAR:
      // The character arrives even though its key press was swallowed above, since it is produced
      // by the message loop and not by the edit.
      if (wp == kCtrlA) return 0;  // neither inserted nor a beep
      // The handler may change the character or drop it by setting 0. A tab is left to
      // Control::WindowProc, which discards it.
      if (wp != L'\t' && OnKeyPress && Live()) {
        wchar_t key = static_cast<wchar_t>(wp);
        OnKeyPress(key);
        if (key == 0) return 0;
        wp = key;
      }
      break;
    case WM_KILLFOCUS: {
      // The edit finishes losing the focus before OnExit runs, so the handler finds it in its
      // final state.
      LRESULT r = Control::WindowProc(msg, wp, lp);
      // Only a move within the form is an exit: the focus leaving with
      // the activation keeps the typed text pending.
      HWND to = reinterpret_cast<HWND>(wp);
      HWND root = form_.Handle();
      if (to && root && (to == root || IsChild(root, to)) && OnExit && Live())
        OnExit();
      return r;
    }
    default:
      break;
  }
  return Control::WindowProc(msg, wp, lp);
}

// ---- Button ----

bool Button::Create(HWND parent, int id, Bounds b, const wchar_t* text,
                    Style style, const Glyph* glyph, bool visible) {
  style_ = style;
  // Only the pointer is kept: the glyph must outlive the button.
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
    // The answer is worked out before Click, so nothing of the button is needed after its handler
    // has run.
    LRESULT r = Control::WindowProc(msg, wp, lp);
    Click();  // Enter presses the focused button
    return r;
  }
  return Control::WindowProc(msg, wp, lp);
}

bool Button::OnDrawItem(const DRAWITEMSTRUCT& dis) {
  if (style_ != Style::Glyph) return false;
  // A caption longer than 63 characters is drawn cut off.
  wchar_t text[64];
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
  // Glyph, gap and text are centred as one block. In a width of 73 a glyph of 16 and a text of 24
  // start at (73 - 44) / 2 = 14, with the text at 14 + 16 + 4 = 34. A pushed button shifts both by
  // one pixel right and down.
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

// ---- CheckBox, GroupBox, Bevel ----

bool CheckBox::Create(HWND parent, int id, Bounds b, const wchar_t* text,
                      Kind kind) {
  kind_ = kind;
  DWORD style = WS_VISIBLE | WS_TABSTOP |
                (kind == Kind::Radio ? BS_AUTORADIOBUTTON : BS_AUTOCHECKBOX);
  return CreateStandard(L"BUTTON", text, style, 0, b, parent, id);
}

bool CheckBox::Checked() const {
  return Handle() && SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CheckBox::SetChecked(bool checked) {
  if (!Handle() || Checked() == checked) return;
  // Windows unchecks the other radio buttons of a group on a click but not on BM_SETCHECK, so it
  // is done here. All radio buttons under the same parent count as one group. No OnClick runs.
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

bool GroupBox::Create(HWND parent, int id, Bounds b, const wchar_t* text) {
  // WS_EX_CONTROLPARENT lets the tab search in FocusNext enter the box and find the controls
  // inside it.
  return CreateStandard(L"BUTTON", text, WS_VISIBLE | BS_GROUPBOX,
                        WS_EX_CONTROLPARENT, b, parent, id);
}

LRESULT GroupBox::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT r = 0;
  // The controls inside send their notifications to the box and not to the form, so they are
  // reflected here first.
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
      // Reached when the control itself offered no brush.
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

// ---- SpeedButton ----

bool SpeedButton::Create(HWND parent, int id, Bounds b, const Glyph* glyph,
                         int group, bool allowAllUp) {
  glyph_ = glyph;
  group_ = group;
  allowAllUp_ = allowAllUp;
  // Without WS_TABSTOP the button is left out of the tab order, and Control::WindowProc gives it
  // no OnKeyDown.
  return CreateCustom(WS_VISIBLE, 0, b, parent, id);
}

// A button of group 0 cannot stay down. The others of the group are released directly, and no
// OnClick runs for any of them, so code can set the state without setting off the handlers.
void SpeedButton::SetDown(bool down) {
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

// In a group a raised button goes down, and a lowered one rises only with allowAllUp. OnClick runs
// even when the state has not changed, so a handler has to read the state and not assume a change.
void SpeedButton::Click() {
  if (group_ != 0) {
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
      // Capture brings the moves and the release here even when the pointer has left the button;
      // moving out raises it and moving back presses it again.
      SetCapture(Handle());
      pressed_ = true;
      Repaint();
      return 0;
    case WM_MOUSEMOVE:
      if (GetCapture() == Handle()) {
        RECT rc;
        GetClientRect(Handle(), &rc);
        // With capture the pointer can be left of or above the button: an x of -3 arrives as 65533
        // and is right again only as a signed short.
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
        // Must be read before the capture is released, or the click would be lost.
        bool clicked = pressed_;
        ReleaseCapture();  // clears pressed_ through WM_CAPTURECHANGED
        pressed_ = false;
        Repaint();
        if (clicked) Click();
      }
      return 0;
    // Also the way a press is cancelled when another window takes the capture.
    case WM_CAPTURECHANGED:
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
  // A lowered button that is being pressed falls back to the plain face, so the press shows
  // although the edge is sunken already.
  if (down && !pressed) {
    // A button that stays down shows a checkered face.
    static const WORD kChecker[8] = {0x55, 0xAA, 0x55, 0xAA,
                                     0x55, 0xAA, 0x55, 0xAA};
    UniqueGdiObject bits(CreateBitmap(8, 8, 1, 1, kChecker));
    UniqueGdiObject brush(
        bits ? CreatePatternBrush(static_cast<HBITMAP>(bits.get())) : nullptr);
    // A monochrome pattern brush takes its two colours from the DC's text and background colours
    // at the time of filling, so both are set first and restored afterwards. Without the brush the
    // plain highlight colour is used.
    COLORREF oldText = SetTextColor(dc, GetSysColor(COLOR_BTNFACE));
    COLORREF oldBk = SetBkColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    FillRect(dc, &r,
             brush ? static_cast<HBRUSH>(brush.get())
                   : GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBk);
  } else {
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  }
  RECT edge = r;
  DrawEdge(dc, &edge, sunken ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  if (glyph) {
    const int off = sunken ? 1 : 0;
    // In a box 25 wide a glyph of 16 starts at (25 - 16) / 2 = 4, or at 5 when sunken.
    glyph->Draw(dc, r.left + (r.right - r.left - glyph->Width()) / 2 + off,
                r.top + (r.bottom - r.top - glyph->Height()) / 2 + off);
  }
}

// ---- ImageBox ----

bool ImageBox::Create(HWND parent, int id, Bounds b) {
  // The picture is made first because the window is created visible and its Paint reads the
  // picture. The display is set last, once there is a handle to invalidate.
  picture_.reset(new PreviewBitmap(b.w, b.h));
  if (!CreateCustom(WS_VISIBLE, 0, b, parent, id)) return false;
  picture_->SetDisplay(Handle());
  return true;
}

LRESULT ImageBox::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCDESTROY && picture_) picture_->SetDisplay(nullptr);
  return Control::WindowProc(msg, wp, lp);
}

void ImageBox::Paint(HDC dc) {
  if (!picture_) return;
  BitBlt(dc, 0, 0, picture_->Width(), picture_->Height(), picture_->Canvas(), 0,
         0, SRCCOPY);
}

// ---- Container and PageControl ----

bool Container::Create(HWND parent, int id, Bounds b, bool visible) {
  // Clipping keeps the fill in Paint from covering the controls on the container;
  // WS_EX_CONTROLPARENT opens it to the tab search.
  return CreateCustom(WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0),
                      WS_EX_CONTROLPARENT, b, parent, id);
}

LRESULT Container::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT r = 0;
  if (Reflect(msg, wp, lp, &r)) return r;
  return Control::WindowProc(msg, wp, lp);
}

void Container::Paint(HDC dc) {
  RECT rc;
  GetClientRect(Handle(), &rc);
  FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
}

namespace {
// The pages fill the page control inside its frame.
constexpr int kPageInset = 4;
}  // namespace

bool PageControl::Create(HWND parent, int id, Bounds b) {
  return Container::Create(parent, id, b, true);
}

// Pages start hidden, so nothing shows before SetActivePage. Each is sized once from the current
// client area: 200 by 150 gives a page at (4, 4) of 192 by 142.
Container* PageControl::AddPage(int id) {
  RECT rc;
  GetClientRect(Handle(), &rc);
  auto* page = form_.Add<Container>();
  if (!page->Create(Handle(), id,
                    {kPageInset, kPageInset, rc.right - 2 * kPageInset,
                     rc.bottom - 2 * kPageInset},
                    false))
    return nullptr;
  pages_.push_back(page);
  return page;
}

void PageControl::SetActivePage(Container* page) {
  if (page == active_) return;
  Container* old = active_;
  // Set before the focus moves: SetFocus below can run an edit's OnExit, which then finds the new
  // page active.
  active_ = page;
  if (page) page->SetVisible(true);
  if (old) {
    // A focus inside the page that goes away returns to the form.
    HWND f = GetFocus();
    // Done while the old page is still visible, because hiding it would leave the focus in a
    // window that cannot be seen.
    if (f && (f == old->Handle() || IsChild(old->Handle(), f)))
      SetFocus(form_.Handle());
    old->SetVisible(false);
  }
}

void PageControl::RepaintNow() {
  // RDW_UPDATENOW without RDW_INVALIDATE paints only areas that are already marked as changed.
  if (!Handle()) return;
  // Paints at once whatever the refresh changed (edits whose text
  // changed, the thumbnail, a page switch): repainting every unchanged
  // control as well costs milliseconds on each mouse move.
  RedrawWindow(Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void PageControl::Paint(HDC dc) {
  RECT rc;
  GetClientRect(Handle(), &rc);
  FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &rc, EDGE_RAISED, BF_RECT | BF_SOFT);
}

// ---- Form ----

Form::~Form() { DestroyHandle(); }

// The flag and the cleared binding come first, so messages sent during destruction no longer reach
// the object. The tooltip goes before the form: as an owned window it would otherwise be destroyed
// with it and leave a stale handle. A second call finds nothing to do, so a derived destructor may
// call this before Form's does.
void Form::DestroyHandle() {
  destroying_ = true;
  if (hwnd_) SetWindowLongPtrW(hwnd_.get(), GWLP_USERDATA, 0);
  tooltip_.reset();
  hwnd_.reset();
}

// A form is a top-level window: its own style says whether it is shown,
// without the walk over its parents IsWindowVisible asks the window
// server for.
bool Form::Visible() const {
  return hwnd_ && (GetWindowLongW(hwnd_.get(), GWL_STYLE) & WS_VISIBLE);
}

void Form::Show(bool activate) {
  if (hwnd_) ShowWindow(hwnd_.get(), activate ? SW_SHOW : SW_SHOWNA);
}

void Form::Hide() {
  if (!hwnd_) return;
  ShowWindow(hwnd_.get(), SW_HIDE);
  // The handler runs whether or not Windows showed the window: one that
  // was never shown, or is hidden with its minimised owner, still ends
  // what the window's user started.
  OnHide();
}

void Form::SetPosition(int left, int top) {
  if (hwnd_)
    SetWindowPos(hwnd_.get(), nullptr, left, top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool Form::Enabled() const { return hwnd_ && IsWindowEnabled(hwnd_.get()); }

void Form::SetEnabled(bool enabled) {
  if (hwnd_) EnableWindow(hwnd_.get(), enabled);
}

namespace {
// Released forms waiting for their queued messages.
std::vector<std::unique_ptr<Form>>& ReleasedForms() {
  static std::vector<std::unique_ptr<Form>> forms;
  return forms;
}

// Takes form out of the waiting list; it is destroyed when the result
// goes. Null when it is not waiting.
std::unique_ptr<Form> TakeReleased(Form* form) {
  auto& forms = ReleasedForms();
  for (auto it = forms.begin(); it != forms.end(); ++it) {
    if (it->get() != form) continue;
    // Moved out and erased before the form is destroyed, so a destructor that comes back to the
    // list finds it consistent.
    std::unique_ptr<Form> taken = std::move(*it);
    forms.erase(it);
    return taken;
  }
  return nullptr;
}
}  // namespace

// Takes ownership. The posted message lines up behind those already posted to the form, which are
// handled first. On the window's own thread it cannot be dispatched before the form is on the
// list, so storing after a successful post is in time.
void ReleaseForm(std::unique_ptr<Form> form) {
  if (!form || form->releasing_) return;
  form->releasing_ = true;
  // Without a window no message is pending for it: it goes now.
  if (!form->hwnd_ || !PostMessageW(form->hwnd_.get(), kMsgRelease, 0, 0))
    return;
  ReleasedForms().push_back(std::move(form));
}

// Dropping the returned pointer destroys the form at once, and its pending release message goes
// with the window. A form that is not waiting is left untouched.
void DestroyReleasedForm(Form* form) { TakeReleased(form); }

// Moves the focus to the next reachable tab stop, or the previous one when backward.
// GetNextDlgTabItem wraps round, so the search ends when the first candidate comes up again; the
// bound of 64 ends it should that never happen. Without a starting control it begins at the form's
// edge of the order.
void Form::FocusNext(HWND from, bool backward) {
  HWND root = hwnd_.get();
  if (!root) return;
  if (from == root) from = nullptr;
  HWND first = nullptr;
  HWND at = from;
  for (int i = 0; i < 64; ++i) {
    HWND next = GetNextDlgTabItem(root, at, backward);
    if (!next || next == first) return;
    if (!first) first = next;
    // A candidate may sit in a disabled or hidden parent; the search then goes on from it.
    if (next != root && IsReachable(root, next)) {
      SetFocus(next);
      return;
    }
    at = next;
  }
}

void Form::AddHint(HWND control, const wchar_t* hint) {
  if (!hwnd_ || !control) return;
  // The tooltip window is made at the first hint and shared by the later ones. If it cannot be
  // made, the form works without hints.
  if (!tooltip_) {
    InitCommonControlsOnce();
    tooltip_.reset(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                   WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                   CW_USEDEFAULT, hwnd_.get(), nullptr,
                                   ModuleInstance(), nullptr));
    if (!tooltip_) return;
    SendMessageW(tooltip_.get(), WM_SETFONT,
                 reinterpret_cast<WPARAM>(font_.get()), FALSE);
  }
  TOOLINFOW ti = {};
  ti.cbSize =
      TTTOOLINFOW_V2_SIZE;  // understood by every common-controls version
  // The tool is identified by its window handle, and the tooltip subclasses that window to watch
  // the mouse, so no messages have to be relayed to it.
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = hwnd_.get();
  ti.uId = reinterpret_cast<UINT_PTR>(control);
  ti.lpszText = const_cast<wchar_t*>(hint);
  SendMessageW(tooltip_.get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

bool Form::CreateFormWindow(const wchar_t* caption, int clientW, int clientH,
                            DWORD style, DWORD exStyle) {
  static bool registered = false;
  if (!RegisterClassOnce(kFormClass, &Form::WndProc,
                         reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1),
                         &registered))
    return false;
  // Added before the size is worked out, so the adjustment and the window use the same style.
  exStyle |= WS_EX_CONTROLPARENT;
  RECT r = {0, 0, clientW, clientH};
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  // WndProc stores the handle in hwnd_ during this call, on WM_NCCREATE, so it is not stored again
  // below. As an owned window the form is destroyed together with ApplicationHandle.
  HWND h = CreateWindowExW(exStyle, kFormClass, caption, style, 200, 200,
                           r.right - r.left, r.bottom - r.top,
                           ApplicationHandle, nullptr, ModuleInstance(), this);
  if (!h) return false;
  // Must exist before controls are added, since CreateStandard hands it to each of them.
  font_.reset(CreateUiFont());
  SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  return true;
}

LRESULT Form::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_KEYDOWN && wp == VK_TAB) {
    // Reached when the form itself has the focus, so the search starts without a control.
    FocusNext(nullptr, GetKeyState(VK_SHIFT) < 0);
    return 0;
  }
  return DefWindowProcW(hwnd_.get(), msg, wp, lp);
}

LRESULT CALLBACK Form::WndProc(HWND h, UINT msg, WPARAM wp,
                               LPARAM lp) noexcept {
  return Guarded<LRESULT>("form window procedure", 0, [&]() -> LRESULT {
    Form* self = BoundObject<Form>(h, msg, lp);
    if (self && msg == WM_NCCREATE) self->hwnd_.reset(h);
    if (!self || self->destroying_) return DefWindowProcW(h, msg, wp, lp);
    switch (msg) {
      case kMsgRelease:
        TakeReleased(self);  // destroys the window through hwnd_
        return 0;
      case WM_NCDESTROY: {
        // Destroyed from outside (with its owner, say): the handles are
        // gone already; a released form goes with them.
        SetWindowLongPtrW(h, GWLP_USERDATA, 0);
        self->hwnd_.release();
        self->tooltip_.release();
        self->destroying_ = true;
        if (self->releasing_) TakeReleased(self);
        return DefWindowProcW(h, msg, wp, lp);
      }
      default:
        break;
    }
    LRESULT r = 0;
    if (Control::Reflect(msg, wp, lp, &r)) return r;
    return self->HandleMessage(msg, wp, lp);
  });
}

}  // namespace zarvek
