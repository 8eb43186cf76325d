// The workbench's pieces: its command line, reading pictures from files,
// and the workbench itself with the real plug-in, driven through its
// panel windows' mouse messages (the real pointer is the real-input
// test's business).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "command_line.h"
#include "cursors.h"
#include "image_file.h"
#include "message_box_answer.h"
#include "object_dump.h"
#include "picture.h"
#include "png_file.h"
#include "results.h"
#include "view_map.h"
#include "workbench.h"
#include "view_setup.h"
#include "family/host_records.h"
#include <commctrl.h>
#include <fstream>

namespace {

using workbench::Options;

// ---- command line ----

struct LineCase {
  std::vector<std::wstring> args;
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
    Options o;
    std::wstring error;
    const bool ok = workbench::ParseCommandLine(c.args, &o, &error);
    std::wstring line;
    for (const auto& a : c.args) line += a + L" ";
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
  Options o;
  std::wstring error;
  ASSERT_TRUE(workbench::ParseCommandLine(
      {L"--plugin", L"C:\\p\\Zarvek.dll", L"--results", L"out.csv"}, &o,
      &error));
  EXPECT_EQ(o.plugin, L"C:\\p\\Zarvek.dll");
  EXPECT_EQ(o.results, L"out.csv");
  EXPECT_EQ(workbench::LayoutFor(0), 1);
  EXPECT_EQ(workbench::LayoutFor(3), 4);
  EXPECT_EQ(workbench::LayoutFor(10), 16);
  EXPECT_EQ(workbench::LayoutFor(40), 25);
}

TEST(WorkbenchResults, CsvFieldsAreQuotedOnlyWhereNeeded) {
  EXPECT_EQ(workbench::CsvField("A1-A2=12.5"), "A1-A2=12.5");
  EXPECT_EQ(workbench::CsvField("a,b"), "\"a,b\"");
  EXPECT_EQ(workbench::CsvField("say \"x\""), "\"say \"\"x\"\"\"");
  EXPECT_EQ(workbench::CsvField("two\nlines"), "\"two\nlines\"");
}

TEST(WorkbenchCursors, NumbersBecomeCursors) {
  workbench::HostCursors cursors;
  ASSERT_NE(cursors.CrossHair(), nullptr);
  ASSERT_NE(cursors.CrossHairRuler(), nullptr);
  EXPECT_NE(cursors.CrossHair(), cursors.CrossHairRuler());
  EXPECT_EQ(cursors.For(37), cursors.CrossHair());
  EXPECT_EQ(cursors.For(38), cursors.CrossHairRuler());
  EXPECT_EQ(cursors.For(-1), nullptr);  // no cursor while dragging
  const struct {
    int32_t number;
    LPCWSTR system;
  } standard[] = {
      {0, IDC_ARROW},     {-2, IDC_ARROW},    {-3, IDC_CROSS},
      {-6, IDC_SIZENESW}, {-7, IDC_SIZENS},   {-8, IDC_SIZENWSE},
      {-9, IDC_SIZEWE},   {-11, IDC_WAIT},    {-21, IDC_HAND},
      {-22, IDC_SIZEALL}, {12345, IDC_ARROW}, {-99, IDC_ARROW},
  };
  for (const auto& c : standard)
    EXPECT_EQ(cursors.For(c.number), LoadCursorW(nullptr, c.system))
        << c.number;
}

// The kept rendering is the rendering: a host that keeps it shows the
// same pixels as one that maps every pixel each time, through changes of
// zoom, position, turn and mirroring.
TEST(WorkbenchRenderCache, SamePixelsAsRenderingAnew) {
  refhost::Host kept, fresh;
  kept.SetRenderCache(true);
  refhost::ImageSetup setup;
  setup.width = 300;
  setup.height = 200;
  setup.viewWidth = 260;
  setup.viewHeight = 240;
  for (refhost::Host* h : {&kept, &fresh}) {
    h->AddImage(setup);
    h->SetPanels({0});
  }
  auto change = [&](void (*f)(zarvek::ImageRecord&)) {
    f(*kept.Image(0));
    f(*fresh.Image(0));
  };
  auto same = [&](const char* what) {
    kept.RepaintBare(0);
    fresh.RepaintBare(0);
    EXPECT_EQ(std::memcmp(kept.Pixels(0), fresh.Pixels(0), 260 * 240 * 4), 0)
        << what;
  };
  same("first");
  same("again, from the kept rendering");
  change([](zarvek::ImageRecord& r) { r.ViewHdr.Magnification = 1700; });
  same("zoomed");
  change([](zarvek::ImageRecord& r) { r.ViewHdr.PosX = 12.5f; });
  same("moved");
  change([](zarvek::ImageRecord& r) { r.ViewHdr.Orientation = 1; });
  same("turned");
  change([](zarvek::ImageRecord& r) { r.ViewHdr.Orientation = 6; });
  same("mirrored");
  change([](zarvek::ImageRecord& r) { r.ViewHdr.FreeAngle = 20; });
  same("free angle");
  ASSERT_TRUE(kept.ResizeView(0, 260, 240));
  ASSERT_TRUE(fresh.ResizeView(0, 260, 240));
  same("new bitmap");
}

// ---- zoomed out: area downscaling ----

// A dark picture with one-pixel bright columns every `period` pixels, in a
// host whose view shows it at magnification viewMag / 1000.
struct StripedView {
  refhost::Host host;
  int width, height;
  int viewWidth = 0;
  StripedView(int w, int h, int period, int viewMag, bool area, int viewW = 0,
              int viewH = 0)
      : width(w), height(h) {
    auto pic = std::make_shared<refhost::PictureBuffer>(
        refhost::MakeFillPicture(w, h, 0x000000));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; x += period)
        pic->pixels[static_cast<size_t>(y) * w + x] = 0xFFFFFF;
    refhost::ImageSetup setup;
    setup.width = w;
    setup.height = h;
    setup.viewWidth = viewWidth = viewW ? viewW : w;
    setup.viewHeight = viewH ? viewH : h;
    setup.picture = refhost::Picture::Decoded;
    setup.decoded = pic;
    host.SetAreaDownscale(area);
    host.AddImage(setup);
    host.SetPanels({0});
    host.Image(0)->ViewHdr.Magnification = static_cast<int16_t>(viewMag);
    host.RepaintBare(0);
  }
  // Red of the view pixel (X, Y).
  int At(int X, int Y) const {
    return (host.Pixels(0)[Y * viewWidth + X] >> 16) & 0xFF;
  }
};

// Every bright column of the picture must leave a mark near where the
// view mapping puts it: nearest neighbour drops most of them at these
// scales (the fixture shows it), area reduction keeps each one, at its
// share of the ground it is spread over.
TEST(WorkbenchAreaDownscale, ThinLinesStayVisibleWhereTheyAre) {
  const struct {
    int period, viewMag;  // view magnification / 1000
    int minGrey;
  } cases[] = {
      {10, 100, 20},  // one line in each view pixel
      {15, 70, 14},   // a 15-pixel grid at about 1/14
      {7, 333, 40},   // a grid that aliases into stripes at 1/3
      {40, 37, 7},    // fit of a large picture
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("period " + std::to_string(c.period) + ", magnification " +
                 std::to_string(c.viewMag));
    StripedView nearest(1200, 300, c.period, c.viewMag, false, 400, 200);
    StripedView area(1200, 300, c.period, c.viewMag, true, 400, 200);
    const refhost::ViewMap m = refhost::MapOf(*area.host.Image(0));
    const int Y = 100;
    int lines = 0, lostNearest = 0;
    for (int x = 0; x < 1200; x += c.period) {
      const refhost::Pt v = refhost::ImageToView(m, x, 150);
      if (v.x < 1 || v.x >= 399) continue;
      ++lines;
      int bestArea = 0, bestNearest = 0;
      for (int X = v.x - 1; X <= v.x + 1; ++X) {
        bestArea = std::max(bestArea, area.At(X, Y));
        bestNearest = std::max(bestNearest, nearest.At(X, Y));
      }
      EXPECT_GE(bestArea, c.minGrey) << "line at x " << x;
      if (bestNearest == 0) ++lostNearest;
    }
    EXPECT_GT(lines, 5);
    EXPECT_GT(lostNearest, 0) << "the fixture shows no loss";
    // No view pixel is brighter than its share can make it: nothing is
    // left as a full-bright stripe.
    const int cap = std::min(255, 255 * 1000 / (c.period * c.viewMag) + 80);
    for (int X = 0; X < 400; ++X) EXPECT_LE(area.At(X, Y), cap) << "X " << X;
  }
}

