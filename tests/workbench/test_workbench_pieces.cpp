// The workbench's small pieces: its command line, CSV fields, cursors
// from numbers and the calibration figure for a pixel size.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "calibration_limits.h"
#include "command_line.h"
#include "cursors.h"
#include "results.h"
#include "workbench.h"

namespace {

using workbench::Options;

// ---- command line ----

struct LineCase {
  std::vector<std::wstring> args;
  // When this is false the fields below are only fillers: the loop checks that an error text came
  // back and goes on to the next row.
  bool ok;
  int layout;
  bool openAnalysis, help;
  size_t images;
};

TEST(WorkbenchCommandLine, OptionsAndErrors) {
  const LineCase cases[] = {
      {{}, true, 0, false, false, 0},
      {{L"a.png", L"b.tif"}, true, 0, false, false, 2},
      {{L"--layout", L"9", L"a.png"}, true, 9, false, false, 1},
      {{L"--open-analysis", L"--results", L"r.csv", L"x.bmp"},
       true,
       0,
       true,
       false,
       1},
      {{L"--help"}, true, 0, false, true, 0},
      {{L"--", L"--layout"}, true, 0, false, false, 1},  // a file so named
      {{L"--layout", L"3"}, false, 0, false, false, 0},
      {{L"--layout", L"4x"}, false, 0, false, false, 0},
      {{L"--layout"}, false, 0, false, false, 0},
      {{L"--results"}, false, 0, false, false, 0},
      {{L"--plugin", L""}, false, 0, false, false, 0},
      {{L"--frobnicate"}, false, 0, false, false, 0},
  };
  for (const LineCase& c : cases) {
    // Fresh for each row, so that images or flags parsed from one row cannot count towards the
    // next.
    Options o;
    std::wstring error;
    const bool ok = workbench::ParseCommandLine(c.args, &o, &error);
    std::wstring line;
    for (const auto& a : c.args) line += a + L" ";
    // Names the failing row by its arguments, since the assertions below show only the values that
    // differ.
    SCOPED_TRACE(workbench::Utf8(line));
    ASSERT_EQ(ok, c.ok);
    if (!ok) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(o.layout, c.layout);
    EXPECT_EQ(o.openAnalysis, c.openAnalysis);
    EXPECT_EQ(o.help, c.help);
    EXPECT_EQ(o.images.size(), c.images);
  }
  // The table compares flags, the layout and the number of images; the two string options need
  // their exact text checked, backslashes included.
  Options o;
  std::wstring error;
  ASSERT_TRUE(workbench::ParseCommandLine(
      {L"--plugin", L"C:\\p\\Zarvek.dll", L"--results", L"out.csv"}, &o,
      &error));
  EXPECT_EQ(o.plugin, L"C:\\p\\Zarvek.dll");
  EXPECT_EQ(o.results, L"out.csv");
  // LayoutFor turns a number into a square layout that covers it: 3 gives 4 and 10 gives 16. Zero
  // still gives 1, and 40 gives 25, so large numbers are capped rather than covered.
  EXPECT_EQ(workbench::LayoutFor(0), 1);
  EXPECT_EQ(workbench::LayoutFor(3), 4);
  EXPECT_EQ(workbench::LayoutFor(10), 16);
  EXPECT_EQ(workbench::LayoutFor(40), 25);
}

TEST(WorkbenchResults, CsvFieldsAreQuotedOnlyWhereNeeded) {
  EXPECT_EQ(workbench::CsvField("A1-A2=12.5"), "A1-A2=12.5");
  EXPECT_EQ(workbench::CsvField("a,b"), "\"a,b\"");
  // Inner quotes are doubled as well as the field being wrapped, so the three characters "x"
  // become five.
  EXPECT_EQ(workbench::CsvField("say \"x\""), "\"say \"\"x\"\"\"");
  EXPECT_EQ(workbench::CsvField("two\nlines"), "\"two\nlines\"");
}

TEST(WorkbenchCursors, NumbersBecomeCursors) {
  workbench::HostCursors cursors;
  // These stop the test on null, because two failed cursors would otherwise make the comparisons
  // by handle below meaningless.
  ASSERT_NE(cursors.CrossHair(), nullptr);
  ASSERT_NE(cursors.CrossHairRuler(), nullptr);
  EXPECT_NE(cursors.CrossHair(), cursors.CrossHairRuler());
  EXPECT_EQ(cursors.For(37), cursors.CrossHair());
  EXPECT_EQ(cursors.For(38), cursors.CrossHairRuler());
  EXPECT_EQ(cursors.For(-1), nullptr);  // no cursor while dragging
  // The last two numbers have no cursor of their own and must fall back to the arrow, unlike -1,
  // which gives null.
  const struct {
    int32_t number;
    LPCWSTR system;
  } standard[] = {
      {0, IDC_ARROW},     {-2, IDC_ARROW},    {-3, IDC_CROSS},
      {-6, IDC_SIZENESW}, {-7, IDC_SIZENS},   {-8, IDC_SIZENWSE},
      {-9, IDC_SIZEWE},   {-11, IDC_WAIT},    {-21, IDC_HAND},
      {-22, IDC_SIZEALL}, {12345, IDC_ARROW}, {-99, IDC_ARROW},
  };
  // Handles can be compared directly because LoadCursorW with a null instance returns the shared
  // system cursor, the same handle at each call.
  for (const auto& c : standard)
    EXPECT_EQ(cursors.For(c.number), LoadCursorW(nullptr, c.system))
        << c.number;
}

// ---- calibration figures ----

// The figure for a pixel size is the 32-bit one closest to it: none of
// its neighbours gives a closer pixel length, and 1000 pixels read as
// 1000 pixel lengths to the block's decimal.
TEST(WorkbenchCalibration, NearestFigureForPixelSizes) {
  struct Case {
    int width;
    int16_t magnification;
    double size;
  } cases[] = {{561, 1000, 50},     {561, 1000, 49.9}, {1000, 1000, 50},
               {10000, 1000, 0.05}, {400, 1000, 2},    {4096, 1, 3.7},
               {1, 32767, 1e-3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const float f =
        workbench::NearestCalibration(c.size, c.magnification, c.width);
    // How far the pixel length computed from figure g lies from the wanted size, in either
    // direction.
    auto miss = [&](float g) {
      return std::fabs(workbench::PixelLength(g, c.magnification, c.width) -
                       c.size);
    };
    // One representable float down, then one up. "Less or equal" allows a tie, where a neighbour
    // is just as close. The directions assume a figure between 0 and 1e30.
    EXPECT_LE(miss(f), miss(std::nextafter(f, 0.0f)));
    EXPECT_LE(miss(f), miss(std::nextafter(f, 1e30f)));
    char shown[32], want[32];
    // Compared as text, so the tolerance is the rounding to one decimal: size 0.05 must read
    // "50.0" and 49.9 must read "49900.0".
    std::snprintf(shown, sizeof shown, "%.1f",
                  1000 * workbench::PixelLength(f, c.magnification, c.width));
    std::snprintf(want, sizeof want, "%.1f", 1000 * c.size);
    EXPECT_STREQ(shown, want);
  }
}

}  // namespace
