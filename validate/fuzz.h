// The seeded random run: a host that throws legal and edge calls at the
// real plug-in in any order, changes its own records behind the
// plug-in's back, and checks after every step that nothing it relies on
// was broken.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace validate {

// One step, drawn from the seed alone: its arguments are raw numbers that
// are fitted to the host's state (image count, list lengths) only when it
// runs, so any subset of a sequence still runs.
struct Step {
  int op = 0;
  int32_t a[6] = {};
};

// The whole sequence of a seed. Step i depends on the seed and i only
// through the generator's order, never on how earlier steps went.
std::vector<Step> MakeSteps(uint64_t seed, int count);
std::string DescribeStep(const Step& s);

struct RunOptions {
  uint64_t seed = 1;
  int steps = 1000;
  // Indices of the steps to run, in order; empty: all of them.
  std::vector<int> keep;
  bool verbose = false;  // prints every step as it runs
  bool quiet = false;    // no failure report (the shrinker's attempts)
  bool profile = false;  // prints the time spent per kind of step
  // false: no handler of our own, so the system's debugger reports a
  // crash with its backtrace.
  bool handler = true;
  // Where the outcome is written for a parent process ("" none).
  std::wstring statsFile;
};

struct RunTotals {
  int64_t steps = 0;
  int64_t calls = 0;  // entry points, slots and window actions
  int64_t cwChanges = 0;
  int64_t invariantBreaks = 0;
  int64_t crashes = 0;  // fatal exceptions (written by the handler)
  int64_t escapes = 0;  // aborts: an exception crossed a noexcept boundary
  double seconds = 0;
  int failStep = -1;     // index into the sequence of the failing step
  std::string failKind;  // "" when the run passed
  std::string failText;
};

// Runs the sequence with a fresh host and the plug-in loaded from
// dllPath; returns its totals. A fatal exception does not return: the
// handler prints the report, writes the stats file and ends the process.
RunTotals RunSequence(const RunOptions& opt, const std::wstring& dllPath);

// "1-5,9,12-14" and back.
std::string FormatRanges(const std::vector<int>& v);
std::vector<int> ParseRanges(const std::string& s);

}  // namespace validate
