#include "ui/edits.h"

#include <imm.h>

#include "family/host_records.h"
#include "support/handles.h"
#include "ui/form.h"

namespace zarvek {

// ---- Edit ----

bool Edit::Create(HWND parent, int id, Bounds b, const wchar_t* text,
                  int maxChars) {
  if (!CreateStandard(L"EDIT", text, WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                      WS_EX_CLIENTEDGE, b, parent, id))
    return false;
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
  lstrcpynW(known_, text, kKnownChars);
  knownValid_ = true;
  unpainted_ = true;
}

bool Edit::PaintWrittenText() {
  if (!unpainted_ || !Handle()) return false;
  unpainted_ = false;
  if (focused_) return true;
  {
    UniqueWindowDc dc(Handle());
    if (!dc.get()) return true;
    SendMessageW(Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.get()),
                 PRF_CLIENT);
  }
  ValidateRect(Handle(), nullptr);
  return false;
}

void Edit::OnCommand(UINT code) {
  if (code == EN_CHANGE) knownValid_ = false;
}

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
      if (wp == kCtrlA) return 0;  // neither inserted nor a beep
      if (wp != L'\t' && OnKeyPress && Live()) {
        wchar_t key = static_cast<wchar_t>(wp);
        OnKeyPress(key);
        if (key == 0) return 0;
        wp = key;
      }
      break;
    case WM_SETFOCUS:
      focused_ = true;
      break;
    case WM_KILLFOCUS: {
      focused_ = false;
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

}  // namespace zarvek
