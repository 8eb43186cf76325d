// Reading the family's objects in an image's list for dumps: the root and
// combination fields through the family headers, the distance plug-in's
// measurement fields at their byte offsets.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "family/ana_base.h"

namespace refhost {

struct ObjectInfo {
  std::string className;
  int32_t kindId = 0, subId = 0;
  uint8_t selected = 0;
  bool combi = false;  // has the combination fields below
  int32_t textPos = -1, labelIndex = -1;
  std::array<std::string, zarvek::kLineCount> lines;

  int measure = 0;  // 2 or 3 points; 0 = no measurement of the plug-in
  int32_t placeState = 0, measureKind = 0, updateState = 0;
  uint32_t editCopy = 0;
  int32_t points[6] = {};
  int resultCount = 0;
  const char* resultNames[3] = {};
  long double results[3] = {};
  std::array<uint8_t, 10> raw[3] = {};
};

ObjectInfo ReadObject(zarvek::TAnaBase* obj);

// 80-bit extended bytes as a long double.
long double ExtendedOf(const uint8_t* bytes);

// Full precision (21 significant digits) of an extended value.
std::string FormatExtended(long double v);

// Multi-line text of one object, each line indented by indent.
std::string DescribeObject(const ObjectInfo& info, int index,
                           const std::string& indent);

}  // namespace refhost
