// The generator of the seeded run: the operations, the steps drawn for
// them from a seed alone, and how a step is described in the logs.
#pragma once
#include <cstdint>
#include <string>

#include "fuzz.h"

namespace validate {

// The generator: a seed gives one stream of draws (the host's own
// choices within a step draw from a stream seeded by the step).
struct Rng {
  uint64_t s;
  // The seed is mixed before it starts the sequence: seeds next to each
  // other must not give one stream shifted by a draw.
  explicit Rng(uint64_t seed)
      : s(Mix(seed * 0xD1B54A32D192ED03ull + 0x8CB92BA72F3D8DD7ull)) {}
  static uint64_t Mix(uint64_t z) {
    z = (z ^ (z >> 33)) * 0xFF51AFD7ED558CCDull;
    z = (z ^ (z >> 33)) * 0xC4CEB9FE1A85EC53ull;
    return z ^ (z >> 33);
  }
  uint64_t Next() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int32_t Below(int32_t n) { return static_cast<int32_t>(Next() % n); }
  template <typename T, size_t N>
  T Pick(const T (&table)[N]) {
    return table[Below(static_cast<int32_t>(N))];
  }
  bool Chance(int percent) { return Below(100) < percent; }
};

enum Op {
  OpOpen,
  OpStart,
  OpClose,
  OpDown,
  OpMove,
  OpUp,
  OpDrag,
  OpKey,
  OpWheel,
  OpVersion,
  OpAnswer,
  OpClickTool,
  OpFocusTool,
  OpTypeTool,
  OpCloseTool,
  OpClickPaste,
  OpClosePaste,
  OpHostDelete,
  OpHostForeign,
  OpHostHeader,
  OpHostAppend,
  OpHostPanels,
  OpHostSelect,
  OpHostDraw,
  OpHostHitTest,
  OpPump,
  OpRepaint,
  OpCount
};

// The name of an operation in the logs.
const char* OpName(int op);

// The texts typed into the coordinate edits, and the exports that only
// answer: a step's argument picks one.
extern const std::wstring kTexts[];
const char* AnswerExport(int32_t i);

}  // namespace validate