// Area reduction keeps the mean: a plain picture stays the same colour
// at any factor, edges included, and stripes average to their share.
TEST(WorkbenchAreaDownscale, ReductionKeepsTheMean) {
  for (double f : {0.5, 0.37, 0.8, 0.1, 1.0 / 64}) {
    SCOPED_TRACE(f);
    const refhost::PictureBuffer plain =
        refhost::MakeFillPicture(333, 201, 0x4080C0);
    const refhost::ReducedPicture r = refhost::ReducePicture(plain, f);
    EXPECT_EQ(r.pixels.width, static_cast<int>(std::ceil(333 * f)));
    EXPECT_EQ(r.pixels.height, static_cast<int>(std::ceil(201 * f)));
    for (uint32_t px : r.pixels.pixels) ASSERT_EQ(px, 0x4080C0u);
  }
  // Alternate white and black columns at one half: every pixel grey.
  refhost::PictureBuffer stripes = refhost::MakeFillPicture(64, 8, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 64; x += 2) stripes.pixels[y * 64 + x] = 0xFFFFFF;
  const refhost::ReducedPicture half = refhost::ReducePicture(stripes, 0.5);
  for (uint32_t px : half.pixels.pixels) EXPECT_EQ(px, 0x808080u);
}

// Turned, mirrored or at a free angle, a reduced view covers exactly the
// view pixels the host's mapping takes into the picture, and every one of
// them takes the picture's colour (one colour reduces to itself).
TEST(WorkbenchAreaDownscale, TurnedViewsCoverWhatTheMappingCovers) {
  const struct {
    int16_t orientation;
    double freeAngle;
  } cases[] = {{1, 0}, {2, 0}, {5, 0}, {0, 30}, {6, 147.5}};
  const uint32_t colour = 0x3366CC, outside = refhost::PixelOf(RGB(1, 2, 3));
  const int W = 1500, H = 900, VW = 300, VH = 220;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.orientation) + " / " +
                 std::to_string(c.freeAngle));
    refhost::Host host;
    host.SetAreaDownscale(true);
    refhost::ImageSetup setup;
    setup.width = W;
    setup.height = H;
    setup.viewWidth = VW;
    setup.viewHeight = VH;
    setup.picture = refhost::Picture::Decoded;
    setup.decoded = std::make_shared<refhost::PictureBuffer>(
        refhost::MakeFillPicture(W, H, colour));
    setup.fillColor = RGB(1, 2, 3);
    host.AddImage(setup);
    host.SetPanels({0});
    zarvek::ImageRecord& r = *host.Image(0);
    r.ViewHdr.Magnification = 150;
    r.ViewHdr.Orientation = c.orientation;
    r.ViewHdr.FreeAngle = c.freeAngle;
    host.RepaintBare(0);
    const refhost::ViewMap m = refhost::MapOf(r);
    int inside = 0;
    for (int Y = 0; Y < VH; ++Y)
      for (int X = 0; X < VW; ++X) {
        const refhost::Pt p = refhost::ViewToImage(m, X, Y);
        const bool in = p.x >= 0 && p.y >= 0 && p.x < W && p.y < H;
        inside += in;
        ASSERT_EQ(host.Pixels(0)[Y * VW + X], in ? colour : outside)
            << "view pixel " << X << ", " << Y;
      }
    EXPECT_GT(inside, VW * VH / 4);
    EXPECT_LT(inside, VW * VH);
  }
}

// At and above 1:1 every picture pixel stays as it is: the same pixels as
// without area downscaling, turned and mirrored too.
// A large picture's zoom step is drawn pixel by pixel at once while its
// reduced copy is made by the worker; once the copy is taken the view is
// the one made at once without the worker.
TEST(WorkbenchAreaDownscale, LargePicturesAreReducedByTheWorker) {
  refhost::ImageSetup setup;
  setup.width = 2400;
  setup.height = 2000;  // 4.8 million pixels: the worker's
  setup.viewWidth = 300;
  setup.viewHeight = 250;
  setup.viewMagnification = 100;
  refhost::Host worker, atOnce, nearest;
  worker.SetAreaDownscale(true);
  atOnce.SetAreaDownscale(true);
  HWND notify = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                nullptr, nullptr, nullptr);
  ASSERT_NE(notify, nullptr);
  constexpr UINT kReady = WM_APP + 9;
  worker.SetBackgroundReduction(notify, kReady);
  for (refhost::Host* h : {&worker, &atOnce, &nearest}) {
    h->AddImage(setup);
    h->SetPanels({0});
    h->Repaint(0);
  }
  const size_t n = 300 * 250;
  auto pixels = [&](refhost::Host& h) {
    return std::vector<uint32_t>(h.Pixels(0), h.Pixels(0) + n);
  };
  EXPECT_EQ(pixels(worker), pixels(nearest)) << "drawn at once, pixel by pixel";
  EXPECT_NE(pixels(atOnce), pixels(nearest));
  bool ready = false;
  for (int i = 0; i < 1000 && !ready; ++i) {
    MSG m;
    while (PeekMessageW(&m, notify, 0, 0, PM_REMOVE))
      ready = ready || m.message == kReady;
    if (!ready) Sleep(10);
  }
  ASSERT_TRUE(ready) << "the worker's copy never came";
  EXPECT_EQ(worker.AdoptReductions(), std::vector<int>{0});
  worker.Repaint(0);
  EXPECT_EQ(pixels(worker), pixels(atOnce));
  DestroyWindow(notify);
}

TEST(WorkbenchAreaDownscale, OneToOneAndAboveStayNearest) {
  for (int mag : {1000, 1250, 2000, 4000}) {
    for (int orientation : {0, 1, 6}) {
      SCOPED_TRACE(std::to_string(mag) + " / " + std::to_string(orientation));
      StripedView nearest(300, 200, 3, mag, false, 260, 240);
      StripedView area(300, 200, 3, mag, true, 260, 240);
      for (StripedView* v : {&nearest, &area}) {
        v->host.Image(0)->ViewHdr.Orientation =
            static_cast<int16_t>(orientation);
        v->host.RepaintBare(0);
      }
      EXPECT_EQ(std::memcmp(nearest.host.Pixels(0), area.host.Pixels(0),
                            260 * 240 * 4),
                0);
    }
  }
}

// ---- pictures from files ----

std::wstring TempPath(const wchar_t* name) {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  return std::wstring(dir) + name;
}

void Put16(std::vector<uint8_t>& b, uint32_t v, bool little) {
  if (little) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
  } else {
    b.push_back((v >> 8) & 0xFF);
    b.push_back(v & 0xFF);
  }
}
void Put32(std::vector<uint8_t>& b, uint32_t v, bool little) {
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
std::vector<uint8_t> Tiff16(int w, int h, uint32_t base, uint32_t xres,
                            uint32_t unit, bool little = true,
                            const std::string& description = "") {
  std::vector<uint8_t> b;
  b.push_back(little ? 'I' : 'M');
  b.push_back(little ? 'I' : 'M');
  Put16(b, 42, little);
  Put32(b, 8, little);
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
  const uint32_t text = static_cast<uint32_t>(description.size()) + 1;
  if (!description.empty()) e.push_back({270, 2, text, 0});  // set below
  // Tags in ascending order, as the format asks.
  std::sort(e.begin(), e.end(),
            [](const Entry& x, const Entry& y) { return x.tag < y.tag; });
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
  Put32(b, 0, little);
  if (xres) {
    Put32(b, xres, little);
    Put32(b, 1, little);
    Put32(b, xres, little);
    Put32(b, 1, little);
  }
  if (!description.empty())
    b.insert(b.end(), description.c_str(), description.c_str() + text);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) Put16(b, base + 100 * x + 1000 * y, little);
  return b;
}

