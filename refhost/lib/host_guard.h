// The guard of the hosts' window and dialog procedures (the reference
// host's, the workbench's): no exception leaves a procedure, and what was
// caught is logged, so a fault in the host's own handling shows instead
// of passing unseen.
#pragma once
#include <exception>
#include <string>
#include <utility>

namespace refhost {

// Logs that the procedure named where caught an exception described by
// what: to the debugger output (OutputDebugString) and to the sink set
// with SetCaughtSink.
void LogCaught(const char* where, const char* what) noexcept;

// Where LogCaught's lines also go; null for none (the default). Returns
// the sink set before.
using CaughtSink = void (*)(const std::string& line);
CaughtSink SetCaughtSink(CaughtSink sink) noexcept;

// work(), or, when it throws, the exception logged and fallback().
template <typename Work, typename Fallback>
auto GuardedProc(const char* where, Work&& work, Fallback&& fallback) noexcept
    -> decltype(work()) {
  try {
    return std::forward<Work>(work)();
  } catch (const std::exception& e) {
    LogCaught(where, e.what());
  } catch (...) {
    LogCaught(where, "an exception of unknown type");
  }
  return std::forward<Fallback>(fallback)();
}

}  // namespace refhost
