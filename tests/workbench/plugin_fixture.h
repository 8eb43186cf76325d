// What the workbench's tests with the real plug-in share: a workbench
// with two generated pictures and the panels' mouse messages, one that
// keeps its work in temporary files, and 16-bit grey TIFFs made byte by
// byte.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "picture.h"
#include "png_file.h"
#include "results.h"
#include "view_map.h"
#include "window_input.h"
#include "workbench.h"

namespace wbtest {

using workbench::Options;

// Prepares the pictures and the window that tests against the real plug-in start from. Put16 and
// Put32 append numbers in the chosen byte order, the two TIFF makers lay out whole files in memory
// with them, and WriteBytes puts such bytes on disk. WorkbenchWithPlugin opens a workbench on two
// pictures before a test and takes it down afterwards, with helpers that send mouse messages to a
// panel. WorkbenchKeeping builds on it with two placed measurements and a list of further files to
// delete. Paths come from the temp folder, whose name already ends in a backslash, so equal names
// mean the same file.
inline std::wstring TempPath(const wchar_t* name) {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  return std::wstring(dir) + name;
}

// Writes only the low 16 bits of v, so a larger value wraps: 70000 comes out as 4464.
inline void Put16(std::vector<uint8_t>& b, uint32_t v, bool little) {
  if (little) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
  } else {
    b.push_back((v >> 8) & 0xFF);
    b.push_back(v & 0xFF);
  }
}
// The halves must follow the same order as the bytes: 8 becomes 08 00 00 00 in a little-endian
// file and 00 00 00 08 in a big-endian one.
inline void Put32(std::vector<uint8_t>& b, uint32_t v, bool little) {
  if (little) {
    Put16(b, v & 0xFFFF, true);
    Put16(b, v >> 16, true);
  } else {
    Put16(b, v >> 16, false);
    Put16(b, v & 0xFFFF, false);
  }
}

// An uncompressed 16-bit grey TIFF, w x h, pixel (x, y) = base + 100 * x
// + 1000 * y; with XResolution xres / 1 when xres > 0, ResolutionUnit
// unit when unit > 0 and an ImageDescription when one is given.
inline std::vector<uint8_t> Tiff16(int w, int h, uint32_t base, uint32_t xres,
                                   uint32_t unit, bool little = true,
                                   const std::string& description = "") {
  std::vector<uint8_t> b;
  b.push_back(little ? 'I' : 'M');
  b.push_back(little ? 'I' : 'M');
  Put16(b, 42, little);
  Put32(b, 8, little);
  // A directory entry before it is written. The value is the number itself or, for the strip, the
  // rationals and the text, an offset filled in once the layout is known.
  struct Entry {
    uint16_t tag, type;
    uint32_t count, value;
  };
  std::vector<Entry> e = {
      {256, 3, 1, static_cast<uint32_t>(w)},
      {257, 3, 1, static_cast<uint32_t>(h)},
      {258, 3, 1, 16},
      {259, 3, 1, 1},
      {262, 3, 1, 1},
      {273, 4, 1, 0},  // strip offset, set below
      {277, 3, 1, 1},
      {278, 3, 1, static_cast<uint32_t>(h)},
      {279, 4, 1, static_cast<uint32_t>(w * h * 2)},
  };
  if (xres) {
    e.push_back({282, 5, 1, 0});  // rational, set below
    e.push_back({283, 5, 1, 0});
  }
  if (unit) e.push_back({296, 3, 1, unit});
  // Counts the closing zero, which the insert further down copies along from c_str().
  const uint32_t text = static_cast<uint32_t>(description.size()) + 1;
  if (!description.empty()) e.push_back({270, 2, text, 0});  // set below
  // Tags in ascending order, as the format asks.
  std::sort(e.begin(), e.end(),
            [](const Entry& x, const Entry& y) { return x.tag < y.tag; });
  // Worked out only after the last entry is added, since the offsets below rest on it. With a
  // resolution and a unit there are 12 entries: 2 + 144 + 4 = 150 bytes, so the rationals start at
  // 158 and, without a description, the pixels at 174.
  const uint32_t ifdSize = 2 + 12 * static_cast<uint32_t>(e.size()) + 4;
  const uint32_t rational = 8 + ifdSize;
  const uint32_t descriptionAt = rational + (xres ? 16 : 0);
  const uint32_t pixels = descriptionAt + (description.empty() ? 0 : text);
  Put16(b, static_cast<uint32_t>(e.size()), little);
  for (Entry& x : e) {
    if (x.tag == 273) x.value = pixels;
    if (x.tag == 282) x.value = rational;
    if (x.tag == 283) x.value = rational + 8;
    if (x.tag == 270) x.value = descriptionAt;
    Put16(b, x.tag, little);
    Put16(b, x.type, little);
    Put32(b, x.count, little);
    if (x.type == 3) {  // a short sits in the first two bytes
      Put16(b, x.value, little);
      Put16(b, 0, little);
    } else {
      Put32(b, x.value, little);
    }
  }
  // A next-directory offset of zero: the file has a single page.
  Put32(b, 0, little);
  // From here the blocks must keep the order and sizes the offsets assumed: 16 bytes of rationals,
  // the text, then the pixels.
  if (xres) {
    Put32(b, xres, little);
    Put32(b, 1, little);
    Put32(b, xres, little);
    Put32(b, 1, little);
  }
  if (!description.empty())
    b.insert(b.end(), description.c_str(), description.c_str() + text);
  // Rows follow each other without padding, which gives the w * h * 2 bytes stated in entry 279.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) Put16(b, base + 100 * x + 1000 * y, little);
  return b;
}

