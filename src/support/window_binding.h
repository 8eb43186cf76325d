// The one binding of an object to a window of a class of its own: the
// object comes as CreateWindowExW's creation parameter and is kept in the
// window's user data from WM_NCCREATE on, so its procedure sees every
// message from then on, creation included. The library's forms and
// controls, the hosts' windows and the tests' host windows bind so.
#pragma once
#include <windows.h>

namespace zarvek {

// The object bound to h; binds it at WM_NCCREATE. Null before (a few
// messages come ahead of WM_NCCREATE) and after the owner unbinds it
// (Unbind, before the object goes).
template <typename T>
T* BoundObject(HWND h, UINT msg, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* self =
        static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    return self;
  }
  return reinterpret_cast<T*>(GetWindowLongPtrW(h, GWLP_USERDATA));
}

// Messages the window still gets reach no object.
inline void Unbind(HWND h) {
  if (h) SetWindowLongPtrW(h, GWLP_USERDATA, 0);
}

// Unbinds a subclassed standard control: its class's own procedure,
// restored, takes the messages that are left.
inline void Unbind(HWND h, WNDPROC restored) {
  if (!h) return;
  SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(restored));
  Unbind(h);
}

namespace detail {
struct FindState {
  int id;
  HWND found;
};
inline BOOL CALLBACK FindChild(HWND h, LPARAM lp) {
  auto* st = reinterpret_cast<FindState*>(lp);
  if (GetDlgCtrlID(h) != st->id) return TRUE;
  st->found = h;
  return FALSE;
}
}  // namespace detail

// The descendant of root with control identifier id, at any depth; null
// when there is none.
inline HWND FindControl(HWND root, int id) {
  if (!root || !IsWindow(root)) return nullptr;
  detail::FindState st = {id, nullptr};
  EnumChildWindows(root, &detail::FindChild, reinterpret_cast<LPARAM>(&st));
  return st.found;
}

}  // namespace zarvek
