#include "ui/form.h"

#include <commctrl.h>

#include "support/boundary.h"
#include "support/window_binding.h"
#include "ui/window_layer_internal.h"

namespace zarvek {

HWND ApplicationHandle = nullptr;

namespace {

const wchar_t kFormClass[] = L"ZarvekForm";

void InitCommonControlsOnce() {
  static bool done = false;
  if (done) return;
  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
  done = InitCommonControlsEx(&icc) != FALSE;
}

bool IsReachable(HWND root, HWND w) {
  if (!IsWindowVisible(w)) return false;
  for (HWND p = w; p && p != root; p = GetParent(p))
    if (!IsWindowEnabled(p)) return false;
  return true;
}

}  // namespace

// ---- Form ----

Form::~Form() { DestroyHandle(); }

void Form::DestroyHandle() {
  destroying_ = true;
  Unbind(hwnd_.get());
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
    std::unique_ptr<Form> taken = std::move(*it);
    forms.erase(it);
    return taken;
  }
  return nullptr;
}
}  // namespace

void ReleaseForm(std::unique_ptr<Form> form) {
  if (!form || form->releasing_) return;
  form->releasing_ = true;
  // Without a window no message is pending for it: it goes now.
  if (!form->hwnd_ || !PostMessageW(form->hwnd_.get(), kMsgRelease, 0, 0))
    return;
  ReleasedForms().push_back(std::move(form));
}

void DestroyReleasedForm(Form* form) { TakeReleased(form); }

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
    if (next != root && IsReachable(root, next)) {
      SetFocus(next);
      return;
    }
    at = next;
  }
}

void Form::AddHint(HWND control, const wchar_t* hint) {
  if (!hwnd_ || !control) return;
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
  exStyle |= WS_EX_CONTROLPARENT;
  RECT r = {0, 0, clientW, clientH};
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  HWND h = CreateWindowExW(exStyle, kFormClass, caption, style, 200, 200,
                           r.right - r.left, r.bottom - r.top,
                           ApplicationHandle, nullptr, ModuleInstance(), this);
  if (!h) return false;
  font_.reset(CreateUiFont());
  SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  return true;
}

LRESULT Form::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_KEYDOWN && wp == VK_TAB) {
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
        Unbind(h);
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