// An uncompressed 16-bit grey TIFF of the given pages, w x h each, page
// p's pixels all 1000 * (p + 1).
inline std::vector<uint8_t> Tiff16Pages(int w, int h, int pages) {
  std::vector<uint8_t> b = {'I', 'I', 42, 0};
  Put32(b, 8, true);
  const uint32_t ifdSize = 2 + 12 * 8 + 4;
  for (int p = 0; p < pages; ++p) {
    // A page is its directory followed at once by its pixels. At 40 x 30 the first directory sits
    // at 8 and its pixels at 110; 2400 bytes later, at 2510, comes the second directory.
    const uint32_t at = static_cast<uint32_t>(b.size());
    const uint32_t pixels = at + ifdSize;
    const uint32_t bytes = static_cast<uint32_t>(w * h * 2);
    const uint32_t e[8][4] = {{256, 3, 1, static_cast<uint32_t>(w)},
                              {257, 3, 1, static_cast<uint32_t>(h)},
                              {258, 3, 1, 16},
                              {259, 3, 1, 1},
                              {262, 3, 1, 1},
                              {273, 4, 1, pixels},
                              {278, 3, 1, static_cast<uint32_t>(h)},
                              {279, 4, 1, bytes}};
    Put16(b, 8, true);
    for (const auto& x : e) {
      Put16(b, x[0], true);
      Put16(b, x[1], true);
      Put32(b, x[2], true);
      if (x[1] == 3) {
        Put16(b, x[3], true);
        Put16(b, 0, true);
      } else {
        Put32(b, x[3], true);
      }
    }
    // Links to the next directory, which begins where this page's pixels end; zero on the last
    // page ends the chain.
    Put32(b, p + 1 < pages ? pixels + bytes : 0, true);
    for (int i = 0; i < w * h; ++i) Put16(b, 1000 * (p + 1), true);
  }
  return b;
}

inline bool WriteBytes(const std::wstring& path,
                       const std::vector<uint8_t>& b) {
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f) return false;
  const bool ok = fwrite(b.data(), 1, b.size(), f) == b.size();
  // The close comes first in the condition so that it also happens after a short write. Its
  // failure counts too, because buffered bytes may reach the disk only then.
  return fclose(f) == 0 && ok;
}

