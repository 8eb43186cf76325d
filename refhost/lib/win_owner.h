// Owners for the host's Win32 handles.
#pragma once
#include <windows.h>

#include <utility>

namespace refhost {

template <typename T, typename Closer>
class Owned {
 public:
  Owned() = default;
  explicit Owned(T h) : h_(h) {}
  ~Owned() { reset(); }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  Owned(Owned&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
  Owned& operator=(Owned&& o) noexcept {
    if (this != &o) reset(std::exchange(o.h_, nullptr));
    return *this;
  }
  T get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }
  void reset(T h = nullptr) {
    T old = std::exchange(h_, h);
    if (old) Closer()(old);
  }

 private:
  T h_ = nullptr;
};

struct CloseWindow_ { void operator()(HWND h) const { DestroyWindow(h); } };
struct CloseGdi_ { void operator()(HGDIOBJ h) const { DeleteObject(h); } };
struct CloseDc_ { void operator()(HDC h) const { DeleteDC(h); } };
struct CloseModule_ { void operator()(HMODULE h) const { FreeLibrary(h); } };

using OwnedWindow = Owned<HWND, CloseWindow_>;
using OwnedGdi = Owned<HGDIOBJ, CloseGdi_>;
using OwnedDc = Owned<HDC, CloseDc_>;
using OwnedModule = Owned<HMODULE, CloseModule_>;

// Keeps an object selected into a DC and puts the previous one back.
class Selection {
 public:
  Selection() = default;
  Selection(HDC dc, HGDIOBJ obj) : dc_(dc), old_(SelectObject(dc, obj)) {}
  ~Selection() { restore(); }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;
  void select(HDC dc, HGDIOBJ obj) {
    restore();
    dc_ = dc;
    old_ = SelectObject(dc, obj);
  }
  void restore() {
    if (dc_ && old_ && old_ != HGDI_ERROR) SelectObject(dc_, old_);
    dc_ = nullptr;
    old_ = nullptr;
  }

 private:
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

}  // namespace refhost
