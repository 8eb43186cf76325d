// Small move-only owners for Win32 handles, for the library, the
// reference host and the tests alike.
#pragma once
#include <windows.h>

#include <cstdint>
#include <utility>

namespace zarvek {

// What a handle holds when it owns nothing. Most kinds are empty when
// null; files and find handles are empty at INVALID_HANDLE_VALUE, which
// CreateFileW and FindFirstFileW answer on failure (null is then a value
// the owner must not mistake for empty, nor close).
template <typename T>
struct NullIsEmpty {
  static T Empty() { return nullptr; }
};
struct InvalidIsEmpty {
  static HANDLE Empty() { return INVALID_HANDLE_VALUE; }
};

template <typename T, typename Closer, typename Rule = NullIsEmpty<T>>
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
  explicit operator bool() const { return h_ != Rule::Empty(); }
  T release() { return std::exchange(h_, Rule::Empty()); }
  // Closes what is owned and takes h. The error code of the call that
  // failed before is still there afterwards: closing does not replace it.
  void reset(T h = Rule::Empty()) {
    T old = std::exchange(h_, h);
    if (old == Rule::Empty()) return;
    const DWORD error = GetLastError();
    Closer()(old);
    SetLastError(error);
  }
  // For a function that hands its handle out through a pointer: what is
  // owned is closed first, and the owner takes what is written there.
  T* put() {
    reset();
    return &h_;
  }

 private:
  T h_ = Rule::Empty();
};

// Closes a handle with the function that frees its kind.
template <auto Free>
struct CloseWith {
  template <typename T>
  void operator()(T h) const {
    Free(h);
  }
};

using UniqueWindow = UniqueHandle<HWND, CloseWith<&DestroyWindow>>;
using UniqueGdiObject = UniqueHandle<HGDIOBJ, CloseWith<&DeleteObject>>;
using UniqueBrush = UniqueHandle<HBRUSH, CloseWith<&DeleteObject>>;
using UniquePen = UniqueHandle<HPEN, CloseWith<&DeleteObject>>;
using UniqueFont = UniqueHandle<HFONT, CloseWith<&DeleteObject>>;
using UniqueBitmap = UniqueHandle<HBITMAP, CloseWith<&DeleteObject>>;
using UniqueMemoryDc = UniqueHandle<HDC, CloseWith<&DeleteDC>>;
using UniqueModule = UniqueHandle<HMODULE, CloseWith<&FreeLibrary>>;
using UniqueMenu = UniqueHandle<HMENU, CloseWith<&DestroyMenu>>;
using UniqueAccelerators =
    UniqueHandle<HACCEL, CloseWith<&DestroyAcceleratorTable>>;
using UniqueCursor = UniqueHandle<HCURSOR, CloseWith<&DestroyCursor>>;
// Kernel objects that are empty when null (processes, threads, events).
using UniqueKernelHandle = UniqueHandle<HANDLE, CloseWith<&CloseHandle>>;
// CreateFileW's handle: empty at INVALID_HANDLE_VALUE.
using UniqueFile =
    UniqueHandle<HANDLE, CloseWith<&CloseHandle>, InvalidIsEmpty>;
// FindFirstFileW's handle: empty at INVALID_HANDLE_VALUE, closed with
// FindClose.
using UniqueFind = UniqueHandle<HANDLE, CloseWith<&FindClose>, InvalidIsEmpty>;

// A window's (or the screen's, for null) device context, released on
// scope exit: its client area (GetDC), or the whole window with its frame
// (GetWindowDC).
enum class DcArea { Client, WholeWindow };
class UniqueWindowDc {
 public:
  explicit UniqueWindowDc(HWND w, DcArea area = DcArea::Client)
      : w_(w), dc_(area == DcArea::Client ? GetDC(w) : GetWindowDC(w)) {}
  ~UniqueWindowDc() {
    if (dc_) ReleaseDC(w_, dc_);
  }
  UniqueWindowDc(const UniqueWindowDc&) = delete;
  UniqueWindowDc& operator=(const UniqueWindowDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND w_;
  HDC dc_;
};

// BeginPaint and EndPaint of one WM_PAINT; a BeginPaint that gave no DC
// has no EndPaint.
class PaintDc {
 public:
  explicit PaintDc(HWND w) : w_(w), dc_(BeginPaint(w, &ps_)) {}
  ~PaintDc() {
    if (dc_) EndPaint(w_, &ps_);
  }
  PaintDc(const PaintDc&) = delete;
  PaintDc& operator=(const PaintDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND w_;
  PAINTSTRUCT ps_;
  HDC dc_;
};

// A 32-bit top-down DIB section of w x h pixels, rows of 0x00RRGGBB;
// *bits receives its pixels (null, as the result, on failure).
inline HBITMAP CreateTopDownDib(HDC dc, int w, int h, uint32_t** bits) {
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;  // top-down
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* raw = nullptr;
  HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &raw, nullptr, 0);
  *bits = bmp ? static_cast<uint32_t*>(raw) : nullptr;
  return bmp;
}

// Selects an object into a DC for the lifetime of the guard and puts the
// previous one back afterwards.
// Empty until select; select again restores first.
class SelectGuard {
 public:
  SelectGuard() = default;
  SelectGuard(HDC dc, HGDIOBJ obj) : dc_(dc), old_(SelectObject(dc, obj)) {}
  ~SelectGuard() { restore(); }
  SelectGuard(const SelectGuard&) = delete;
  SelectGuard& operator=(const SelectGuard&) = delete;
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

// Keeps a DC's background mode and puts it back at the end of the scope;
// the code inside sets whatever mode it needs.
class BkModeGuard {
 public:
  explicit BkModeGuard(HDC dc) : dc_(dc), old_(GetBkMode(dc)) {}
  ~BkModeGuard() { SetBkMode(dc_, old_); }
  BkModeGuard(const BkModeGuard&) = delete;
  BkModeGuard& operator=(const BkModeGuard&) = delete;

 private:
  HDC dc_;
  int old_;
};

}  // namespace zarvek