// A fatal failure in SetUp skips the test body but still runs TearDown, which therefore has to
// cope with a bench_ that was never made.
class WorkbenchWithPlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    png_ = TempPath(L"zarvek_wb_cells.png");
    bmp_ = TempPath(L"zarvek_wb_cells.bmp");
    refhost::PictureBuffer p = refhost::MakeSamplePicture(400, 300);
    ASSERT_TRUE(refhost::WritePng(png_, p.pixels.data(), 400, 300));
    // A PNG under a ".bmp" name: readable, but the name decides.
    ASSERT_TRUE(CopyFileW(png_.c_str(), bmp_.c_str(), FALSE));
    Options o;
    o.layout = 2;
    bench_ = std::make_unique<workbench::Workbench>(o);
    std::wstring error;
    ASSERT_TRUE(bench_->Create(false, &error)) << workbench::Utf8(error);
    ASSERT_TRUE(bench_->AddImageFile(png_, &error));
    ASSERT_TRUE(bench_->AddImageFile(bmp_, &error));
    ShowWindow(bench_->Window(), SW_SHOWNA);
  }
  void TearDown() override {
    // The workbench goes before its pictures, so deleting them does not depend on whether it still
    // holds them.
    bench_.reset();
    DeleteFileW(png_.c_str());
    DeleteFileW(bmp_.c_str());
  }
  void Pump() { wbtest::PumpMessages(); }
  // A mouse message to a panel window, as the pointer gives it.
  void Mouse(int panel, UINT msg, int x, int y, WPARAM keys) {
    PanelMouse(*bench_, panel, msg, x, y, keys);
  }
  // The left button is reported down until the release, with one stop halfway: from (100, 200) to
  // (200, 260) the pointer passes (150, 230).
  void Drag(int panel, int x1, int y1, int x2, int y2) {
    Mouse(panel, WM_LBUTTONDOWN, x1, y1, MK_LBUTTON);
    Mouse(panel, WM_MOUSEMOVE, (x1 + x2) / 2, (y1 + y2) / 2, MK_LBUTTON);
    Mouse(panel, WM_MOUSEMOVE, x2, y2, MK_LBUTTON);
    Mouse(panel, WM_LBUTTONUP, x2, y2, 0);
  }
  // Uses the map the image has at the moment of the call, so a point taken before the view changes
  // may not fit afterwards. The index must be that of an open picture.
  refhost::Pt ImagePoint(int image, int x, int y) {
    return refhost::ViewToImage(refhost::MapOf(*bench_->Host().Image(image)), x,
                                y);
  }

  std::wstring png_, bmp_;
  std::unique_ptr<workbench::Workbench> bench_;
};

class WorkbenchKeeping : public WorkbenchWithPlugin {
 protected:
  // The ASSERTs return from this method only; a calling test goes on after a failure here.
  void PlaceTwo() {
    ASSERT_TRUE(bench_->OpenAnalysis());
    // No tool is clicked first, so this drag relies on the one in force when the analysis opens.
    Drag(0, 100, 200, 200, 260);
    bench_->Host().ClickTool(refhost::toolctl::Dist3SpeedButton);
    // The first leg is dragged; the third point is then approached with no button down and set by
    // a click of its own.
    Mouse(0, WM_LBUTTONDOWN, 150, 100, MK_LBUTTON);
    Mouse(0, WM_MOUSEMOVE, 250, 100, MK_LBUTTON);
    Mouse(0, WM_LBUTTONUP, 250, 100, 0);
    Mouse(0, WM_MOUSEMOVE, 160, 40, 0);
    Mouse(0, WM_LBUTTONDOWN, 160, 40, MK_LBUTTON);
    Mouse(0, WM_LBUTTONUP, 160, 40, 0);
    bench_->CloseAnalysis();
    Pump();
    ASSERT_EQ(bench_->Results().size(), 2u);
  }
  // The path is remembered whether or not a file is ever made there.
  std::wstring Temp(const wchar_t* name) {
    std::wstring p = TempPath(name);
    temps_.push_back(p);
    return p;
  }
  // Overrides the base method, so the call at the end is what destroys the workbench and deletes
  // its two pictures.
  void TearDown() override {
    for (const std::wstring& p : temps_) DeleteFileW(p.c_str());
    WorkbenchWithPlugin::TearDown();
  }
  std::vector<std::wstring> temps_;
};

}  // namespace wbtest
