// No C++ exception crosses an export, a slot or a window procedure: the
// work runs inside Guarded, which answers with the documented fallback.
#pragma once
#include <utility>

namespace zarvek {

template <typename R, typename F>
R Guarded(R fallback, F&& work) noexcept {
  try {
    return std::forward<F>(work)();
  } catch (...) {
    return fallback;
  }
}

template <typename F>
void GuardedVoid(F&& work) noexcept {
  try {
    std::forward<F>(work)();
  } catch (...) {
  }
}

}  // namespace zarvek
