/*
 * Copies an object's fields into a plain record and turns that record into text, so the formatting
 * does not touch the live object. ReadObject works in layers: root fields, then combination
 * fields, then measurement fields at byte offsets, each layer read only after a test that the
 * object has it. DescribeObject follows the combi and measure marks set there and prints just the
 * layers that were filled.
 */
#include "object_dump.h"

#include <cstdio>
#include <cstring>

#include "foreign_object.h"
#include "ref_host.h"

namespace refhost {

namespace {
// Copied with memcpy, so the offset needs no alignment and no typed pointer is laid over foreign
// memory.
int32_t I32(const uint8_t* base, int offset) {
  int32_t v;
  std::memcpy(&v, base + offset, 4);
  return v;
}

// Works byte by byte: a byte 0x83 comes out as \x83 and a line feed as \x0A, so a value stays on
// one line. The loop variable is unsigned so that high bytes do not turn negative.
std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 32 || c >= 127) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}
}  // namespace

long double ExtendedOf(const uint8_t* bytes) {
  // Only ten bytes are copied; the rest of the variable is padding. The assertion stops a build
  // whose long double is only 8 bytes.
  long double v = 0;
  static_assert(sizeof(long double) >= 10, "x87 extended long double");
  std::memcpy(&v, bytes, 10);
  return v;
}

std::string FormatExtended(long double v) {
  char buf[64];
#ifdef __MINGW32__
  // The Microsoft runtime's printf takes long double as 8 bytes, so MinGW's own formatter is
  // needed for the extended value.
  __mingw_snprintf(buf, sizeof buf, "%.21Lg", v);
#else
  std::snprintf(buf, sizeof buf, "%.21Lg", v);
#endif
  return buf;
}

ObjectInfo ReadObject(zarvek::TAnaBase* obj) {
  ObjectInfo info;
  if (!obj) return info;
  const zarvek::vcl::NameView name = obj->ClassName();
  // The name comes with a length, which is used instead of looking for a terminator.
  info.className = name.chars ? std::string(name.chars, name.length) : "";
  info.kindId = obj->KindId;
  info.subId = obj->SubId;
  info.selected = obj->Selected;
  info.combi = IsFamilyCombi(obj) || ForeignObject::Find(obj);
  if (info.combi) {
    // The cast is valid only under the combi test above.
    auto* c = static_cast<zarvek::TAnaCombiBase*>(obj);
    info.textPos = c->TextPos;
    info.labelIndex = c->LabelIndex;
    for (int i = 0; i < zarvek::kLineCount; ++i) {
      const zarvek::TextLine& l = c->Lines[i];
      // Length comes from the object, so it is limited to the array's size before Chars is read.
      size_t n = l.Length > zarvek::kLineChars ? zarvek::kLineChars : l.Length;
      info.lines[i].assign(l.Chars, n);
    }
  }
  // A ForeignObject may carry the same kind and class name without these fields at these offsets,
  // so it is left out.
  const bool ours =
      obj->KindId == zarvek::kKindDistance && !ForeignObject::Find(obj);
  if (ours && info.className == "TDist2Info") info.measure = 2;
  if (ours && info.className == "TDist3Info") info.measure = 3;
  if (!info.measure) return info;
  auto* base = reinterpret_cast<const uint8_t*>(obj);
  info.placeState = I32(base, off::PlaceState);
  info.editCopy = static_cast<uint32_t>(I32(base, off::EditCopy));
  info.measureKind = I32(base, off::MeasureKind);
  info.updateState = I32(base, off::UpdateState);
  const int firstPoint = info.measure == 2 ? off::D2X1 : off::D3X1;
  // Two points fill four values and three points fill six, X before Y; unused entries stay 0.
  for (int i = 0; i < 2 * info.measure; ++i)
    info.points[i] = I32(base, firstPoint + 4 * i);
  if (info.measure == 2) {
    info.resultCount = 2;
    info.resultNames[0] = "Distance";
    info.resultNames[1] = "LineAngle";
    std::memcpy(info.raw[0].data(), base + off::D2Distance, 10);
    std::memcpy(info.raw[1].data(), base + off::D2LineAngle, 10);
  } else {
    info.resultCount = 3;
    info.resultNames[0] = "Distance12";
    info.resultNames[1] = "Distance13";
    info.resultNames[2] = "VertexAngle";
    std::memcpy(info.raw[0].data(), base + off::D3Distance12, 10);
    std::memcpy(info.raw[1].data(), base + off::D3Distance13, 10);
    std::memcpy(info.raw[2].data(), base + off::D3VertexAngle, 10);
  }
  for (int i = 0; i < info.resultCount; ++i)
    info.results[i] = ExtendedOf(info.raw[i].data());
  return info;
}

std::string DescribeObject(const ObjectInfo& info, int index,
                           const std::string& indent) {
  char buf[256];
  std::string s;
  // Output beyond the buffer is cut off. The line end is added separately, so a very long class
  // name cannot swallow it.
  std::snprintf(buf, sizeof buf, "%s[%d] %s kind %d sub %d selected %d",
                indent.c_str(), index, info.className.c_str(), info.kindId,
                info.subId, info.selected);
  s += buf;
  if (info.combi) {
    // 0 gives A and 25 gives Z; a value outside that range shows as a dash.
    char letter = info.labelIndex >= 0 && info.labelIndex < 26
                      ? static_cast<char>('A' + info.labelIndex)
                      : '-';
    std::snprintf(buf, sizeof buf, " letter %c (LabelIndex %d) TextPos %d",
                  letter, info.labelIndex, info.textPos);
    s += buf;
  }
  s += "\n";
  const std::string in2 = indent + "    ";
  if (info.measure) {
    std::snprintf(buf, sizeof buf,
                  "%sPlaceState %d MeasureKind %d UpdateState %d EditCopy %s\n",
                  in2.c_str(), info.placeState, info.measureKind,
                  info.updateState, info.editCopy ? "set" : "none");
    s += buf;
    s += in2 + "points";
    for (int i = 0; i < info.measure; ++i) {
      std::snprintf(buf, sizeof buf, " P%d (%d, %d)", i + 1, info.points[2 * i],
                    info.points[2 * i + 1]);
      s += buf;
    }
    s += "\n";
    for (int i = 0; i < info.resultCount; ++i) {
      std::string raw;
      // Bytes are printed in memory order, lowest first: 1.0 reads 00 00 00 00 00 00 00 80 FF 3F.
      // They show differences that the decimal text could hide.
      for (uint8_t b : info.raw[i]) {
        std::snprintf(buf, sizeof buf, " %02X", b);
        raw += buf;
      }
      // Each byte was written with a space before it, so substr(1) drops the first one.
      s += in2 + info.resultNames[i] + " " + FormatExtended(info.results[i]) +
           " [" + raw.substr(1) + "]\n";
    }
  }
  if (info.combi)
    for (int i = 0; i < zarvek::kLineCount; ++i)
      s += in2 + "line " + std::to_string(i) + " " + Quoted(info.lines[i]) +
           "\n";
  return s;
}

}  // namespace refhost