// An uncompressed 16-bit grey TIFF of the given pages, w x h each, page
// p's pixels all 1000 * (p + 1).
std::vector<uint8_t> Tiff16Pages(int w, int h, int pages) {
  std::vector<uint8_t> b = {'I', 'I', 42, 0};
  Put32(b, 8, true);
  const uint32_t ifdSize = 2 + 12 * 8 + 4;
  for (int p = 0; p < pages; ++p) {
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
    Put32(b, p + 1 < pages ? pixels + bytes : 0, true);
    for (int i = 0; i < w * h; ++i) Put16(b, 1000 * (p + 1), true);
  }
  return b;
}

bool WriteBytes(const std::wstring& path, const std::vector<uint8_t>& b) {
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f) return false;
  const bool ok = fwrite(b.data(), 1, b.size(), f) == b.size();
  return fclose(f) == 0 && ok;
}

TEST(WorkbenchImageFile, TiffPixelSize) {
  struct Case {
    uint32_t xres, unit;
    bool little, found;
    double um;
  };
  const Case cases[] = {
      {300, 2, true, true, 25400.0 / 300},   // dots per inch
      {200, 3, true, true, 10000.0 / 200},   // dots per centimetre
      {300, 0, true, true, 25400.0 / 300},   // no unit: inch
      {300, 1, true, false, 0},              // unit "none"
      {0, 2, true, false, 0},                // no resolution
      {500, 3, false, true, 10000.0 / 500},  // big-endian file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.xres) + " unit " + std::to_string(c.unit));
    std::vector<uint8_t> b = Tiff16(4, 3, 0, c.xres, c.unit, c.little);
    double um = -1;
    ASSERT_EQ(refhost::TiffPixelMicrometres(b.data(), b.size(), &um), c.found);
    if (c.found) {
      EXPECT_DOUBLE_EQ(um, c.um);
    }
  }
  // Not a TIFF, and a directory pointing past the end.
  const uint8_t png[] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
  double um = 0;
  EXPECT_FALSE(refhost::TiffPixelMicrometres(png, sizeof png, &um));
  std::vector<uint8_t> cut = Tiff16(4, 3, 0, 300, 2);
  cut.resize(20);
  EXPECT_FALSE(refhost::TiffPixelMicrometres(cut.data(), cut.size(), &um));
}

// What a TIFF says of its pixels, taken as a calibration or not: the
// 72 and 96 per inch programs write for a screen and a resolution without
// a unit are none; ImageJ's and OME's descriptions are.
TEST(WorkbenchImageFile, TiffCalibrationOrNot) {
  using K = refhost::FilePixelSize;
  const std::string ome =
      "<?xml version=\"1.0\"?><OME xmlns=\"x\"><Image><Pixels "
      "DimensionOrder=\"XYZCT\" PhysicalSizeX=\"0.65\" ";
  struct Case {
    const char* what;
    uint32_t xres, unit;
    std::string description;
    K::Kind kind;
    double um;
  } cases[] = {
      {"72 per inch", 72, 2, "", K::Default, 25400.0 / 72},
      {"96 per inch", 96, 2, "", K::Default, 25400.0 / 96},
      {"72, the unit left out (inch)", 72, 0, "", K::Default, 25400.0 / 72},
      {"300 per inch", 300, 2, "", K::Calibrated, 25400.0 / 300},
      {"200 per centimetre", 200, 3, "", K::Calibrated, 50},
      {"72 per centimetre", 72, 3, "", K::Calibrated, 10000.0 / 72},
      {"no unit", 200, 1, "", K::NoUnit, 0},
      {"no resolution", 0, 2, "", K::None, 0},
      {"ImageJ in microns", 4, 1, "ImageJ=1.53t\nunit=micron\n", K::Calibrated,
       0.25},
      {"ImageJ in mm", 10, 1, "ImageJ=1.53t\nimages=1\nunit=mm\n",
       K::Calibrated, 100},
      {"ImageJ in pixels", 1, 1, "ImageJ=1.53t\nunit=pixel\n", K::NoUnit, 0},
      {"OME in micrometres", 72, 2, ome + "PhysicalSizeXUnit=\"\xC2\xB5m\"/>",
       K::Calibrated, 0.65},
      {"OME in nanometres", 0, 0, ome + "PhysicalSizeXUnit=\"nm\"/>",
       K::Calibrated, 0.65e-3},
      {"OME without a unit", 0, 0, ome + "/>", K::Calibrated, 0.65},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> b =
        Tiff16(4, 3, 0, c.xres, c.unit, true, c.description);
    const refhost::FilePixelSize p = refhost::TiffPixelSize(b.data(), b.size());
    EXPECT_EQ(p.kind, c.kind);
    if (c.um > 0) {
      EXPECT_NEAR(p.micrometres, c.um, 1e-9 * c.um);
    }
  }
}

// A 72 dpi TIFF opens uncalibrated, offering its figure; one at 200 per
// centimetre opens at 50 micrometres a pixel.
TEST(WorkbenchImageFile, ScreenResolutionsOpenUncalibrated) {
  const std::wstring screen = TempPath(L"zarvek_wb_72dpi.tif");
  const std::wstring cm = TempPath(L"zarvek_wb_200cm.tif");
  ASSERT_TRUE(WriteBytes(screen, Tiff16(40, 30, 0, 72, 2)));
  ASSERT_TRUE(WriteBytes(cm, Tiff16(40, 30, 0, 200, 3)));
  Options o;
  workbench::Workbench bench(o);
  std::wstring error;
  ASSERT_TRUE(bench.Create(false, &error)) << workbench::Utf8(error);
  ASSERT_TRUE(bench.AddImageFile(screen, &error));
  ASSERT_TRUE(bench.AddImageFile(cm, &error));
  EXPECT_FALSE(bench.Image(0).hasPixelSize);
  EXPECT_EQ(bench.Image(0).unit, workbench::kPixelUnit);
  EXPECT_EQ(bench.Image(0).fileSize.kind, refhost::FilePixelSize::Default);
  const zarvek::ImageRecord& rec = *bench.Host().Image(0);
  EXPECT_NEAR(
      workbench::PixelLength(rec.ImageHdr.Calibration,
                             rec.ImageHdr.Magnification, rec.ImageHdr.Width),
      1.0, 1e-6);
  EXPECT_TRUE(bench.Image(1).hasPixelSize);
  EXPECT_EQ(bench.Image(1).unit, L"\u03bcm");
  const zarvek::ImageRecord& rec1 = *bench.Host().Image(1);
  EXPECT_NEAR(
      workbench::PixelLength(rec1.ImageHdr.Calibration,
                             rec1.ImageHdr.Magnification, rec1.ImageHdr.Width),
      50.0, 1e-5);
  DeleteFileW(screen.c_str());
  DeleteFileW(cm.c_str());
}

