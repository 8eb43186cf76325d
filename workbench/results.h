// The result blocks of every image, as the results pane lists them and
// the clipboard and the CSV export write them.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "family/ana_base.h"
#include "family/vcl.h"

namespace workbench {

struct ResultRow {
  int image = -1;
  std::wstring file;  // the image's file as the user opened it
  char letter = '-';
  // "two-point", "three-point", or the class name of another plug-in's
  // result block.
  std::string kind;
  int pointCount = 0;
  int32_t points[6] = {};  // image pixels, x and y of each point in turn
  // Two-point: distance, inclination. Three-point: distance 1-2, distance
  // 1-3, angle at point 1; only the first while point 3 is absent.
  int valueCount = 0;
  long double values[3] = {};
  std::string shown[3];  // each value as its result block shows it
  std::array<std::string, zarvek::kLineCount> lines;

  bool operator==(const ResultRow& o) const;
};

// The rows of one image's object list, in list order; objects that carry
// no result block are left out.
void AppendImageResults(int image, const std::wstring& file,
                        zarvek::vcl::ObjectList* objects,
                        std::vector<ResultRow>* rows);

// Tab-separated text with a heading line: image, letter, the six lines.
std::wstring ResultsTsv(const std::vector<ResultRow>& rows);

// CSV (comma-separated, quoted where needed, CRLF line ends), heading
// line first: image file, letter, kind, the points in image pixels, each
// distance and the angle at full precision and as shown.
std::string ResultsCsv(const std::vector<ResultRow>& rows);

// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& s);
std::string Utf8(const std::wstring& s);
std::wstring Wide(const std::string& ansi);  // from the system's ANSI page

}  // namespace workbench
