/*
 * Turns an image's object list into result rows, and rows into text for the clipboard and for CSV.
 * AppendImageResults reads each object once and copies what it needs into a ResultRow, so the
 * later steps work from rows alone. ResultsTable lays the rows out as UTF-8 cells under one
 * heading line; ResultsTsv and ResultsCsv both start from that table and differ only in
 * separators, escaping and encoding. Text from the plug-in arrives in the ANSI page and passes
 * through UTF-16 to become UTF-8.
 */
#include "results.h"

#include <windows.h>

#include <cstdio>
#include <string_view>

#include "object_dump.h"
#include "support/code_page.h"

namespace workbench {

namespace {
// The coordinate value that marks a point as not placed yet; such a point gets empty cells in the
// table.
constexpr int32_t kAbsent = -9999;

// 17 significant digits are enough for a double to read back as the same value.
std::string FormatDouble(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}
}  // namespace

// Integer halves put the origin on a whole pixel: with width 101, x = 50 gives 0; with height 100,
// y = 0 gives 50 and y = 99 gives -49.
int32_t CentredX(const ResultRow& r, int32_t x) { return x - r.width / 2; }
int32_t CentredY(const ResultRow& r, int32_t y) { return r.height / 2 - y; }

// Decides whether the pane rewrites a row's cells. The selected flag stays out because
// ShowPaneSelection tracks it separately, so selecting alone rewrites no text.
bool ResultRow::operator==(const ResultRow& o) const {
  if (image != o.image || object != o.object || file != o.file ||
      letter != o.letter || kind != o.kind || pointCount != o.pointCount ||
      label != o.label || valueCount != o.valueCount || lines != o.lines ||
      unit != o.unit || pixelSize != o.pixelSize || width != o.width ||
      height != o.height)
    return false;
  // Entries past pointCount and valueCount carry no meaning and are not compared.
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

// Appends to rows without clearing it, so a caller can collect several images in one vector by
// calling once per image.
void AppendImageResults(int image, const std::wstring& file,
                        const ImageFrame& frame,
                        zarvek::vcl::ObjectList* objects,
                        const std::function<std::wstring(const void*)>& labels,
                        std::vector<ResultRow>* rows) {
  if (!objects) return;
  for (int32_t i = 0; i < objects->Count; ++i) {
    auto* obj = static_cast<zarvek::TAnaBase*>(objects->At(i));
    refhost::ObjectInfo info = refhost::ReadObject(obj);
    if (!info.combi) continue;
    ResultRow r;
    r.image = image;
    // The index in the full list, not among the rows: skipped objects leave gaps, and the pane
    // uses it to find the object again.
    r.object = i;
    r.selected = info.selected != 0;
    r.label = labels(obj);
    r.file = file;
    // 0 gives A and 25 gives Z; outside that range the row keeps its default '-'.
    if (info.labelIndex >= 0 && info.labelIndex < 26)
      r.letter = static_cast<char>('A' + info.labelIndex);
    r.lines = info.lines;
    r.unit = frame.unit;
    r.pixelSize = frame.pixelSize;
    r.width = frame.width;
    r.height = frame.height;
    // measure doubles as the number of points, so 2 * measure coordinates are copied.
    if (info.measure == 2 || info.measure == 3) {
      r.kind = info.measure == 2 ? "two-point" : "three-point";
      r.pointCount = info.measure;
      for (int k = 0; k < 2 * info.measure; ++k) r.points[k] = info.points[k];
      r.valueCount = info.resultCount;
      for (int k = 0; k < info.resultCount; ++k) r.values[k] = info.results[k];
      // The lines are the plug-in's, in the system's ANSI page.
      auto line = [&](int k) { return Utf8(Wide(info.lines[k])); };
      if (info.measure == 2) {
        r.shown[0] = line(2);  // A1-A2=...
        r.shown[1] = line(3);  // <=...
      } else if (info.points[4] == kAbsent) {
        // Still placing the first leg: one distance, nothing else yet.
        r.valueCount = 1;
        // Overrides the count copied above, so the angle and second distance of an unfinished
        // measurement reach neither the pane nor the table.
        r.shown[0] = line(2);
      } else {
        r.shown[0] = line(3);  // B1-B2=...
        r.shown[1] = line(4);  // B1-B3=...
        r.shown[2] = line(5);  // <B1=...
      }
    } else {
      r.kind = info.className;
    }
    rows->push_back(std::move(r));
  }
}

// Quotes inside the field are doubled: a"b becomes "a""b".
std::string CsvField(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string SpreadsheetText(const std::string& s) {
  if (!s.empty() &&
      std::string_view("=+-@\t\r").find(s[0]) != std::string_view::npos)
    return "'" + s;
  return s;
}

std::vector<std::vector<std::string>> ResultsTable(
    const std::vector<ResultRow>& rows) {
  std::vector<std::vector<std::string>> t;
  // The headings and the cells pushed per row below must keep the same order and number: 5, then 4
  // for each of three points, 2 for each of three values, and the label.
  std::vector<std::string> head = {"image", "letter", "kind", "unit",
                                   "pixel size"};
  for (int k = 1; k <= 3; ++k) {
    const std::string n = std::to_string(k);
    head.push_back("x" + n + " (from centre y up)");
    head.push_back("y" + n + " (from centre y up)");
    head.push_back("x" + n + " (pixel from top left)");
    head.push_back("y" + n + " (pixel from top left)");
  }
  for (const char* v : {"distance12", "distance13", "angle"}) {
    head.push_back(v);
    head.push_back(std::string(v) + " shown");
  }
  head.push_back("label");
  t.push_back(std::move(head));
  for (const ResultRow& r : rows) {
    std::vector<std::string> c = {
        SpreadsheetText(Utf8(r.file)),
        SpreadsheetText(std::string(1, r.letter)), SpreadsheetText(r.kind),
        SpreadsheetText(Utf8(r.unit)),
        r.pixelSize > 0 ? FormatDouble(r.pixelSize) : std::string()};
    for (int k = 0; k < 3; ++k) {
      // A point beyond pointCount or not yet placed leaves its four cells empty, so later columns
      // stay in line.
      const bool there = k < r.pointCount && r.points[2 * k] != kAbsent &&
                         r.points[2 * k + 1] != kAbsent;
      const int32_t x = r.points[2 * k], y = r.points[2 * k + 1];
      c.push_back(there ? std::to_string(CentredX(r, x)) : "");
      c.push_back(there ? std::to_string(CentredY(r, y)) : "");
      c.push_back(there ? std::to_string(x) : "");
      c.push_back(there ? std::to_string(y) : "");
    }
    // Columns: distance 1-2, distance 1-3, angle. A two-point result has
    // one distance and the inclination of its segment as its angle.
    std::string full[3], shown[3];
    // Indexed by value, giving the target column. With two values the second, the inclination,
    // goes to column 2 and distance 1-3 stays empty; a lone distance goes to column 0.
    const int column[2][3] = {{0, 2, -1}, {0, 1, 2}};
    for (int k = 0; k < r.valueCount && k < 3; ++k) {
      const int to = r.valueCount == 3 ? column[1][k] : column[0][k];
      if (to < 0) continue;
      full[to] = refhost::FormatExtended(r.values[k]);
      shown[to] = r.shown[k];
    }
    // The figure goes in bare, since an apostrophe before a negative number would make it text.
    for (int k = 0; k < 3; ++k) {
      c.push_back(full[k]);
      c.push_back(SpreadsheetText(shown[k]));
    }
    c.push_back(SpreadsheetText(Utf8(r.label)));
    t.push_back(std::move(c));
  }
  return t;
}

// Cells are not quoted here, so separators within them are replaced instead.
std::wstring ResultsTsv(const std::vector<ResultRow>& rows) {
  std::wstring s;
  for (const std::vector<std::string>& line : ResultsTable(rows)) {
    for (size_t i = 0; i < line.size(); ++i) {
      if (i) s += L'\t';
      // A tab or a line end inside a cell would split it.
      std::wstring cell = zarvek::ToWide(line[i], CP_UTF8);
      for (wchar_t& c : cell)
        if (c == L'\t' || c == L'\r' || c == L'\n') c = L' ';
      s += cell;
    }
    s += L"\r\n";
  }
  return s;
}

std::string ResultsCsv(const std::vector<ResultRow>& rows) {
  // The byte-order mark lets a spreadsheet recognise the text as UTF-8.
  std::string s = "\xEF\xBB\xBF";
  for (const std::vector<std::string>& line : ResultsTable(rows)) {
    for (size_t i = 0; i < line.size(); ++i) {
      if (i) s += ',';
      s += CsvField(line[i]);
    }
    s += "\r\n";
  }
  return s;
}

}  // namespace workbench