TEST(WorkbenchImageFile, SixteenBitGreyIsStretchedAndCarriesItsPixelSize) {
  const std::wstring path = TempPath(L"zarvek_wb_grey16.tif");
  ASSERT_TRUE(WriteBytes(path, Tiff16(5, 4, 2000, 1000, 3)));
  refhost::DecodedFile f;
  std::wstring error;
  ASSERT_TRUE(refhost::ReadImageFile(path, &f, &error))
      << workbench::Utf8(error);
  ASSERT_EQ(f.picture->width, 5);
  ASSERT_EQ(f.picture->height, 4);
  // Darkest (2000) black, brightest (2000 + 400 + 3000) white, between
  // in proportion.
  auto grey = [&](int x, int y) {
    return f.picture->pixels[static_cast<size_t>(y) * 5 + x] & 0xFF;
  };
  EXPECT_EQ(f.picture->pixels[0], 0x000000u);
  EXPECT_EQ(f.picture->pixels[19], 0xFFFFFFu);
  EXPECT_EQ(grey(2, 1), (1200u * 255) / 3400);
  EXPECT_TRUE(f.hasPixelSize);
  EXPECT_DOUBLE_EQ(f.pixelMicrometres, 10.0);
  DeleteFileW(path.c_str());
}

TEST(WorkbenchImageFile, PngKeepsItsPixelsAndBadFilesSayWhy) {
  const std::wstring path = TempPath(L"zarvek_wb_pixels.png");
  const uint32_t px[6] = {0xFF0000, 0x00FF00, 0x0000FF,
                          0x123456, 0xFFFFFF, 0x000000};
  ASSERT_TRUE(refhost::WritePng(path, px, 3, 2));
  refhost::DecodedFile f;
  std::wstring error;
  ASSERT_TRUE(refhost::ReadImageFile(path, &f, &error));
  ASSERT_EQ(f.picture->pixels.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(f.picture->pixels[i], px[i]) << i;
  EXPECT_FALSE(f.hasPixelSize);

  const std::wstring text = TempPath(L"zarvek_wb_not_a_picture.png");
  ASSERT_TRUE(WriteBytes(text, {'h', 'e', 'l', 'l', 'o'}));
  error.clear();
  EXPECT_FALSE(refhost::ReadImageFile(text, &f, &error));
  EXPECT_NE(error.find(L"not a picture"), std::wstring::npos);
  error.clear();
  EXPECT_FALSE(
      refhost::ReadImageFile(TempPath(L"zarvek_wb_missing.png"), &f, &error));
  EXPECT_NE(error.find(L"does not exist"), std::wstring::npos);
  DeleteFileW(path.c_str());
  DeleteFileW(text.c_str());
}

// ---- the workbench with the real plug-in ----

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
    bench_.reset();
    DeleteFileW(png_.c_str());
    DeleteFileW(bmp_.c_str());
  }
  void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  // A mouse message to a panel window, as the pointer gives it.
  void Mouse(int panel, UINT msg, int x, int y, WPARAM keys) {
    SendMessageW(bench_->Panel(panel), msg, keys, MAKELPARAM(x, y));
    Pump();
  }
  void Drag(int panel, int x1, int y1, int x2, int y2) {
    Mouse(panel, WM_LBUTTONDOWN, x1, y1, MK_LBUTTON);
    Mouse(panel, WM_MOUSEMOVE, (x1 + x2) / 2, (y1 + y2) / 2, MK_LBUTTON);
    Mouse(panel, WM_MOUSEMOVE, x2, y2, MK_LBUTTON);
    Mouse(panel, WM_LBUTTONUP, x2, y2, 0);
  }
  refhost::Pt ImagePoint(int image, int x, int y) {
    return refhost::ViewToImage(refhost::MapOf(*bench_->Host().Image(image)), x,
                                y);
  }

  std::wstring png_, bmp_;
  std::unique_ptr<workbench::Workbench> bench_;
};

TEST_F(WorkbenchWithPlugin, PlacesThroughThePanelsLocksTheHostAndExports) {
  ASSERT_TRUE(bench_->OpenAnalysis());
  EXPECT_TRUE(bench_->AnalysisOpen());
  // The two-point tool is active: the host shows its registered cursor 38.
  EXPECT_NE(bench_->Cursor(), nullptr);
  EXPECT_NE(bench_->Cursor(), LoadCursorW(nullptr, IDC_ARROW));
  EXPECT_TRUE(bench_->MenusEnabled());

  Mouse(0, WM_LBUTTONDOWN, 100, 200, MK_LBUTTON);
  Mouse(0, WM_MOUSEMOVE, 200, 260, MK_LBUTTON);
  EXPECT_TRUE(bench_->MenusDisabled());
  EXPECT_TRUE(bench_->ToolbarDisabled());
  // A host command while locked does nothing (the accelerator's way in).
  const int layout = bench_->Layout();
  SendMessageW(bench_->Window(), WM_COMMAND,
               MAKEWPARAM(workbench::cmd::NextLayout, 1), 0);
  EXPECT_EQ(bench_->Layout(), layout);
  Mouse(0, WM_LBUTTONUP, 200, 260, 0);
  EXPECT_TRUE(bench_->MenusEnabled());
  EXPECT_TRUE(bench_->ToolbarEnabled());
  EXPECT_EQ(bench_->ResultsShown(), 1);  // the pane followed the redraws

  std::vector<workbench::ResultRow> rows = bench_->Results();
  ASSERT_EQ(rows.size(), 1u);
  const workbench::ResultRow& r = rows[0];
  EXPECT_EQ(r.kind, "two-point");
  EXPECT_EQ(r.letter, 'A');
  EXPECT_EQ(r.file, png_);
  const refhost::Pt a = ImagePoint(0, 100, 200), b = ImagePoint(0, 200, 260);
  EXPECT_EQ(r.points[0], a.x);
  EXPECT_EQ(r.points[1], a.y);
  EXPECT_EQ(r.points[2], b.x);
  EXPECT_EQ(r.points[3], b.y);

  // The CSV: a byte-order mark, then the row with the unit and the pixel
  // size, each point from the centre (y up) beside its pixel from the top
  // left, and plain numbers.
  const std::string csv = workbench::ResultsCsv(rows);
  ASSERT_EQ(csv.compare(0, 3, "\xEF\xBB\xBF"), 0);
  const std::string head = csv.substr(3, csv.find("\r\n") - 3);
  EXPECT_EQ(head.substr(0, 110),
            "image,letter,kind,unit,pixel size,x1 (from centre y up),"
            "y1 (from centre y up),x1 (pixel from top left),y1 (pix");
  const std::string row = csv.substr(csv.find("\r\n") + 2);
  const int w = bench_->Host().Image(0)->ImageHdr.Width;
  const int h = bench_->Host().Image(0)->ImageHdr.Height;
  char expect[240];
  std::snprintf(
      expect, sizeof expect,
      ",A,two-point,pixel,,%d,%d,%d,%d,%d,%d,%d,%d,,,,,%s,%s,,,%s,%s,"
      "\r\n",
      a.x - w / 2, h / 2 - a.y, a.x, a.y, b.x - w / 2, h / 2 - b.y, b.x, b.y,
      refhost::FormatExtended(r.values[0]).c_str(), r.shown[0].c_str(),
      refhost::FormatExtended(r.values[1]).c_str(), r.shown[1].c_str());
  std::string want = workbench::Utf8(png_) + expect;
  // The pixel size (one unit a pixel, as closely as 32 bits carry it).
  const size_t at = want.find("pixel,") + 6;
  const std::string size = row.substr(at, row.find(',', at) - at);
  EXPECT_NEAR(std::stod(size), 1.0, 1e-6);
  want.insert(at, size);
  EXPECT_EQ(row, want);
  // The shown columns carry the plug-in's lines whole.
  EXPECT_EQ(r.shown[0], r.lines[2]);
  EXPECT_EQ(r.shown[1], r.lines[3]);
  EXPECT_EQ(r.shown[0].substr(0, 6), "A1-A2=");
  // The clipboard's text is the same table, tab-separated.
  const std::wstring tsv = workbench::ResultsTsv(rows);
  EXPECT_EQ(tsv.substr(0, 22), L"image\tletter\tkind\tunit");
  EXPECT_NE(tsv.find(L"\tpixel\t"), std::wstring::npos);

  // Double the pixel length: the measurement recalculates at the next
  // repaint and reads twice as long.
  const zarvek::ImageRecord& rec = *bench_->Host().Image(0);
  const long double before = r.values[0];
  bench_->SetCalibration(0, rec.ImageHdr.Calibration * 2,
                         rec.ImageHdr.Magnification);
  rows = bench_->Results();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NEAR(static_cast<double>(rows[0].values[0]),
              2 * static_cast<double>(before), 1e-9);

  // The ".bmp" image takes no measurement and locks nothing.
  bench_->Host().ClickTool(refhost::toolctl::Dist2SpeedButton);
  Drag(1, 100, 200, 200, 250);
  EXPECT_EQ(bench_->Host().Objects(1)->Count, 0);
  EXPECT_TRUE(bench_->MenusEnabled());

  // Closed through the menu: the measurement stays and is still drawn.
  SendMessageW(bench_->Window(), WM_COMMAND, workbench::cmd::Analysis, 0);
  Pump();
  EXPECT_FALSE(bench_->AnalysisOpen());
  EXPECT_EQ(bench_->Host().Objects(0)->Count, 1);
  bench_->RepaintPanel(0);
  const refhost::ViewMap m = refhost::MapOf(rec);
  const refhost::Pt mid =
      refhost::ImageToView(m, (rows[0].points[0] + rows[0].points[2]) / 2,
                           (rows[0].points[1] + rows[0].points[3]) / 2);
  int yellow = 0;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      if (bench_->Host().Pixel(0, mid.x + dx, mid.y + dy) == 0xFFFF00) ++yellow;
  EXPECT_GT(yellow, 0) << "the leg is drawn after the analysis ended";
}

