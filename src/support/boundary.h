// No C++ exception crosses an export, a slot or a window procedure: the
// work runs inside Guarded, which answers with the documented fallback.
// The work runs with the plug-in's own x87 word too (FpuScope), whatever
// word the host called with: the system's drawing code does x87 arithmetic
// of its own and loads its caller's word again when it returns, so under a
// host word with exceptions unmasked an invalid operation it met (a label
// far outside every view) would trap there. The host gets its word back.
#pragma once
#include <utility>

#include "support/fpu.h"

namespace zarvek {

template <typename R, typename F>
R Guarded(R fallback, F&& work) noexcept {
  FpuScope fpu;
  try {
    return std::forward<F>(work)();
  } catch (...) {
    return fallback;
  }
}

template <typename F>
void GuardedVoid(F&& work) noexcept {
  FpuScope fpu;
  try {
    std::forward<F>(work)();
  } catch (...) {
  }
}

}  // namespace zarvek
