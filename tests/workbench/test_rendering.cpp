// The workbench's rendering of a view: the kept rendering against one
// made anew, and area downscaling when zoomed out.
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

#include "picture.h"
#include "view_map.h"
#include "view_setup.h"
#include "workbench.h"
#include "family/host_records.h"

namespace {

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

}  // namespace