TEST_F(WorkbenchWithPlugin, ImagesFillThePanelsInOrder) {
  // Both panels of the layout are taken: the command line's third image
  // stays open without a panel, File > Open's grows the grid.
  std::wstring error;
  ASSERT_TRUE(bench_->AddImageFile(png_, &error, false));
  EXPECT_EQ(bench_->Layout(), 2);
  EXPECT_EQ(bench_->ImageCount(), 3);
  for (int p = 0; p < 2; ++p) EXPECT_EQ(bench_->PanelImage(p), p);
  ASSERT_TRUE(bench_->AddImageFile(png_, &error, true));
  EXPECT_EQ(bench_->Layout(), 4);
  EXPECT_EQ(bench_->PanelImage(2), 3);
  // The grown grid's free panel takes the image that had none.
  EXPECT_EQ(bench_->PanelImage(3), 2);
  EXPECT_EQ(bench_->Host().View()->PanelCount, 4);
  EXPECT_EQ(bench_->Host().View()->Panels[3].Slot, 3);
  // A file that cannot be read changes nothing.
  EXPECT_FALSE(
      bench_->AddImageFile(TempPath(L"zarvek_wb_missing.png"), &error));
  EXPECT_EQ(bench_->ImageCount(), 4);
  EXPECT_EQ(bench_->Host().ImageCount(), 4);
}

// After any change of layout every open image is on a panel of the grid
// or, when the grid has no room, named in View > Image in this panel as
// on no panel; a smaller grid keeps the selected panel's image in sight.
TEST_F(WorkbenchWithPlugin, EveryImageStaysReachableThroughLayoutChanges) {
  auto reachable = [&](const std::string& when) {
    SCOPED_TRACE(when);
    HMENU menu = GetSubMenu(GetSubMenu(GetMenu(bench_->Window()), 2), 1);
    ASSERT_EQ(GetMenuItemCount(menu), bench_->ImageCount());
    int free = 0;
    std::vector<bool> shown(bench_->ImageCount(), false);
    for (int p = 0; p < bench_->Layout(); ++p) {
      const int image = bench_->PanelImage(p);
      if (image < 0)
        ++free;
      else
        shown[image] = true;
      // The host's panel shows what the workbench says it does.
      EXPECT_EQ(bench_->Host().PanelImage(p), image) << "panel " << p;
    }
    for (int i = 0; i < bench_->ImageCount(); ++i) {
      wchar_t text[256] = {};
      GetMenuStringW(menu, workbench::cmd::PanelImage0 + i, text, 256,
                     MF_BYCOMMAND);
      const bool saysNoPanel =
          std::wstring(text).find(L"no panel") != std::wstring::npos;
      EXPECT_EQ(saysNoPanel, !shown[i]) << "image " << i;
      // A free panel and an image on none do not go together.
      EXPECT_FALSE(!shown[i] && free > 0) << "image " << i << " left out";
    }
  };
  std::wstring error;
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(bench_->AddImageFile(png_, &error));
  ASSERT_EQ(bench_->Layout(), 4);
  reachable("four images in four panels");
  // "1 panel" shows the selected panel's image.
  bench_->SetActivePanel(2);
  bench_->SetLayout(1);
  EXPECT_EQ(bench_->PanelImage(0), 2);
  EXPECT_EQ(bench_->ActivePanel(), 0);
  reachable("one panel");
  // Opening more with the dialog grows the grid again; the images that
  // were on the hidden panels come back into its free panels.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(bench_->AddImageFile(png_, &error));
  EXPECT_EQ(bench_->Layout(), 4);
  reachable("two more opened after shrinking");
  const struct {
    int layout, active;  // the layout chosen with that panel selected
  } steps[] = {
      {9, 3},  // growing: nothing moves, every image on a panel
      {2, 5},  // the selected panel's image takes the last panel
      {4, 1},
      {1, 0},  // the first panel selected: it stays as it is
  };
  for (const auto& st : steps) {
    bench_->SetActivePanel(st.active);
    const int selected = bench_->PanelImage(bench_->ActivePanel());
    const int firstBefore = bench_->PanelImage(0);
    bench_->SetLayout(st.layout);
    const std::string when = "layout " + std::to_string(st.layout);
    EXPECT_EQ(bench_->PanelImage(bench_->ActivePanel()), selected) << when;
    if (st.active < st.layout) {
      EXPECT_EQ(bench_->PanelImage(0), firstBefore) << when;
    }
    reachable(when);
  }
  // The command line's images past the grid stay open on no panel.
  ASSERT_TRUE(bench_->AddImageFile(png_, &error, false));
  reachable("an image with no room");
}

TEST_F(WorkbenchWithPlugin, ViewCommandsWriteTheViewHeader) {
  const zarvek::ImageRecord& rec = *bench_->Host().Image(0);
  bench_->SetActivePanel(0);
  // Fitted: 400 x 300 in the panel.
  const double fit =
      workbench::FitZoom(400, 300, rec.ViewHdr.Width, rec.ViewHdr.Height);
  EXPECT_EQ(rec.ViewHdr.Magnification, std::lround(fit * 1000));
  bench_->SetZoom(1);
  EXPECT_EQ(rec.ViewHdr.Magnification, rec.ImageHdr.Magnification);
  // 1:1, centred: the view centre shows the image centre.
  const refhost::Pt c =
      ImagePoint(0, (rec.ViewHdr.Width - 1) / 2, (rec.ViewHdr.Height - 1) / 2);
  EXPECT_NEAR(c.x, 200, 1);
  EXPECT_NEAR(c.y, 150, 1);
  bench_->Turn(1);
  EXPECT_EQ(rec.ViewHdr.Orientation, 1);
  bench_->Mirror();  // left and right on the screen: the turn reversed
  EXPECT_EQ(rec.ViewHdr.Orientation, 7);
  bench_->Turn(-2);
  EXPECT_EQ(rec.ViewHdr.Orientation, 5);
  bench_->SetFreeAngle(-30);
  EXPECT_DOUBLE_EQ(rec.ViewHdr.FreeAngle, 330);
  EXPECT_EQ(rec.ImageHdr.Orientation, 0);
  EXPECT_EQ(rec.ImageHdr.FreeAngle, 0);

  // Ctrl+click selects the image for the paste window, and again
  // deselects it; neither reaches the plug-in.
  ASSERT_TRUE(bench_->OpenAnalysis());
  Mouse(0, WM_LBUTTONDOWN, 50, 50, MK_LBUTTON | MK_CONTROL);
  Mouse(0, WM_LBUTTONUP, 50, 50, MK_CONTROL);
  EXPECT_EQ(rec.HostSelected, 1);
  EXPECT_EQ(bench_->Host().Objects(0)->Count, 0);
  Mouse(0, WM_LBUTTONDOWN, 50, 50, MK_LBUTTON | MK_CONTROL);
  EXPECT_EQ(rec.HostSelected, 0);

  // Layouts give every panel one size and the views follow it.
  bench_->SetLayout(25);
  EXPECT_EQ(bench_->Host().View()->PanelCount, 25);
  RECT pr;
  GetClientRect(bench_->Panel(24), &pr);
  EXPECT_EQ(bench_->Host().BitmapWidth(0), pr.right);
  EXPECT_EQ(rec.ViewHdr.Width, pr.right);
  EXPECT_EQ(rec.ViewHdr.Height, pr.bottom);
  EXPECT_EQ(bench_->PanelImage(0), 0);
  EXPECT_EQ(bench_->PanelImage(1), 1);
  EXPECT_EQ(bench_->PanelImage(2), -1);
  bench_->SetActivePanel(5);
  bench_->ShowInPanel(5, 0);  // a second panel of the same image
  EXPECT_EQ(bench_->Host().PanelImage(5), 0);
}

