// Replaces the global operator new and delete of the unit test program
// so tests can count allocations and see an object being freed.
#include <atomic>
#include <cstdlib>
#include <new>

#include "family/object_classes.h"
#include "test_support.h"

namespace {
std::atomic<int64_t> g_allocations{0};
std::atomic<const void*> g_watched{nullptr};
std::atomic<bool> g_watchedFreed{false};

void* Allocate(std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void Seen(const void* p) {
  if (p == g_watched.load()) g_watchedFreed = true;
}

void Free(void* p) noexcept {
  if (!p) return;
  Seen(p);
  std::free(p);
}

// The measurement objects come from the library's own heap: its
// allocations count and its releases are watched the same way.
const zarvek::classes::InstanceHeapObserver kInstanceHeap = {
    [](std::size_t) { ++g_allocations; }, [](const void* p) { Seen(p); }};
const bool g_instanceHeapObserved =
    (zarvek::classes::ObserveInstanceHeap(&kInstanceHeap), true);
}  // namespace

namespace zarvek::testing {
int64_t AllocationCount() { return g_allocations.load(); }
void WatchFree(const void* p) {
  g_watchedFreed = false;
  g_watched = p;
}
bool WatchedFreed() { return g_watchedFreed.load(); }
}  // namespace zarvek::testing

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++g_allocations;
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  ++g_allocations;
  return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Free(p); }
