// The x87 control word belongs to the host. Hosts run with 53-bit
// precision or with exceptions unmasked; the measurement arithmetic
// needs 64-bit precision, nearest rounding and no traps. FpuScope sets
// that for its lifetime and gives the host its own word back, with the
// pending exception flags cleared so nothing traps in the host later.
#pragma once
#include <cstdint>

namespace zarvek {

class FpuScope {
 public:
  // All exceptions masked, 64-bit precision, round to nearest.
  static constexpr uint16_t kWorkingWord = 0x037F;

  FpuScope() {
    __asm__ __volatile__("fnstcw %0" : "=m"(saved_));
    uint16_t w = kWorkingWord;
    __asm__ __volatile__("fnclex\n\tfldcw %0" : : "m"(w));
  }
  ~FpuScope() { __asm__ __volatile__("fnclex\n\tfldcw %0" : : "m"(saved_)); }
  FpuScope(const FpuScope&) = delete;
  FpuScope& operator=(const FpuScope&) = delete;

  static uint16_t ControlWord() {
    uint16_t w;
    __asm__ __volatile__("fnstcw %0" : "=m"(w));
    return w;
  }
  static void SetControlWord(uint16_t w) {
    __asm__ __volatile__("fnclex\n\tfldcw %0" : : "m"(w));
  }

 private:
  uint16_t saved_;
};

}  // namespace zarvek
