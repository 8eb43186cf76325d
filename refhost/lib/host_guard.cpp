#include "host_guard.h"

#include <windows.h>

namespace refhost {

namespace {
CaughtSink g_sink = nullptr;
}  // namespace

CaughtSink SetCaughtSink(CaughtSink sink) noexcept {
  CaughtSink before = g_sink;
  g_sink = sink;
  return before;
}

void LogCaught(const char* where, const char* what) noexcept {
  try {
    const std::string line =
        std::string(where) + ": caught " + (what ? what : "?") + "\n";
    OutputDebugStringA(line.c_str());
    if (g_sink) g_sink(line);
  } catch (...) {
    // No memory for the line: the debugger still hears of it.
    OutputDebugStringA("refhost: a procedure caught an exception\n");
  }
}

}  // namespace refhost
