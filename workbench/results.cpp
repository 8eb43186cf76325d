#include "results.h"

#include <windows.h>

#include "object_dump.h"
#include "support/code_page.h"

namespace workbench {

namespace {
constexpr int32_t kAbsent = -9999;

// The text of a result line after its last '=' (the value as shown).
std::string AfterEquals(const std::string& line) {
  size_t at = line.rfind('=');
  return at == std::string::npos ? std::string() : line.substr(at + 1);
}
}  // namespace

bool ResultRow::operator==(const ResultRow& o) const {
  if (image != o.image || file != o.file || letter != o.letter ||
      kind != o.kind || pointCount != o.pointCount ||
      valueCount != o.valueCount || lines != o.lines)
    return false;
  for (int i = 0; i < 2 * pointCount; ++i)
    if (points[i] != o.points[i]) return false;
  for (int i = 0; i < valueCount; ++i)
    if (values[i] != o.values[i] || shown[i] != o.shown[i]) return false;
  return true;
}

std::string Utf8(const std::wstring& s) { return zarvek::FromWide(s, CP_UTF8); }

std::wstring Wide(const std::string& ansi) {
  return zarvek::ToWide(ansi, CP_ACP);
}

void AppendImageResults(int image, const std::wstring& file,
                        zarvek::vcl::ObjectList* objects,
                        std::vector<ResultRow>* rows) {
  if (!objects) return;
  for (int32_t i = 0; i < objects->Count; ++i) {
    auto* obj = static_cast<zarvek::TAnaBase*>(objects->At(i));
    refhost::ObjectInfo info = refhost::ReadObject(obj);
    if (!info.combi) continue;
    ResultRow r;
    r.image = image;
    r.file = file;
    if (info.labelIndex >= 0 && info.labelIndex < 26)
      r.letter = static_cast<char>('A' + info.labelIndex);
    r.lines = info.lines;
    if (info.measure == 2 || info.measure == 3) {
      r.kind = info.measure == 2 ? "two-point" : "three-point";
      r.pointCount = info.measure;
      for (int k = 0; k < 2 * info.measure; ++k) r.points[k] = info.points[k];
      r.valueCount = info.resultCount;
      for (int k = 0; k < info.resultCount; ++k) r.values[k] = info.results[k];
      if (info.measure == 2) {
        r.shown[0] = AfterEquals(info.lines[2]);  // A1-A2=...
        r.shown[1] = AfterEquals(info.lines[3]);  // <=...
      } else if (info.points[4] == kAbsent) {
        // Still placing the first leg: one distance, nothing else yet.
        r.valueCount = 1;
        r.shown[0] = AfterEquals(info.lines[2]);
      } else {
        r.shown[0] = AfterEquals(info.lines[3]);  // B1-B2=...
        r.shown[1] = AfterEquals(info.lines[4]);  // B1-B3=...
        r.shown[2] = AfterEquals(info.lines[5]);  // <B1=...
      }
    } else {
      r.kind = info.className;
    }
    rows->push_back(std::move(r));
  }
}

std::wstring ResultsTsv(const std::vector<ResultRow>& rows) {
  std::wstring s = L"image\tletter";
  for (int i = 1; i <= zarvek::kLineCount; ++i)
    s += L"\tline " + std::to_wstring(i);
  s += L"\r\n";
  for (const ResultRow& r : rows) {
    s += r.file + L"\t" + std::wstring(1, static_cast<wchar_t>(r.letter));
    for (const std::string& l : r.lines) s += L"\t" + Wide(l);
    s += L"\r\n";
  }
  return s;
}

std::string CsvField(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string ResultsCsv(const std::vector<ResultRow>& rows) {
  std::string s =
      "image,letter,kind,x1,y1,x2,y2,x3,y3,"
      "distance12,distance12_shown,distance13,distance13_shown,"
      "angle,angle_shown\r\n";
  for (const ResultRow& r : rows) {
    s += CsvField(Utf8(r.file));
    s += ',';
    s += r.letter;
    s += ',' + CsvField(r.kind);
    for (int k = 0; k < 6; ++k) {
      s += ',';
      if (k < 2 * r.pointCount && r.points[k] != kAbsent &&
          r.points[k ^ 1] != kAbsent)
        s += std::to_string(r.points[k]);
    }
    // Columns: distance 1-2, distance 1-3, angle. A two-point result has
    // one distance and the inclination of its segment as its angle.
    std::string full[3], shown[3];
    if (r.valueCount == 1) {
      full[0] = refhost::FormatExtended(r.values[0]);
      shown[0] = r.shown[0];
    } else if (r.valueCount == 2) {
      full[0] = refhost::FormatExtended(r.values[0]);
      shown[0] = r.shown[0];
      full[2] = refhost::FormatExtended(r.values[1]);
      shown[2] = r.shown[1];
    } else if (r.valueCount == 3) {
      for (int k = 0; k < 3; ++k) {
        full[k] = refhost::FormatExtended(r.values[k]);
        shown[k] = r.shown[k];
      }
    }
    for (int k = 0; k < 3; ++k) s += ',' + full[k] + ',' + CsvField(shown[k]);
    s += "\r\n";
  }
  return s;
}

}  // namespace workbench