// The status line names the picture pixel under the pointer in both
// frames and its value: RGB for a colour picture, the raw value for a
// 16-bit grey one; and the zoom as it is after a resize.
TEST_F(WorkbenchWithPlugin, TheStatusLineShowsThePointerAndTheZoom) {
  const std::wstring tif = TempPath(L"zarvek_wb_status16.tif");
  ASSERT_TRUE(WriteBytes(tif, Tiff16(40, 30, 1000, 0, 0)));
  std::wstring error;
  ASSERT_TRUE(bench_->AddImageFile(tif, &error)) << workbench::Utf8(error);
  bench_->ShowInPanel(1, 2);
  auto status = [&] {
    wchar_t text[1024] = {};
    GetDlgItemTextW(bench_->Window(), workbench::kStatusId, text, 1024);
    return workbench::Utf8(text);
  };
  RECT r;
  GetClientRect(bench_->Panel(0), &r);
  const int vx = r.right / 2 + 7, vy = r.bottom / 2 - 5;
  const refhost::Pt p = ImagePoint(0, vx, vy);
  Mouse(0, WM_MOUSEMOVE, vx, vy, 0);
  const refhost::PictureBuffer pic = refhost::MakeSamplePicture(400, 300);
  const uint32_t c = pic.pixels[p.y * 400 + p.x] & 0xFFFFFF;
  char want[128];
  std::snprintf(want, sizeof want,
                "x %+04d y %+04d  (pixel %d, %d)  RGB %u %u %u", p.x - 200,
                150 - p.y, p.x, p.y, c >> 16, (c >> 8) & 0xFF, c & 0xFF);
  EXPECT_NE(status().find(want), std::string::npos) << status() << "\n" << want;
  // The 16-bit picture on the other panel: its raw value.
  GetClientRect(bench_->Panel(1), &r);
  const refhost::Pt q = ImagePoint(2, r.right / 2, r.bottom / 2);
  Mouse(1, WM_MOUSEMOVE, r.right / 2, r.bottom / 2, 0);
  std::snprintf(want, sizeof want,
                "panel 2: x %+04d y %+04d  (pixel %d, %d)  value %u", q.x - 20,
                15 - q.y, q.x, q.y, 1000 + 100 * q.x + 1000 * q.y);
  EXPECT_NE(status().find(want), std::string::npos) << status() << "\n" << want;
  Mouse(1, WM_MOUSEMOVE, 0, 0, 0);
  EXPECT_NE(status().find("outside the picture"), std::string::npos)
      << status();

  // A larger window: the fitted view's zoom, as the header has it now.
  RECT w;
  GetWindowRect(bench_->Window(), &w);
  MoveWindow(bench_->Window(), w.left, w.top, (w.right - w.left) * 3 / 2,
             (w.bottom - w.top) * 3 / 2, TRUE);
  Pump();
  const zarvek::ImageRecord& rec = *bench_->Host().Image(0);
  char zoom[64];
  std::snprintf(zoom, sizeof zoom, "zoom %.6g ",
                static_cast<double>(rec.ViewHdr.Magnification) /
                    rec.ImageHdr.Magnification);
  EXPECT_NE(status().find(zoom), std::string::npos) << status() << "\n" << zoom;
  DeleteFileW(tif.c_str());
}

// View > Mirror flips the view left and right on the screen in every
// turn and at a free angle: a picture point right of the view's centre
// comes as far left of it, at the same height.
TEST_F(WorkbenchWithPlugin, MirrorFlipsLeftAndRightOnTheScreen) {
  const int16_t turns[] = {0, 1, 2, 3, 4, 5, 6, 7};
  for (double angle : {0.0, 30.0}) {
    for (int16_t o : turns) {
      SCOPED_TRACE(std::to_string(o) + " at " + std::to_string(angle));
      bench_->SetActivePanel(0);
      bench_->SetFreeAngle(0);
      while (bench_->Host().Image(0)->ViewHdr.Orientation != o) {
        if ((bench_->Host().Image(0)->ViewHdr.Orientation ^ o) & 4)
          bench_->Mirror();
        else
          bench_->Turn(1);
      }
      bench_->SetFreeAngle(angle);
      const zarvek::ImageRecord& rec = *bench_->Host().Image(0);
      const refhost::Pt c = refhost::ImageToView(refhost::MapOf(rec), 200, 150);
      const refhost::Pt before =
          refhost::ImageToView(refhost::MapOf(rec), 260, 110);
      bench_->Mirror();
      const refhost::Pt after =
          refhost::ImageToView(refhost::MapOf(rec), 260, 110);
      const refhost::Pt c2 =
          refhost::ImageToView(refhost::MapOf(rec), 200, 150);
      EXPECT_NEAR(after.x - c2.x, -(before.x - c.x), 1);
      EXPECT_NEAR(after.y - c2.y, before.y - c.y, 1);
      bench_->Mirror();  // and back
      const refhost::Pt again =
          refhost::ImageToView(refhost::MapOf(rec), 260, 110);
      EXPECT_NEAR(again.x, before.x, 1);
      EXPECT_NEAR(again.y, before.y, 1);
    }
  }
}

// A multi-page TIFF opens each page as a picture named with its page
// number; a measurement on a page is kept and found again on that page.
TEST_F(WorkbenchWithPlugin, EachPageOfATiffIsAPicture) {
  const std::wstring tif = TempPath(L"zarvek_wb_pages.tif");
  ASSERT_TRUE(WriteBytes(tif, Tiff16Pages(40, 30, 3)));
  std::wstring error;
  ASSERT_TRUE(bench_->AddImageFile(tif, &error)) << workbench::Utf8(error);
  ASSERT_EQ(bench_->ImageCount(), 5);
  for (int p = 0; p < 3; ++p) {
    SCOPED_TRACE(p);
    const workbench::OpenImage& o = bench_->Image(2 + p);
    EXPECT_EQ(o.page, p);
    EXPECT_EQ(o.pages, 3);
    EXPECT_EQ(workbench::PictureName(o),
              tif + L" [page " + std::to_wstring(p + 1) + L" of 3]");
    ASSERT_TRUE(o.grey16);
    EXPECT_EQ((*o.grey16)[0], 1000 * (p + 1)) << "the page's own pixels";
  }
  const std::wstring file = TempPath(L"zarvek_wb_pages.txt");
  {
    std::ofstream out(workbench::Utf8(file), std::ios::binary);
    out << "zarvek-measurements 1\nimage " << workbench::Utf8(tif)
        << "\npage 2\ntwo-point A 0 10 1 2 30 20\n";
  }
  ASSERT_TRUE(bench_->OpenMeasurements(file, &error)) << workbench::Utf8(error);
  EXPECT_EQ(bench_->Host().Objects(2)->Count, 0);
  EXPECT_EQ(bench_->Host().Objects(3)->Count, 1) << "on page 2";
  const std::vector<workbench::ResultRow> rows = bench_->Results();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].file, tif + L" [page 2 of 3]");
  // Saved and opened by another workbench: the page is found again.
  const std::wstring saved = TempPath(L"zarvek_wb_pages_saved.txt");
  ASSERT_TRUE(bench_->SaveMeasurements(saved, &error));
  Options o;
  workbench::Workbench other(o);
  ASSERT_TRUE(other.Create(false, &error));
  ASSERT_TRUE(other.OpenMeasurements(saved, &error)) << workbench::Utf8(error);
  std::vector<workbench::ResultRow> back = other.Results();
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].file, tif + L" [page 2 of 3]");
  DeleteFileW(tif.c_str());
  DeleteFileW(file.c_str());
  DeleteFileW(saved.c_str());
}

