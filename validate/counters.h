// What a process holds, counted from the outside: windows of the thread,
// GDI objects, heap bytes in use and kernel handles. Used by the soak to
// tell growth from steady state.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace validate {

struct Counts {
  int topWindows = 0;      // top-level windows of this thread (not IME ones)
  int childWindows = 0;    // their descendants
  int gdiObjects = 0;      // live entries of the process's GDI handle table
  int64_t heapBytes = 0;   // bytes in busy blocks over all process heaps
  int64_t heapBlocks = 0;  // busy blocks over all process heaps
  int handles = 0;         // kernel handles of the process
};

Counts Take();
std::string Describe(const Counts& c);

// GDI objects counted by asking the handle table about every index. The
// system's own count (GetGuiResources) answers 0 on this platform, so
// the table is probed: an index with a live object answers its type.
int CountGdiObjects();
// Kernel handles answered by GetHandleInformation, probed by value.
int CountHandles();
// Busy bytes and blocks over every heap of the process (HeapWalk).
void CountHeap(int64_t* bytes, int64_t* blocks);
// Bytes of the busy heap block holding p; 0 when p is in none.
size_t HeapBlockSize(const void* p);

}  // namespace validate
