// The seeded run: its steps run one by one with the host's control
// words loaded, the checks after each, and the report of a failing run,
// also from the exception handler when the plug-in faults.
#include "fuzz.h"

#include <windows.h>

#include <csignal>
#include <cstdio>
#include <deque>

#include "fuzz_runner.h"
#include "support/handles.h"

namespace validate {

namespace {

// The report of a failing run, also from the exception handler.
struct Recorder {
  uint64_t seed = 0;
  // Stays at -1 until the first step begins, so a fault while the plug-in loads is reported with
  // that index.
  int stepIndex = -1;  // index into the sequence
  int stepNumber = 0;  // steps run so far
  const std::vector<Step>* steps = nullptr;
  // At most 16 indices, oldest first; the step now running is the last one.
  std::deque<int> last;  // indices of the last steps run
  std::wstring statsFile;
  RunTotals* totals = nullptr;
  bool quiet = false;
};
// The exception and abort handlers get no argument of ours, so all they report has to be reachable
// from here.
Recorder g_rec;

// Writes the outcome as one line of key=value fields in place of the file's earlier content.
// Spaces in the kind become underscores and an empty kind a dash, so the line can be split at
// blanks. The seconds are set only at the end of RunSequence, so a crash writes 0.000.
void WriteStats(const RunTotals& t) {
  if (g_rec.statsFile.empty()) return;
  char buf[512];
  std::string kind = t.failKind;
  for (char& c : kind)
    if (c == ' ') c = '_';
  int n = std::snprintf(
      buf, sizeof buf,
      "steps=%lld calls=%lld cw=%lld breaks=%lld crashes=%lld escapes=%lld "
      "seconds=%.3f failstep=%d kind=%s\n",
      static_cast<long long>(t.steps), static_cast<long long>(t.calls),
      static_cast<long long>(t.cwChanges),
      static_cast<long long>(t.invariantBreaks),
      static_cast<long long>(t.crashes), static_cast<long long>(t.escapes),
      t.seconds, t.failStep, kind.empty() ? "-" : kind.c_str());
  zarvek::UniqueFile f(CreateFileW(g_rec.statsFile.c_str(), GENERIC_WRITE, 0,
                                   nullptr, CREATE_ALWAYS, 0, nullptr));
  if (!f) return;
  DWORD w = 0;
  WriteFile(f.get(), buf, static_cast<DWORD>(n), &w, nullptr);
}

void PrintReport(const char* kind, const std::string& text) {
  if (g_rec.quiet) return;
  std::fprintf(stderr, "FAIL seed %llu, step %d (sequence index %d): %s: %s\n",
               static_cast<unsigned long long>(g_rec.seed), g_rec.stepNumber,
               g_rec.stepIndex, kind, text.c_str());
  if (g_rec.steps) {
    std::fprintf(stderr, "last steps before it (sequence index: step):\n");
    for (int i : g_rec.last)
      std::fprintf(stderr, "  %6d: %s\n", i,
                   DescribeStep((*g_rec.steps)[i]).c_str());
  }
  // The handlers end the process with TerminateProcess, which runs no C runtime cleanup; text
  // still in a buffer would be lost.
  std::fflush(stderr);
}

// Codes not listed, a breakpoint for one, are passed on to other handlers. The floating-point ones
// arise only while a control word leaves them unmasked.
bool Fatal(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_STACK_OVERFLOW:
    case 0xC0000409:  // stack buffer overrun / fail fast
      return true;
    default:
      return false;
  }
}

// A vectored handler runs before the frame-based ones, so a listed fault ends the process even
// where an outer frame would have handled it. Exit code 3 means a crash, 4 an abort (OnAbort).
LONG CALLBACK OnException(EXCEPTION_POINTERS* ep) {
  DWORD code = ep->ExceptionRecord->ExceptionCode;
  if (!Fatal(code)) return EXCEPTION_CONTINUE_SEARCH;
  // The faulting step's control word may still be loaded; the default one masks the x87 exceptions
  // before the formatting below.
  WriteCw(0x037F);
  // The module the faulting address lies in, and the offset in it.
  char module[MAX_PATH] = "?";
  HMODULE m = nullptr;
  void* at = ep->ExceptionRecord->ExceptionAddress;
  if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                             GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         static_cast<LPCSTR>(at), &m)) {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(m, path, MAX_PATH);
    const char* base = path;
    for (DWORD i = 0; i < n; ++i)
      if (path[i] == '\\' || path[i] == '/') base = path + i + 1;
    // A module handle is its load address: a fault at 0x10001234 in a module loaded at 0x10000000
    // gives +0x1234, which stays the same wherever the module is loaded.
    std::snprintf(module, sizeof module, "%s+0x%lX", base,
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(at) -
                                             reinterpret_cast<uintptr_t>(m)));
  }
  char text[400];
  std::snprintf(text, sizeof text, "exception 0x%08lX at %p (%s)",
                static_cast<unsigned long>(code), at, module);
  if (g_rec.totals) {
    g_rec.totals->crashes++;
    g_rec.totals->failKind = "crash";
    g_rec.totals->failStep = g_rec.stepIndex;
    WriteStats(*g_rec.totals);
  }
  PrintReport("crash", text);
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_CONTINUE_SEARCH;
}