// In a measurements file a picture is a file and a page: two pages of one
// file are two pictures, one page named twice is an error naming both
// lines, a page the file lacks is an error naming its line, and an error
// opens nothing. A file not yet open comes with all its pages, each with
// its own measurements and labels, and one Undo takes the opening back.
TEST_F(WorkbenchWithPlugin, MeasurementFilesNamePagesThatExist) {
  const std::wstring tif = TempPath(L"zarvek_wb_pages_named.tif");
  ASSERT_TRUE(WriteBytes(tif, Tiff16Pages(40, 30, 3)));
  const std::wstring file = TempPath(L"zarvek_wb_pages_named.txt");
  const std::string image = "image \"" + workbench::Utf8(tif) + "\"\r\n";
  const std::string two = "two-point A 0 10 1 2 30 20\r\n";
  const std::string head = "zarvek-measurements 2\r\n" + image;
  auto open = [&](const std::string& text, std::wstring* message) {
    std::ofstream(workbench::Utf8(file), std::ios::binary) << text;
    return bench_->OpenMeasurements(file, message);
  };
  const struct {
    const char* what;
    std::string text;
    const wchar_t* why;
  } bad[] = {
      {"a page the file lacks", head + "page 4\r\n" + two + "end 1 1\r\n",
       L"Line 2: "},
      {"one page twice",
       head + "page 2\r\n" + two + image + "page 2\r\nend 2 1\r\n",
       L"Lines 2 and 5 name the same picture"},
      {"no page line is the first page",
       head + two + image + "page 1\r\nend 2 1\r\n",
       L"Lines 2 and 4 name the same picture"},
      {"page 0", head + "page 0\r\nend 1 0\r\n",
       L"Line 3: a page needs its number"},
  };
  const int before = bench_->ImageCount();
  for (const auto& c : bad) {
    SCOPED_TRACE(c.what);
    std::wstring message;
    EXPECT_FALSE(open(c.text, &message));
    EXPECT_NE(message.find(c.why), std::wstring::npos)
        << workbench::Utf8(message);
    EXPECT_EQ(bench_->ImageCount(), before) << "nothing opened";
  }
  std::wstring message;
  ASSERT_TRUE(open(head + "page 3\r\n" + two + image +
                       "two-point A 0 10 5 5 20 20 label=first%20page\r\n"
                       "end 2 2\r\n",
                   &message))
      << workbench::Utf8(message);
  ASSERT_EQ(bench_->ImageCount(), before + 3) << "every page of the file";
  EXPECT_EQ(bench_->Host().Objects(before)->Count, 1);
  EXPECT_EQ(bench_->Host().Objects(before + 1)->Count, 0);
  EXPECT_EQ(bench_->Host().Objects(before + 2)->Count, 1);
  std::vector<workbench::ResultRow> rows = bench_->Results();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].file, tif + L" [page 1 of 3]");
  EXPECT_EQ(rows[0].label, L"first page");
  EXPECT_EQ(rows[1].file, tif + L" [page 3 of 3]");
  EXPECT_FALSE(bench_->Unsaved()) << "the pages hold what the file holds";
  // The same file again names the pages now open: nothing more opens.
  ASSERT_TRUE(open(head + "page 3\r\nend 1 0\r\n", &message));
  EXPECT_EQ(bench_->ImageCount(), before + 3);
  EXPECT_EQ(bench_->Host().Objects(before + 2)->Count, 0);
  // Each opening is one step back.
  ASSERT_TRUE(bench_->Undo());
  EXPECT_EQ(bench_->Host().Objects(before + 2)->Count, 1);
  ASSERT_TRUE(bench_->Undo());
  EXPECT_EQ(bench_->Host().Objects(before)->Count, 0);
  EXPECT_EQ(bench_->Host().Objects(before + 2)->Count, 0);
  DeleteFileW(tif.c_str());
  DeleteFileW(file.c_str());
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
    auto miss = [&](float g) {
      return std::fabs(workbench::PixelLength(g, c.magnification, c.width) -
                       c.size);
    };
    EXPECT_LE(miss(f), miss(std::nextafter(f, 0.0f)));
    EXPECT_LE(miss(f), miss(std::nextafter(f, 1e30f)));
    char shown[32], want[32];
    std::snprintf(shown, sizeof shown, "%.1f",
                  1000 * workbench::PixelLength(f, c.magnification, c.width));
    std::snprintf(want, sizeof want, "%.1f", 1000 * c.size);
    EXPECT_STREQ(shown, want);
  }
}

// ---- keeping the work ----

class WorkbenchKeeping : public WorkbenchWithPlugin {
 protected:
  void PlaceTwo() {
    ASSERT_TRUE(bench_->OpenAnalysis());
    Drag(0, 100, 200, 200, 260);
    bench_->Host().ClickTool(refhost::toolctl::Dist3SpeedButton);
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
  std::wstring Temp(const wchar_t* name) {
    std::wstring p = TempPath(name);
    temps_.push_back(p);
    return p;
  }
  void TearDown() override {
    for (const std::wstring& p : temps_) DeleteFileW(p.c_str());
    WorkbenchWithPlugin::TearDown();
  }
  std::vector<std::wstring> temps_;
};

TEST_F(WorkbenchKeeping, SavedMeasurementsComeBackThroughTheirOwnSlots) {
  PlaceTwo();
  ASSERT_TRUE(bench_->SetPixelSize(0, 0.05, L"mm"));
  EXPECT_TRUE(bench_->Unsaved());
  const std::wstring file = Temp(L"zarvek_wb_saved.txt");
  std::wstring error;
  ASSERT_TRUE(bench_->SaveMeasurements(file, &error)) << workbench::Utf8(error);
  EXPECT_FALSE(bench_->Unsaved());
  const std::vector<workbench::ResultRow> before = bench_->Results();
  const zarvek::ImageRecord rec = *bench_->Host().Image(0);

  // A second workbench opens the file: the picture is opened, and the
  // objects are the plug-in's own, with the same points and results.
  Options o;
  workbench::Workbench other(o);
  ASSERT_TRUE(other.Create(false, &error)) << workbench::Utf8(error);
  ASSERT_TRUE(other.OpenMeasurements(file, &error)) << workbench::Utf8(error);
  ASSERT_EQ(other.ImageCount(), 2);
  std::vector<workbench::ResultRow> after = other.Results();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(after[i], before[i]);
    EXPECT_EQ(after[i].unit, L"mm");
  }
  EXPECT_EQ(std::memcmp(&other.Host().Image(0)->ImageHdr.Calibration,
                        &rec.ImageHdr.Calibration, 4),
            0);
  EXPECT_EQ(other.Host().Image(0)->CombiCount, 2);
  auto* obj = static_cast<zarvek::TAnaBase*>(other.Host().Objects(0)->At(0));
  EXPECT_EQ(obj->ClassName().length, 10);
  EXPECT_EQ(std::string(obj->ClassName().chars, 10), "TDist2Info");
  EXPECT_FALSE(other.Unsaved());
  // They are drawn and answer the host's hit test as placed ones do.
  other.RepaintPanel(0);
  int16_t cursor = 0;
  int32_t part = -1;
  const refhost::ViewMap m = refhost::MapOf(*other.Host().Image(0));
  const refhost::Pt p1 =
      refhost::ImageToView(m, after[0].points[0], after[0].points[1]);
  zarvek::call::HitTest(obj, 0, p1.x, p1.y, &cursor, &part);
  EXPECT_GE(part, 0);
}

