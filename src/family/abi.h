// Small helpers for declaring byte-exact records shared with the host.
#pragma once
#include <cstddef>
#include <cstdint>

// Offsets of fields in classes with a virtual table are well defined for
// the single-inheritance layouts used here (GCC and MSVC agree), but
// -Winvalid-offsetof warns about them; ZARVEK_ASSERT_OFFSET pins such an
// offset with the warning silenced for the one assertion.
#define ZARVEK_PRAGMA(x) _Pragma(#x)
#define ZARVEK_ASSERT_OFFSET(type, field, offset)            \
  ZARVEK_PRAGMA(GCC diagnostic push)                         \
  ZARVEK_PRAGMA(GCC diagnostic ignored "-Winvalid-offsetof") \
  static_assert(offsetof(type, field) == (offset),           \
                #type "::" #field " must sit at +" #offset); \
  ZARVEK_PRAGMA(GCC diagnostic pop)
#define ZARVEK_ASSERT_SIZE(type, size) \
  static_assert(sizeof(type) == (size), "sizeof(" #type ") must be " #size)

// All calls across the host boundary use the Windows standard convention.
#define ZARVEK_STDCALL __attribute__((stdcall))

namespace zarvek {

// x87 double-extended value as stored in shared objects: 8 bytes of
// significand with explicit integer bit, then sign and 15-bit exponent.
// Kept as bytes so that no compiler pads or aligns it.
struct Ext80 {
  uint8_t bytes[10];
};
ZARVEK_ASSERT_SIZE(Ext80, 10);

}  // namespace zarvek