void OnAbort(int) {
  WriteCw(0x037F);
  if (g_rec.totals) {
    g_rec.totals->escapes++;
    g_rec.totals->failKind = "escape";
    g_rec.totals->failStep = g_rec.stepIndex;
    WriteStats(*g_rec.totals);
  }
  PrintReport("escape",
              "the process was aborted (an exception crossed a "
              "boundary that does not throw)");
  TerminateProcess(GetCurrentProcess(), 4);
}

// One slot for each kind of step, and a last one at OpCount for the checks after all of them. They
// are not reset, so several runs in one process add up.
double g_opSeconds[OpCount + 1];
int64_t g_opCount[OpCount + 1];

double Clock() {
  LARGE_INTEGER f, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / f.QuadPart;
}

}  // namespace

// Runs one step and its checks; false means that a check failed. Pump and Trim come before Check,
// because messages still queued belong to this step and Trim fills the pairing and lock state that
// Check judges.
bool Runner::Run(const Step& s) {
  const double t0 = Clock();
  badResult_.clear();
  pairing_.clear();
  // Each step runs with the host's words loaded, as a host's own code
  // would leave them.
  WriteMxcsr(mxcsr_);
  WriteCw(cw_);
  // Read back from the registers, so CheckWords compares register with register even if the
  // processor keeps some bits differently from what was written.
  cwRead_ = ReadCw();
  mxcsrRead_ = ReadMxcsr();
  // Taken before the step, so a step that closes the paste window still counts as pasting and its
  // new entries are exempt from the points check.
  pasteOpenBefore_ = host_.PasteWnd() != nullptr;
  endedBefore_ = host_.AnalysisEnded();
  Exec(s);
  host_.Pump();
  Trim();
  // A quiet close leaves the host's controls to the host, as agreed; any
  // other end of the analysis must give them back.
  ended_ = (s.op == OpClose && s.a[0] == 0) ||
           (!endedBefore_ && host_.AnalysisEnded());
  // After a quiet close the lock is forgotten, so CheckHostSide does not fail on it when the
  // analysis has ended.
  if (s.op == OpClose && s.a[0] != 0) locked_ = false;
  ++t_.steps;
  const double t1 = Clock();
  g_opSeconds[s.op] += t1 - t0;
  ++g_opCount[s.op];
  const bool ok = Check();
  g_opSeconds[OpCount] += Clock() - t1;
  ++g_opCount[OpCount];
  if (!ok) {
    ++t_.invariantBreaks;
    return false;
  }
  return true;
}

RunTotals RunSequence(const RunOptions& opt, const std::wstring& dllPath) {
  RunTotals t;
  std::vector<Step> steps = MakeSteps(opt.seed, opt.steps);
  std::vector<int> order = opt.keep;
  if (order.empty())
    for (int i = 0; i < opt.steps; ++i) order.push_back(i);
  g_rec = Recorder();
  g_rec.seed = opt.seed;
  g_rec.steps = &steps;
  g_rec.statsFile = opt.statsFile;
  g_rec.quiet = opt.quiet;
  g_rec.totals = &t;
  if (opt.handler) AddVectoredExceptionHandler(1, OnException);
  std::signal(SIGABRT, OnAbort);
  LARGE_INTEGER f, t0, t1;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t0);
  {
    Runner runner(opt, &t);
    if (!runner.Init(dllPath)) {
      t.failKind = "load";
      t.failText = "the plug-in did not load";
      WriteStats(t);
      return t;
    }
    for (int idx : order) {
      if (idx < 0 || idx >= opt.steps) continue;
      // Set before the step runs, so that a crash inside it names this step. The index is the
      // place in the full sequence: with keep 3,9 a failure in the second step run reports index
      // 9, step 2.
      g_rec.stepIndex = idx;
      ++g_rec.stepNumber;
      g_rec.last.push_back(idx);
      if (g_rec.last.size() > 16) g_rec.last.pop_front();
      if (opt.verbose)
        std::printf("%6d: %s\n", idx, DescribeStep(steps[idx]).c_str());
      if (!runner.Run(steps[idx])) {
        t.failStep = idx;
        PrintReport(t.failKind.c_str(), t.failText);
        break;
      }
    }
    // The host's teardown at the end of this block starts with the default words, also after a
    // step that failed.
    WriteCw(0x037F);
    WriteMxcsr(0x1F80);
  }  // the host closes, empties its lists and unloads the plug-in
  if (opt.profile) {
    // The bound includes OpCount, the row that holds the time of the checks.
    for (int op = 0; op <= OpCount; ++op)
      std::printf("profile %-14s %8lld steps %9.3f s\n", OpName(op),
                  static_cast<long long>(g_opCount[op]), g_opSeconds[op]);
  }
  QueryPerformanceCounter(&t1);
  t.seconds = static_cast<double>(t1.QuadPart - t0.QuadPart) / f.QuadPart;
  g_rec.steps = nullptr;
  WriteStats(t);
  g_rec.totals = nullptr;
  return t;
}

}  // namespace validate
