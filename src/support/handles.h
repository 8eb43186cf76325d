// Small move-only owners for Win32 handles.
#pragma once
#include <windows.h>

#include <utility>

namespace zarvek {

template <typename T, typename Closer>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(T h) : h_(h) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& o) noexcept : h_(o.release()) {}
  UniqueHandle& operator=(UniqueHandle&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }
  T get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }
  T release() { return std::exchange(h_, nullptr); }
  void reset(T h = nullptr) {
    T old = std::exchange(h_, h);
    if (old) Closer()(old);
  }

 private:
  T h_ = nullptr;
};

struct WindowCloser { void operator()(HWND h) const { DestroyWindow(h); } };
struct GdiCloser { void operator()(HGDIOBJ h) const { DeleteObject(h); } };
struct DcCloser { void operator()(HDC h) const { DeleteDC(h); } };

using UniqueWindow = UniqueHandle<HWND, WindowCloser>;
using UniqueGdiObject = UniqueHandle<HGDIOBJ, GdiCloser>;
using UniqueMemoryDc = UniqueHandle<HDC, DcCloser>;

// Selects an object into a DC for the lifetime of the guard and puts the
// previous one back afterwards.
class SelectGuard {
 public:
  SelectGuard(HDC dc, HGDIOBJ obj) : dc_(dc), old_(SelectObject(dc, obj)) {}
  ~SelectGuard() {
    if (old_ && old_ != HGDI_ERROR) SelectObject(dc_, old_);
  }
  SelectGuard(const SelectGuard&) = delete;
  SelectGuard& operator=(const SelectGuard&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// Sets a DC's background mode and restores the previous one.
class BkModeGuard {
 public:
  BkModeGuard(HDC dc) : dc_(dc), old_(GetBkMode(dc)) {}
  ~BkModeGuard() { SetBkMode(dc_, old_); }
  BkModeGuard(const BkModeGuard&) = delete;
  BkModeGuard& operator=(const BkModeGuard&) = delete;

 private:
  HDC dc_;
  int old_;
};

}  // namespace zarvek
