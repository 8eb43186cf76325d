#include "ui/control.h"

#include "family/host_records.h"
#include "support/boundary.h"
#include "support/window_binding.h"
#include "ui/form.h"
#include "ui/window_layer_internal.h"

namespace zarvek {

namespace {
const wchar_t kControlClass[] = L"ZarvekControl";
}  // namespace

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

HINSTANCE ModuleInstance() {
  HMODULE m = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ModuleInstance), &m);
  return m;
}

HFONT CreateUiFont() {
  return CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                     SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                     L"\xFF2D\xFF33 \xFF30\x30B4\x30B7\x30C3\x30AF");
}

COLORREF ColorToRgb(int32_t color) {
  if (color < 0) return GetSysColor(color & 0xFF);
  return static_cast<COLORREF>(color);
}

uint8_t CurrentShiftState() { return shift::FromKeyboard(); }

Control::~Control() {
  if (hwnd_) DestroyWindow(hwnd_);
}

bool Control::Enabled() const { return hwnd_ && IsWindowEnabled(hwnd_); }

bool Control::SetEnabled(bool enabled) {
  if (!hwnd_ || Enabled() == enabled) return false;
  EnableWindow(hwnd_, enabled);
  return true;
}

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
          if (key == 0) return 0;
          wp = key;
        }
      }
      break;
    case WM_CHAR:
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
      Unbind(h);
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
      Unbind(h, previous);
      c->hwnd_ = nullptr;
      return CallWindowProcW(previous, h, msg, wp, lp);
    }
    return c->WindowProc(msg, wp, lp);
  });
}

}  // namespace zarvek
