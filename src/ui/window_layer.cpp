#include "ui/window_layer.h"

namespace zarvek {

HWND ApplicationHandle = nullptr;

namespace {
const wchar_t kFormClass[] = L"ZarvekForm";

bool RegisterFormClass() {
  static bool registered = false;
  if (registered) return true;
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DefWindowProcW;  // replaced per window at creation
  wc.hInstance = ModuleInstance();
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kFormClass;
  registered = RegisterClassExW(&wc) != 0 ||
               GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  return registered;
}
}  // namespace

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

Form::~Form() {
  if (hwnd_) SetWindowLongPtrW(hwnd_.get(), GWLP_USERDATA, 0);
}

bool Form::Visible() const {
  return hwnd_ && IsWindowVisible(hwnd_.get());
}

void Form::Show() {
  if (hwnd_) ShowWindow(hwnd_.get(), SW_SHOWNA);
}

void Form::Hide() {
  if (!hwnd_) return;
  bool was = Visible();
  ShowWindow(hwnd_.get(), SW_HIDE);
  if (was) OnHide();
}

void Form::SetPosition(int left, int top) {
  if (hwnd_)
    SetWindowPos(hwnd_.get(), nullptr, left, top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::Release() {
  if (releasing_) return;
  releasing_ = true;
  if (hwnd_) PostMessageW(hwnd_.get(), kMsgRelease, 0, 0);
}

bool Form::CreateFormWindow(const wchar_t* caption, int clientW, int clientH,
                            DWORD style, DWORD exStyle) {
  if (!RegisterFormClass()) return false;
  RECT r = {0, 0, clientW, clientH};
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  HWND h = CreateWindowExW(exStyle, kFormClass, caption, style, 200, 200,
                           r.right - r.left, r.bottom - r.top,
                           ApplicationHandle, nullptr, ModuleInstance(),
                           nullptr);
  if (!h) return false;
  hwnd_.reset(h);
  font_.reset(CreateUiFont());
  SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WndProc));
  SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  return true;
}

HWND Form::AddControl(const wchar_t* cls, const wchar_t* text, DWORD style,
                      int x, int y, int w, int h, int id, HWND parent,
                      DWORD exStyle) {
  HWND c = CreateWindowExW(exStyle, cls, text, WS_CHILD | style, x, y, w, h,
                           parent ? parent : hwnd_.get(),
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           ModuleInstance(), nullptr);
  if (c) SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  return c;
}

LRESULT Form::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  return DefWindowProcW(hwnd_.get(), msg, wp, lp);
}

LRESULT CALLBACK Form::WndProc(HWND h, UINT msg, WPARAM wp,
                               LPARAM lp) noexcept {
  auto* self = reinterpret_cast<Form*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (!self) return DefWindowProcW(h, msg, wp, lp);
  try {
    if (msg == kMsgRelease) {
      delete self;  // destroys the window through hwnd_
      return 0;
    }
    return self->HandleMessage(msg, wp, lp);
  } catch (...) {
    return 0;
  }
}

}  // namespace zarvek
