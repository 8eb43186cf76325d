// The plug-in's objects read as a host reads them: fields at their byte
// offsets in the family's layout.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "ref_host.h"

namespace e2e {

template <typename T>
T FieldAt(const void* obj, int offset) {
  T v;
  std::memcpy(&v, static_cast<const uint8_t*>(obj) + offset, sizeof v);
  return v;
}

inline int32_t I32(const void* obj, int offset) {
  return FieldAt<int32_t>(obj, offset);
}
inline uint8_t U8(const void* obj, int offset) {
  return FieldAt<uint8_t>(obj, offset);
}

// count int32 values from offset on: the points of a measurement are
// I32s(m, off::D2X1, 4) or I32s(m, off::D3X1, 6).
inline std::vector<int32_t> I32s(const void* obj, int offset, int count) {
  std::vector<int32_t> v;
  for (int i = 0; i < count; ++i) v.push_back(I32(obj, offset + 4 * i));
  return v;
}

}  // namespace e2e
