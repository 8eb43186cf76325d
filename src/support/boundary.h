// The plug-in's one boundary. Every export, class-table entry and window
// procedure runs its work inside Guarded, and nothing inside guards
// again:
// - no C++ exception crosses it: one that reaches it is reported once,
//   with the entry's name (OutputDebugStringA, and the count and text the
//   tests read through BoundaryReports), and the entry answers with its
//   documented fallback;
// - the work runs with the plug-in's own x87 word (FpuScope), whatever
//   word the host called with: the measurement arithmetic needs 64-bit
//   precision and no traps, and the system's drawing code does x87
//   arithmetic of its own and loads its caller's word again when it
//   returns, so under a host word with exceptions unmasked an invalid
//   operation it met (a label far outside every view) would trap there.
//   The host gets its word back.
#pragma once
#include <windows.h>

#include <cstdio>
#include <exception>
#include <utility>

#include "support/fpu.h"

namespace zarvek {

// What the boundary has caught since the module was loaded: how many
// exceptions, and the report of the last one.
struct BoundaryReportLog {
  int caught = 0;
  char last[160] = {};
};
inline BoundaryReportLog& BoundaryReports() {
  static BoundaryReportLog log;
  return log;
}

// Reports an exception the boundary caught at entry; what says what it
// was, when it says anything.
inline void ReportCaught(const char* entry, const char* what) noexcept {
  BoundaryReportLog& log = BoundaryReports();
  ++log.caught;
  std::snprintf(log.last, sizeof log.last, "Zarvek: %s ended in %s\n", entry,
                what && *what ? what : "an exception");
  OutputDebugStringA(log.last);
}

template <typename R, typename F>
R Guarded(const char* entry, R fallback, F&& work) noexcept {
  FpuScope fpu;
  try {
    return std::forward<F>(work)();
  } catch (const std::exception& e) {
    ReportCaught(entry, e.what());
  } catch (...) {
    ReportCaught(entry, nullptr);
  }
  return fallback;
}

template <typename F>
void GuardedVoid(const char* entry, F&& work) noexcept {
  FpuScope fpu;
  try {
    std::forward<F>(work)();
  } catch (const std::exception& e) {
    ReportCaught(entry, e.what());
  } catch (...) {
    ReportCaught(entry, nullptr);
  }
}

}  // namespace zarvek
