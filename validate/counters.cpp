#include "counters.h"

#include <cstdio>
#include <cwchar>
#include <vector>

namespace validate {

namespace {

BOOL CALLBACK CountChild(HWND, LPARAM lp) {
  ++*reinterpret_cast<int*>(lp);
  return TRUE;
}

struct WindowTally {
  int top = 0, child = 0;
};

BOOL CALLBACK CountTop(HWND h, LPARAM lp) {
  auto* t = reinterpret_cast<WindowTally*>(lp);
  // The system gives windows input-method windows of its own, made when
  // it sees fit: they are not the program's.
  wchar_t cls[8] = {};
  GetClassNameW(h, cls, 8);
  if (std::wcscmp(cls, L"IME") == 0) return TRUE;
  ++t->top;
  EnumChildWindows(h, CountChild, reinterpret_cast<LPARAM>(&t->child));
  return TRUE;
}

std::vector<HANDLE> Heaps() {
  std::vector<HANDLE> heaps(64);
  for (;;) {
    DWORD n = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
    if (n <= heaps.size()) {
      heaps.resize(n);
      return heaps;
    }
    heaps.resize(n + 16);
  }
}

}  // namespace

int CountGdiObjects() {
  // The table has 65536 entries; an index asked without its generation
  // bits names the entry's live object, if any.
  int n = 0;
  for (uintptr_t idx = 1; idx < 0x10000; ++idx)
    if (GetObjectType(reinterpret_cast<HGDIOBJ>(idx)) != 0) ++n;
  SetLastError(0);
  return n;
}

int CountHandles() {
  int n = 0;
  DWORD flags;
  // Kernel handle values are multiples of four.
  for (uintptr_t v = 4; v < 0x10000; v += 4)
    if (GetHandleInformation(reinterpret_cast<HANDLE>(v), &flags)) ++n;
  SetLastError(0);
  return n;
}

void CountHeap(int64_t* bytes, int64_t* blocks) {
  int64_t b = 0, k = 0;
  for (HANDLE h : Heaps()) {
    if (!HeapLock(h)) continue;
    PROCESS_HEAP_ENTRY e = {};
    while (HeapWalk(h, &e)) {
      if (e.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
        b += e.cbData;
        ++k;
      }
    }
    HeapUnlock(h);
  }
  *bytes = b;
  *blocks = k;
}

size_t HeapBlockSize(const void* p) {
  if (!p) return 0;
  // Objects of one module come from one heap: the heap that answered last
  // is asked first (asking a heap about a block it does not hold may
  // check the whole heap).
  static HANDLE last = nullptr;
  auto ask = [&](HANDLE h) -> size_t {
    if (!HeapValidate(h, 0, p)) return 0;
    SIZE_T s = HeapSize(h, 0, p);
    return s == static_cast<SIZE_T>(-1) ? 0 : s;
  };
  if (last)
    if (size_t s = ask(last)) return s;
  for (HANDLE h : Heaps()) {
    if (h == last) continue;
    if (size_t s = ask(h)) {
      last = h;
      return s;
    }
  }
  SetLastError(0);
  return 0;
}

Counts Take() {
  Counts c;
  WindowTally t;
  EnumThreadWindows(GetCurrentThreadId(), CountTop,
                    reinterpret_cast<LPARAM>(&t));
  c.topWindows = t.top;
  c.childWindows = t.child;
  c.gdiObjects = CountGdiObjects();
  CountHeap(&c.heapBytes, &c.heapBlocks);
  c.handles = CountHandles();
  return c;
}

std::string Describe(const Counts& c) {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "windows %d top + %d child, GDI objects %d, heap %lld bytes "
                "in %lld blocks, handles %d",
                c.topWindows, c.childWindows, c.gdiObjects,
                static_cast<long long>(c.heapBytes),
                static_cast<long long>(c.heapBlocks), c.handles);
  return buf;
}

}  // namespace validate
