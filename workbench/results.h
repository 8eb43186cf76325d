// The result blocks of every image, as the results pane lists them and
// the clipboard and the CSV export write them.
#pragma once
#include <array>
#include <functional>
#include <cstdint>
#include <string>
#include <vector>

#include "family/ana_base.h"
#include "family/vcl.h"

namespace workbench {

struct ResultRow {
  int image = -1;
  int object = -1;        // index in the image's object list
  bool selected = false;  // the object's own flag (no part of ==)
  std::wstring file;      // the image's file as the user opened it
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
  // The result line of each value, whole, as the plug-in wrote it (in
  // the user's decimal separator: "A1-A2=20,2").
  std::string shown[3];
  std::array<std::string, zarvek::kLineCount> lines;
  // The image's frame: the unit of the distances, the length of one
  // pixel in it, and the size that places the blocks' origin (the centre).
  std::wstring unit;
  double pixelSize = 0;
  int32_t width = 0, height = 0;
  std::wstring label;  // the user's, typed in the pane

  bool operator==(const ResultRow& o) const;
};

// What the rows of one image carry besides its objects.
struct ImageFrame {
  std::wstring unit;
  double pixelSize = 0;
  int32_t width = 0, height = 0;
};

// The rows of one image's object list, in list order; objects that carry
// no result block are left out.
// labels: the user's label of an object, "" for none.
void AppendImageResults(int image, const std::wstring& file,
                        const ImageFrame& frame,
                        zarvek::vcl::ObjectList* objects,
                        const std::function<std::wstring(const void*)>& labels,
                        std::vector<ResultRow>* rows);

// A point in the frame of the result blocks and the tool window: from the
// image's centre (width / 2, height / 2), y upward.
int32_t CentredX(const ResultRow& r, int32_t x);
int32_t CentredY(const ResultRow& r, int32_t y);

// A text cell as a spreadsheet must take it: one that begins with "=",
// "+", "-", "@", a tab or a CR would be read as a formula, and gets a
// leading apostrophe.
std::string SpreadsheetText(const std::string& s);

// The results as a table of UTF-8 cells, heading line first: image file,
// letter, kind, unit, pixel size, each point from the centre (y up) and
// as a pixel from the top left, each distance and the angle at full
// precision and the plug-in's line that shows it, whole; the label last.
// Every figure is a plain number with "."; every text cell (file, letter,
// kind, unit, the shown lines, the label) goes through SpreadsheetText.
std::vector<std::vector<std::string>> ResultsTable(
    const std::vector<ResultRow>& rows);

// The table as tab-separated text (the clipboard's); a tab or line end
// inside a cell becomes a blank.
std::wstring ResultsTsv(const std::vector<ResultRow>& rows);

// The table as CSV: a UTF-8 byte-order mark, then comma-separated lines
// (quoted where needed, CRLF line ends).
std::string ResultsCsv(const std::vector<ResultRow>& rows);

// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& s);
std::string Utf8(const std::wstring& s);
std::wstring Wide(const std::string& ansi);  // from the system's ANSI page

}  // namespace workbench
