// What the workbench tests do as the desktop would: handle the messages
// queued for this thread, and give a panel a mouse message as the
// pointer gives it.
#pragma once
#include <windows.h>

#include "workbench.h"

namespace wbtest {

inline void PumpMessages() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

// The message goes to the panel's window, then the queue is handled.
inline void PanelMouse(workbench::Workbench& b, int panel, UINT msg, int x,
                       int y, WPARAM keys) {
  SendMessageW(b.Panel(panel), msg, keys, MAKELPARAM(x, y));
  PumpMessages();
}

}  // namespace wbtest
