// The soak: the user's whole round with the tool, a thousand times over,
// with the process's windows, GDI objects, heap and handles counted
// before and after.
#pragma once
#include <functional>
#include <string>

#include "counters.h"

namespace validate {

struct SoakResult {
  Counts before, after;
  int cycles = 0;
  int64_t listBytesBefore = 0, listBytesAfter = 0;  // objects in the lists
  double seconds = 0;
  bool passed = false;
  std::string verdict;
};

// Runs warmup cycles, counts, runs cycles more and counts again. everyCycle
// (may be empty) runs at the end of each counted cycle: the self-test
// leaks through it on purpose.
SoakResult RunSoak(const std::wstring& dllPath, int warmup, int cycles,
                   const std::function<void(int)>& everyCycle = {});

// Proves the counters: a window, GDI objects, heap bytes and handles
// made on purpose show up as exactly that growth, and a soak that leaks
// one GDI object per cycle fails. Prints what it saw; false on a miss.
bool CounterSelfTest(const std::wstring& dllPath);

}  // namespace validate
