// zarvek_validate: plays a host that throws at the real plug-in what
// nobody thought of, reproducibly from a seed, and counts what a long day
// of use leaves behind.
//
//   zarvek_validate --seeds N --steps M [--first S]   seeds S .. S+N-1, each
//                                                     in a process of its own
//   zarvek_validate --replay SEED --steps M [--keep RANGES] [--verbose]
//                                                     one run in this process
//   zarvek_validate --replay SEED --steps M --shrink  the same, shrunk on
//   failure zarvek_validate --soak CYCLES [--warmup W] zarvek_validate
//   --self-test                       the counters proven
//
// --no-handler leaves a crash to the system's debugger (its backtrace);
// --shrink-seconds S bounds the shrinking. Exit code 0 when everything
// passed.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "counters.h"
#include "fuzz.h"
#include "soak.h"
#include "support/handles.h"

namespace {

using namespace validate;

// GetModuleFileNameW gives a full path, so the result does not depend on the current folder, which
// WorkFolder changes. The last backslash is kept, so L"Zarvek.dll" can be appended directly. If
// the call fails, n is 0, find_last_of gives npos, npos + 1 wraps to 0 and the result is empty.
std::wstring ExeFolder() {
  wchar_t buf[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  std::wstring s(buf, n);
  return s.substr(0, s.find_last_of(L"\\/") + 1);
}

std::wstring ExePath() {
  wchar_t buf[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  return std::wstring(buf, n);
}

std::wstring Widen(const std::string& s) {
  return std::wstring(s.begin(), s.end());
}

// A folder of this process's own for the settings file the plug-in
// writes into the current folder; removed again at the end.
struct WorkFolder {
  std::wstring path;
  WorkFolder() {
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    // Parent and child both run main and both make a WorkFolder; the process id keeps their
    // folders apart.
    path = std::wstring(tmp) + L"zarvek_validate_" +
           std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(path.c_str(), nullptr);
    SetCurrentDirectoryW(path.c_str());
  }
  ~WorkFolder() {
    // Steps out first, because Windows does not remove a folder that is still a process's current
    // one. The loop below deletes files only, not folders inside.
    SetCurrentDirectoryW(ExeFolder().c_str());
    WIN32_FIND_DATAW fd;
    zarvek::UniqueFind find(FindFirstFileW((path + L"\\*").c_str(), &fd));
    if (find) {
      do {
        std::wstring name = fd.cFileName;
        if (name != L"." && name != L"..")
          DeleteFileW((path + L"\\" + name).c_str());
      } while (FindNextFileW(find.get(), &fd));
    }
    RemoveDirectoryW(path.c_str());
  }
};

struct ChildResult {
  // Stays -1 when no child could be started. A child's code is stored signed, so 0xC0000005 reads
  // as -1073741819.
  int exitCode = -1;
  RunTotals totals;
};

// A file that cannot be opened gives the same empty string as an empty file, which RunChild takes
// as a child that left no figures. Reading ends at the first read that fails or brings 0 bytes.
std::string ReadText(const std::wstring& path) {
  std::string s;
  zarvek::UniqueFile f(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                   nullptr, OPEN_EXISTING, 0, nullptr));
  if (!f) return s;
  char buf[1024];
  DWORD n;
  while (ReadFile(f.get(), buf, sizeof buf, &n, nullptr) && n) s.append(buf, n);
  return s;
}

// Finds key=value where the value ends at a space or line end: "steps=12 calls=80" with key
// "calls" gives "80". A missing key gives "", which atoll turns into 0. If nothing follows the
// value, end is npos and substr clips the oversized count to the end of the text. The first match
// wins, so no key with its "=" may be the tail of an earlier one.
std::string Field(const std::string& s, const char* key) {
  std::string k = std::string(key) + "=";
  size_t at = s.find(k);
  if (at == std::string::npos) return "";
  size_t end = s.find_first_of(" \r\n", at);
  return s.substr(at + k.size(), end - at - k.size());
}

int g_shrinkSeconds = 240;

// Runs one sequence in a child process: a crash there ends only the child.
ChildResult RunChild(uint64_t seed, int steps, const std::vector<int>& keep,
                     bool quiet) {
  ChildResult r;
  // Together with the process id this gives every child of this process its own stats file name.
  // It is not synchronised, so children must be started from one thread.
  static int serial = 0;
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  std::wstring stats = std::wstring(tmp) + L"zarvek_validate_stats_" +
                       std::to_wstring(GetCurrentProcessId()) + L"_" +
                       std::to_wstring(serial++) + L".txt";
  // Process ids are reused, so a file left under this name by another run must go, or its figures
  // could be read as this child's.
  DeleteFileW(stats.c_str());
  std::wstring cmd = L"\"" + ExePath() + L"\" --replay " +
                     std::to_wstring(seed) + L" --steps " +
                     std::to_wstring(steps) + L" --stats \"" + stats + L"\"";
  if (quiet) cmd += L" --quiet";
  std::wstring keepFile;
  if (!keep.empty()) {
    // Long lists go through a file: a command line holds 32K characters.
    keepFile = stats + L".keep";
    std::string ranges = FormatRanges(keep);
    // Opened without sharing, so the handle must be gone before the child reads the file; f ends
    // with this block, ahead of CreateProcessW.
    zarvek::UniqueFile f(CreateFileW(keepFile.c_str(), GENERIC_WRITE, 0,
                                     nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD w;
    WriteFile(f.get(), ranges.data(), static_cast<DWORD>(ranges.size()), &w,
              nullptr);
    cmd += L" --keep-file \"" + keepFile + L"\"";
  }
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi = {};
  // CreateProcessW may write into its command line, so it gets a writable copy with its own
  // terminating zero.
  std::vector<wchar_t> line(cmd.begin(), cmd.end());
  line.push_back(0);
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      nullptr, &si, &pi)) {
    r.totals.failKind = "spawn";
    return r;
  }
  zarvek::UniqueKernelHandle process(pi.hProcess), thread(pi.hThread);
  // There is no time limit here: the parent waits as long as the child runs, and Shrink looks at
  // its budget only between children.
  WaitForSingleObject(process.get(), INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.get(), &code);
  r.exitCode = static_cast<int>(code);
  std::string s = ReadText(stats);
  DeleteFileW(stats.c_str());
  if (!keepFile.empty()) DeleteFileW(keepFile.c_str());
  RunTotals& t = r.totals;
  t.steps = std::atoll(Field(s, "steps").c_str());
  t.calls = std::atoll(Field(s, "calls").c_str());
  t.cwChanges = std::atoll(Field(s, "cw").c_str());
  t.invariantBreaks = std::atoll(Field(s, "breaks").c_str());
  t.crashes = std::atoll(Field(s, "crashes").c_str());
  t.escapes = std::atoll(Field(s, "escapes").c_str());
  t.seconds = std::atof(Field(s, "seconds").c_str());
  // An absent field must become -1, since atoi("") would give 0, which is a real step.
  std::string fs = Field(s, "failstep");
  t.failStep = fs.empty() ? -1 : std::atoi(fs.c_str());
  std::string kind = Field(s, "kind");
  t.failKind = kind == "-" ? "" : kind;
  // The replay branch of main returns 1 only together with a failKind. A nonzero code without a
  // kind therefore means the child ended some other way, even if it had already written its
  // figures.
  if (s.empty() || (code != 0 && t.failKind.empty())) {
    // No word from the child: it died before it could write one.
    char buf[64];
    std::snprintf(buf, sizeof buf, "died (exit code 0x%lX)",
                  static_cast<unsigned long>(code));
    t.failKind = "crash";
    t.failText = buf;
    if (t.crashes == 0) t.crashes = 1;
  }
  return r;
}

// Shrinks a failing sequence to the few steps that still fail the same
// way: cuts everything after the failing step, then removes chunks of
// halving size (delta debugging) while the failure stays.
std::vector<int> Shrink(uint64_t seed, int steps, int failStep,
                        const std::string& kind, const std::vector<int>& from) {
  std::vector<int> cur;
  // With a list given, keeps its entries up to failStep; without one, this loop sees an empty
  // vector and the next fills in 0 to failStep, so failStep 4 gives 0, 1, 2, 3, 4.
  for (int i : from.empty() ? std::vector<int>() : from)
    if (i <= failStep) cur.push_back(i);
  if (from.empty())
    for (int i = 0; i <= failStep; ++i) cur.push_back(i);
  // Unsigned subtraction keeps the elapsed time right even when the tick count wraps to 0 between
  // the two readings.
  const DWORD start = GetTickCount();
  const DWORD budgetMs = static_cast<DWORD>(g_shrinkSeconds) * 1000;
  int attempts = 0;
  // Only the kind of failure has to match, not the step. On success cand itself is shortened to
  // end at the step that failed this time, which can remove more than the chunk under test.
  auto stillFails = [&](std::vector<int>& cand) {
    ++attempts;
    ChildResult c = RunChild(seed, steps, cand, true);
    if (c.totals.failKind != kind) return false;
    // Keep only what ran up to the new failing step.
    std::vector<int> cut;
    for (int i : cand) {
      cut.push_back(i);
      if (i == c.totals.failStep) break;
    }
    cand.swap(cut);
    return true;
  };
  size_t n = 2;
  while (cur.size() >= 2 && GetTickCount() - start < budgetMs) {
    // Rounded up, so n chunks cover everything and the last may be short: 10 steps with n = 4 give
    // chunks of 3, 3, 3 and 1. The loop's second condition stops when rounding up leaves fewer
    // than n chunks.
    const size_t chunk = (cur.size() + n - 1) / n;
    bool reduced = false;
    for (size_t i = 0; i < n && i * chunk < cur.size(); ++i) {
      std::vector<int> cand;
      for (size_t k = 0; k < cur.size(); ++k)
        if (k / chunk != i) cand.push_back(cur[k]);
      // To RunChild an empty list means the whole sequence, so it must not be tried as a
      // candidate.
      if (cand.empty()) continue;
      if (stillFails(cand)) {
        cur.swap(cand);
        // One chunk is gone, so one fewer keeps the chunk size about the same: 12 steps in 4
        // chunks of 3 become 9 steps in 3 chunks of 3.
        n = std::max<size_t>(n - 1, 2);
        reduced = true;
        break;
      }
      if (GetTickCount() - start >= budgetMs) break;
    }
    if (!reduced) {
      // At this point each chunk was a single step, and none could be left out unless time ran out
      // first. Otherwise n doubles, capped at one chunk per step.
      if (n >= cur.size()) break;
      n = std::min(cur.size(), n * 2);
    }
  }
  std::printf("shrunk to %zu steps in %d attempts (%.0f s)\n", cur.size(),
              attempts, (GetTickCount() - start) / 1000.0);
  return cur;
}

void PrintShrunk(uint64_t seed, int steps, const std::vector<int>& keep) {
  // The numbers in keep index the full list made from seed and steps, so both must be the values
  // the failing run used.
  std::vector<Step> all = MakeSteps(seed, steps);
  std::printf("the steps that still fail:\n");
  for (int i : keep)
    std::printf("  %6d: %s\n", i, DescribeStep(all[i]).c_str());
  std::printf("replay: zarvek_validate --replay %llu --steps %d --keep %s\n",
              static_cast<unsigned long long>(seed), steps,
              FormatRanges(keep).c_str());
}

// One seed in a child; on failure, the report and the shrunk sequence.
bool Investigate(uint64_t seed, int steps, RunTotals* sum,
                 const std::vector<int>& keep = {}) {
  ChildResult c = RunChild(seed, steps, keep, false);
  const RunTotals& t = c.totals;
  // Only this first run enters the totals; the runs made while shrinking do not.
  sum->steps += t.steps;
  sum->calls += t.calls;
  sum->cwChanges += t.cwChanges;
  sum->invariantBreaks += t.invariantBreaks;
  sum->crashes += t.crashes;
  sum->escapes += t.escapes;
  sum->seconds += t.seconds;
  std::printf(
      "seed %llu: %lld steps, %lld calls, %.1f s, %.0f calls/s: %s\n",
      static_cast<unsigned long long>(seed), static_cast<long long>(t.steps),
      static_cast<long long>(t.calls), t.seconds,
      t.seconds > 0 ? t.calls / t.seconds : 0.0,
      t.failKind.empty() ? "passed" : ("FAILED: " + t.failKind).c_str());
  // Pushes the verdict out before shrinking, which can take minutes and whose children write to
  // the same output.
  std::fflush(stdout);
  if (t.failKind.empty()) return true;
  // Without a failing step, as when the child died before writing its figures, there is nowhere to
  // cut and no shrinking is tried.
  if (t.failStep >= 0) {
    std::vector<int> shrunk = Shrink(seed, steps, t.failStep, t.failKind, keep);
    PrintShrunk(seed, steps, shrunk);
  }
  std::fflush(stdout);
  return false;
}

void PrintTotals(int seeds, int steps, const RunTotals& s, int failed) {
  std::printf(
      "validate totals: %d seeds x %d steps: %lld steps, %lld calls in %.1f s "
      "(%.0f calls/s); crashes %lld, escapes %lld, control-word changes "
      "%lld, invariant breaks %lld; %d seed(s) failed\n",
      seeds, steps, static_cast<long long>(s.steps),
      static_cast<long long>(s.calls), s.seconds,
      s.seconds > 0 ? s.calls / s.seconds : 0.0,
      static_cast<long long>(s.crashes), static_cast<long long>(s.escapes),
      static_cast<long long>(s.cwChanges),
      static_cast<long long>(s.invariantBreaks), failed);
}

}  // namespace

// The first mode found wins: self-test, soak, replay, then the run over seeds. In the last,
// Investigate has RunChild start this same program with --replay and --stats; that child comes
// back through main, calls RunSequence on the plug-in, and the parent reads the figures from the
// stats file.
int main(int argc, char** argv) {
  // A crash must end this program, not wait on a dialog.
  std::vector<std::string> args(argv + 1, argv + argc);
  auto has = [&](const char* k) {
    for (auto& a : args)
      if (a == k) return true;
    return false;
  };
  if (!has("--no-handler"))
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  // Returns whatever follows the first k, unchecked; k as the last argument gives def, so a bare
  // --replay means seed 1.
  auto value = [&](const char* k, const char* def) -> std::string {
    for (size_t i = 0; i + 1 < args.size(); ++i)
      if (args[i] == k) return args[i + 1];
    return def;
  };
  g_shrinkSeconds = std::atoi(value("--shrink-seconds", "240").c_str());
  const std::wstring dll = ExeFolder() + L"Zarvek.dll";
  // From here on the current folder is the work folder, so relative paths for --stats and
  // --keep-file are resolved there. RunChild passes paths built on GetTempPathW instead.
  WorkFolder work;
  setvbuf(stdout, nullptr, _IOLBF, 4096);

  if (has("--self-test")) {
    bool ok = CounterSelfTest(dll);
    std::printf("self-test: %s\n", ok ? "passed" : "FAILED");
    return ok ? 0 : 1;
  }
  if (has("--soak")) {
    int cycles = std::atoi(value("--soak", "1000").c_str());
    int warmup = std::atoi(value("--warmup", "20").c_str());
    SoakResult r = RunSoak(dll, warmup, cycles);
    std::printf("soak: before: %s\n", Describe(r.before).c_str());
    std::printf("soak: after:  %s\n", Describe(r.after).c_str());
    std::printf("%s\n", r.verdict.c_str());
    std::printf("soak: %s\n", r.passed ? "passed" : "FAILED");
    return r.passed ? 0 : 1;
  }
  const int steps = std::atoi(value("--steps", "1000").c_str());
  if (has("--replay")) {
    const uint64_t seed =
        std::strtoull(value("--replay", "1").c_str(), nullptr, 10);
    // Here the plug-in runs in children, as shrinking has to survive a crash at each attempt.
    if (has("--shrink")) {
      RunTotals sum;
      std::string keep = value("--keep", "");
      bool ok =
          Investigate(seed, steps, &sum,
                      keep.empty() ? std::vector<int>() : ParseRanges(keep));
      return ok ? 0 : 1;
    }
    RunOptions opt;
    opt.seed = seed;
    opt.steps = steps;
    opt.verbose = has("--verbose");
    opt.quiet = has("--quiet");
    opt.profile = has("--profile");
    opt.handler = !has("--no-handler");
    opt.statsFile = Widen(value("--stats", ""));
    std::string keep = value("--keep", "");
    std::string keepFile = value("--keep-file", "");
    if (!keepFile.empty()) keep = ReadText(Widen(keepFile));
    if (!keep.empty()) opt.keep = ParseRanges(keep);
    // A child started by RunChild always has --stats, so it leaves the report line to its parent.
    const bool alone = opt.statsFile.empty() && !opt.quiet;
    if (alone)
      std::printf("replay seed %llu, %d steps%s\n",
                  static_cast<unsigned long long>(seed), steps,
                  opt.keep.empty() ? "" : " (a subset)");
    RunTotals t = RunSequence(opt, dll);
    if (alone)
      std::printf("seed %llu: %lld steps, %lld calls, %.1f s: %s\n",
                  static_cast<unsigned long long>(seed),
                  static_cast<long long>(t.steps),
                  static_cast<long long>(t.calls), t.seconds,
                  t.failKind.empty() ? "passed" : "FAILED");
    return t.failKind.empty() ? 0 : 1;
  }
  const int seeds = std::atoi(value("--seeds", "4").c_str());
  const uint64_t first =
      std::strtoull(value("--first", "1").c_str(), nullptr, 10);
  std::printf("validate: seeds %llu to %llu, %d steps each\n",
              static_cast<unsigned long long>(first),
              static_cast<unsigned long long>(first + seeds - 1), steps);
  RunTotals sum;
  int failed = 0;
  for (int i = 0; i < seeds; ++i)
    if (!Investigate(first + i, steps, &sum)) ++failed;
  PrintTotals(seeds, steps, sum, failed);
  return failed ? 1 : 0;
}