// Closing with measurements not saved or exported asks first: Cancel
// keeps the window, No closes it; with nothing new it closes at once.
TEST_F(WorkbenchKeeping, ClosingWithUnsavedMeasurementsAsksFirst) {
  PlaceTwo();
  ASSERT_TRUE(bench_->Unsaved());
  HWND main = bench_->Window();
  {
    refhost::MessageBoxAnswer answer(main, IDCANCEL);
    SendMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(answer.Boxes(), 1) << "the question was asked";
  }
  EXPECT_TRUE(IsWindow(main)) << "Cancel keeps the window";
  {
    refhost::MessageBoxAnswer answer(main, IDNO);
    SendMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(answer.Boxes(), 1);
  }
  EXPECT_FALSE(IsWindow(main)) << "No closes without saving";
  Pump();  // the quit message the closing posted
}

TEST_F(WorkbenchKeeping, ClosingWithNothingNewAsksNothing) {
  PlaceTwo();
  std::wstring error;
  ASSERT_TRUE(bench_->SaveMeasurements(Temp(L"zarvek_wb_kept.txt"), &error));
  HWND main = bench_->Window();
  refhost::MessageBoxAnswer answer(main, IDCANCEL);
  SendMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(answer.Boxes(), 0);
  EXPECT_FALSE(IsWindow(main));
  Pump();
}

TEST_F(WorkbenchKeeping, BadFilesSayWhereAndChangeNothing) {
  const std::pair<const char*, const char*> cases[] = {
      {"something else\r\n", "Line 1"},
      {"zarvek-measurements 1\r\ntwo-point A 0 10 1 2 3 4\r\n", "Line 2"},
      {"zarvek-measurements 1\r\nimage x.png\r\ntwo-point E 0 10 1 2 3 4\r\n",
       "Line 3"},
      {"zarvek-measurements 1\r\nimage x.png\r\nthree-point A 0 20 1 2 3 4\r\n",
       "Line 3"},
  };
  const std::wstring file = Temp(L"zarvek_wb_bad.txt");
  for (const auto& [text, where] : cases) {
    { std::ofstream(workbench::Utf8(file), std::ios::binary) << text; }
    std::wstring error;
    EXPECT_FALSE(bench_->OpenMeasurements(file, &error)) << text;
    EXPECT_NE(workbench::Utf8(error).find(where), std::string::npos)
        << workbench::Utf8(error);
    EXPECT_EQ(bench_->ImageCount(), 2);
  }
}

// 1000 pixels at 50 micrometres are 50000.0, from a file written by hand.
TEST_F(WorkbenchKeeping, AThousandPixelsAtFiftyMicrometres) {
  const std::wstring wide = Temp(L"zarvek_wb_wide.png");
  refhost::PictureBuffer p = refhost::MakeSamplePicture(1001, 40);
  ASSERT_TRUE(refhost::WritePng(wide, p.pixels.data(), 1001, 40));
  const std::wstring file = Temp(L"zarvek_wb_wide.txt");
  {
    std::ofstream out(workbench::Utf8(file), std::ios::binary);
    out << "zarvek-measurements 1\n# by hand\nimage " << workbench::Utf8(wide)
        << "\ntwo-point A 77 10 0 20 1000 20\n";
  }
  std::wstring error;
  ASSERT_TRUE(bench_->OpenMeasurements(file, &error)) << workbench::Utf8(error);
  ASSERT_EQ(bench_->ImageCount(), 3);
  ASSERT_TRUE(bench_->SetPixelSize(2, 50, L"\u00b5m"));
  const std::vector<workbench::ResultRow> rows = bench_->Results();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].shown[0], "A1-A2=50000.0");
  EXPECT_EQ(rows[0].unit, L"\u00b5m");
  EXPECT_NEAR(static_cast<double>(rows[0].values[0]), 50000.0, 0.01);
}

TEST_F(WorkbenchKeeping, KnownDistanceCalibrates) {
  PlaceTwo();
  const auto known = bench_->KnownDistances(0);
  ASSERT_EQ(known.size(), 1u);  // the two-point one; the angle is no length
  EXPECT_FALSE(bench_->CalibrateByDistance(0, known[0].first + 1, 5, L"mm"));
  ASSERT_TRUE(bench_->CalibrateByDistance(0, known[0].first, 12.5, L"mm"));
  const std::vector<workbench::ResultRow> rows = bench_->Results();
  EXPECT_NEAR(static_cast<double>(rows[0].values[0]), 12.5, 1e-5);
  EXPECT_EQ(rows[0].shown[0].substr(0, 10), "A1-A2=12.5");
  EXPECT_EQ(rows[1].unit, L"mm");
  // As closely as the 32-bit figure carries it.
  EXPECT_NEAR(rows[1].pixelSize, 12.5 / known[0].second,
              1e-7 * rows[1].pixelSize);
}

TEST_F(WorkbenchKeeping, ThePaneShowsWholeValuesWithTheirUnit) {
  PlaceTwo();
  ASSERT_TRUE(bench_->SetPixelSize(0, 123.456, L"\u00b5m"));
  Pump();
  HWND pane = GetDlgItem(bench_->Window(), workbench::kResultsId);
  ASSERT_EQ(ListView_GetItemCount(pane), 2);
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 6; ++col) {
      wchar_t text[128] = {};
      ListView_GetItemText(pane, row, col, text, 128);
      EXPECT_GE(ListView_GetColumnWidth(pane, col),
                ListView_GetStringWidth(pane, text))
          << workbench::Utf8(text);
      if (col == 3) {
        EXPECT_NE(std::wstring(text).find(L"\u00b5m"), std::wstring::npos);
      }
    }
}

TEST_F(WorkbenchKeeping, ThePictureIsExportedWholeWithItsOverlay) {
  PlaceTwo();
  const std::wstring out = Temp(L"zarvek_wb_export.png");
  ASSERT_TRUE(bench_->ExportPicture(0, out));
  refhost::DecodedFile f;
  std::wstring error;
  ASSERT_TRUE(refhost::ReadImageFile(out, &f, &error))
      << workbench::Utf8(error);
  ASSERT_EQ(f.picture->width, 400);
  ASSERT_EQ(f.picture->height, 300);
  const refhost::PictureBuffer src = refhost::MakeSamplePicture(400, 300);
  const workbench::ResultRow r = bench_->Results()[0];
  // The leg at 1:1: yellow around the middle of its points.
  const int mx = (r.points[0] + r.points[2]) / 2,
            my = (r.points[1] + r.points[3]) / 2;
  int yellow = 0;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      if ((f.picture->pixels[(my + dy) * 400 + mx + dx] & 0xFFFFFF) == 0xFFFF00)
        ++yellow;
  EXPECT_GT(yellow, 0);
  // Away from the overlay, the picture's own pixels, unscaled.
  int same = 0;
  for (int y = 280; y < 300; ++y)
    for (int x = 300; x < 400; ++x)
      same += (f.picture->pixels[y * 400 + x] & 0xFFFFFF) ==
              (src.pixels[y * 400 + x] & 0xFFFFFF);
  EXPECT_EQ(same, 20 * 100);
  // The panel is back as it was.
  EXPECT_EQ(bench_->Host().BitmapWidth(0),
            bench_->Host().Image(0)->ViewHdr.Width);
}

}  // namespace
