// What the window layer's own source files share and its users need not
// see.
#pragma once
#include <windows.h>

namespace zarvek {

// Registers the layer's window class name with proc and background,
// once: *done records that it is registered (by us or before us).
bool RegisterClassOnce(const wchar_t* name, WNDPROC proc, HBRUSH background,
                       bool* done);

}  // namespace zarvek
