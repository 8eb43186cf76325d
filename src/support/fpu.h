// The x87 control word belongs to the host. Hosts run with 53-bit
// precision or with exceptions unmasked; the measurement arithmetic
// needs 64-bit precision, nearest rounding and no traps. FpuScope sets
// that for its lifetime and gives the host its own word back, with the
// host's own exception flags: what the library's arithmetic raised is
// dropped, so nothing traps in the host later.
//
// Flags are only rewritten where they differ, and never cleared wholesale:
// Wine's graphics code rounds through a floor that saves and restores the
// x87 environment around an inexact rounding, and while the precision
// flag is clear each such rounding pays for setting it again (a microcode
// assist: about a sixth of the time of every text output).
#pragma once
#include <cstdint>

namespace zarvek {

namespace x87 {

constexpr uint16_t kFlags = 0x003F;  // invalid ... precision
constexpr uint16_t kStackFault = 0x0040;
constexpr uint16_t kErrorSummary = 0x0080;
constexpr uint16_t kBusy = 0x8000;
// Everything of the status word that says an exception happened.
constexpr uint16_t kExceptionBits =
    kFlags | kStackFault | kErrorSummary | kBusy;

inline uint16_t ControlWord() {
  uint16_t w;
  __asm__ __volatile__("fnstcw %0" : "=m"(w));
  return w;
}

inline uint16_t StatusWord() {
  uint16_t s;
  __asm__ __volatile__("fnstsw %0" : "=m"(s));
  return s;
}

// Loads control word w with exactly `flags` (of kFlags) raised. Nothing
// is pending afterwards as long as w masks every flag given.
inline void Load(uint16_t w, uint16_t flags) {
  if ((StatusWord() & kExceptionBits) == flags) {
    __asm__ __volatile__("fldcw %0" : : "m"(w));
    return;
  }
  // The 32-bit protected-mode environment: control, status and tag words
  // (each followed by two reserved bytes), then the last instruction's
  // and operand's addresses.
  struct Environment {
    uint16_t control, reserved0, status, reserved1, tag, reserved2;
    uint32_t ip;
    uint16_t cs, opcode;
    uint32_t dp;
    uint16_t ds, reserved3;
  } env;
  static_assert(sizeof(Environment) == 28, "x87 environment layout");
  // fldenv would raise an exception the old status leaves pending.
  __asm__ __volatile__("fnstenv %0\n\tfnclex" : "=m"(env));
  env.control = w;
  env.status = static_cast<uint16_t>((env.status & ~kExceptionBits) | flags);
  __asm__ __volatile__("fldenv %0" : : "m"(env));
}

}  // namespace x87

class FpuScope {
 public:
  // All exceptions masked, 64-bit precision, round to nearest.
  static constexpr uint16_t kWorkingWord = 0x037F;

  // A pending exception the host left unmasked is dropped here rather
  // than trap in the library; the host's other flags stay as they are.
  FpuScope()
      : saved_(x87::ControlWord()),
        hostFlags_(x87::StatusWord() & saved_ & x87::kFlags) {
    x87::Load(kWorkingWord, hostFlags_);
  }
  ~FpuScope() { x87::Load(saved_, hostFlags_); }
  FpuScope(const FpuScope&) = delete;
  FpuScope& operator=(const FpuScope&) = delete;

  static uint16_t ControlWord() { return x87::ControlWord(); }
  // Loads w; the flags w unmasks are cleared, so that nothing traps, and
  // the others stay raised.
  static void SetControlWord(uint16_t w) {
    x87::Load(w, static_cast<uint16_t>(x87::StatusWord() & w & x87::kFlags));
  }

 private:
  uint16_t saved_;
  uint16_t hostFlags_;  // the host's flags its own word masks
};

}  // namespace zarvek
