// The reference host itself: its view mapping, the rendering of its
// pictures through the view headers, its lists, its redraw handling and
// its PNG output. A fault here would make every other end-to-end result
// meaningless, so the host is checked against the same formulas.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "e2e_host.h"
#include "view_map.h"

namespace e2e {
namespace {

struct MapCase {
  const char* name;
  refhost::ImageSetup setup;
  double angle;
  int mirror;
  refhost::Pt image;  // an image point ...
  refhost::Pt view;   // ... and the view pixel it is shown at
};

// The setup of a square image of the given size, changed by tweak.
refhost::ImageSetup SquareSetup(int size, void (*tweak)(refhost::ImageSetup&)) {
  refhost::ImageSetup s;
  s.width = s.height = size;
  tweak(s);
  return s;
}

TEST(RefHostMapping, FollowsTheViewHeaders) {
  // 511-pixel images have the centre (255, 255) on a pixel.
  const MapCase cases[] = {
      {"equal headers",
       SquareSetup(511, [](refhost::ImageSetup&) {}),
       0,
       1,
       {300, 17},
       {300, 17}},
      {"view magnified twice",
       SquareSetup(511,
                   [](refhost::ImageSetup& s) {
                     s.viewWidth = s.viewHeight = 1021;
                     s.viewMagnification = 2000;
                   }),
       0,
       1,
       {265, 250},
       {530, 500}},
      {"quarter turn",
       SquareSetup(511, [](refhost::ImageSetup& s) { s.viewOrientation = 1; }),
       90,
       1,
       {256, 255},
       {255, 256}},
      {"mirrored view",
       SquareSetup(511, [](refhost::ImageSetup& s) { s.viewOrientation = 4; }),
       0,
       -1,
       {256, 255},
       {254, 255}},
      {"image and view mirrored",
       SquareSetup(511,
                   [](refhost::ImageSetup& s) {
                     s.orientation = 4;
                     s.viewOrientation = 4;
                   }),
       0,
       1,
       {256, 255},
       {256, 255}},
      {"view free angle 30",
       SquareSetup(511, [](refhost::ImageSetup& s) { s.viewFreeAngle = 30; }),
       -30,
       1,
       {255, 255},
       {255, 255}},
      {"view free angle 330",
       SquareSetup(511, [](refhost::ImageSetup& s) { s.viewFreeAngle = 330; }),
       30,
       1,
       {255, 255},
       {255, 255}},
      // A plug-in resets both free angles on its first conversion; the
      // host shows what it will then find.
      {"image free angle",
       SquareSetup(511,
                   [](refhost::ImageSetup& s) {
                     s.freeAngle = 10;
                     s.viewFreeAngle = 30;
                   }),
       0,
       1,
       {300, 17},
       {300, 17}},
      // k = 0.5 * 1000 * 511 / (1000 * 512); the view moved by 10 pixels
      // to the right and 4 up shows image (265, 251) at its centre.
      {"view moved",
       SquareSetup(511,
                   [](refhost::ImageSetup& s) {
                     const float k = 0.5f * 1000 * 511 / (1000 * 512);
                     s.viewPosX = 10 * k;
                     s.viewPosY = 4 * k;
                   }),
       0,
       1,
       {265, 251},
       {255, 255}},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.name);
    refhost::Host host;
    int image = host.AddImage(c.setup);
    refhost::ViewMap m = refhost::MapOf(*host.Image(image));
    EXPECT_NEAR(m.angle, c.angle, 1e-12);
    EXPECT_EQ(m.mirror, c.mirror);
    refhost::Pt v = refhost::ImageToView(m, c.image.x, c.image.y);
    EXPECT_EQ(v.x, c.view.x);
    EXPECT_EQ(v.y, c.view.y);
    refhost::Pt back = refhost::ViewToImage(m, c.view.x, c.view.y);
    EXPECT_EQ(back.x, c.image.x);
    EXPECT_EQ(back.y, c.image.y);
    // The host only reads its headers.
    EXPECT_EQ(host.Image(image)->ImageHdr.FreeAngle, c.setup.freeAngle);
    EXPECT_EQ(host.Image(image)->ViewHdr.FreeAngle, c.setup.viewFreeAngle);
  }
}

TEST(RefHostMapping, RoundsHalvesToEven) {
  const struct {
    double v;
    int32_t r;
  } cases[] = {{2.5, 2},   {3.5, 4},          {-2.5, -2},
               {-3.5, -4}, {2.4999, 2},       {2.5001, 3},
               {NAN, 0},   {1e12, INT32_MAX}, {-1e12, INT32_MIN}};
  for (const auto& c : cases) EXPECT_EQ(refhost::RoundEven(c.v), c.r) << c.v;
}

// The picture turns and mirrors with the view: every view pixel of a
// turned or mirrored view shows the picture pixel of the upright view at
// the mapped place.
TEST(RefHostRendering, PictureFollowsOrientation) {
  refhost::Host host;
  refhost::ImageSetup upright;
  upright.width = upright.height = 128;
  refhost::ImageSetup mirrored = upright, turned = upright;
  mirrored.viewOrientation = 4;
  turned.viewOrientation = 1;
  const int a = host.AddImage(upright);
  const int b = host.AddImage(mirrored);
  const int c = host.AddImage(turned);
  int mirrorFaults = 0, turnFaults = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      mirrorFaults += host.Pixel(b, x, y) != host.Pixel(a, 127 - x, y);
      // Quarter turn: the view pixel (X, Y) shows image (Y, 127 - X).
      turnFaults += host.Pixel(c, x, y) != host.Pixel(a, y, 127 - x);
    }
  EXPECT_EQ(mirrorFaults, 0);
  EXPECT_EQ(turnFaults, 0);
  // The sample picture is not symmetric, or the checks above prove
  // nothing.
  int asymmetric = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x)
      asymmetric += host.Pixel(a, x, y) != host.Pixel(a, 127 - x, y);
  EXPECT_GT(asymmetric, 100);
}

TEST(RefHostRendering, MagnifiedViewScalesThePicture) {
  refhost::Host host;
  refhost::ImageSetup one;
  one.width = one.height = 64;
  refhost::ImageSetup two = one;
  two.viewWidth = two.viewHeight = 128;
  two.viewMagnification = 2000;
  const int a = host.AddImage(one);
  const int b = host.AddImage(two);
  int faults = 0;
  // View pixel X of the doubled view maps to (X - 63.5) / 2 + 31.5.
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      int ix = refhost::RoundEven((x - 63.5) / 2 + 31.5);
      int iy = refhost::RoundEven((y - 63.5) / 2 + 31.5);
      faults += host.Pixel(b, x, y) != host.Pixel(a, ix, iy);
    }
  EXPECT_EQ(faults, 0);
}

// Every view pixel of an upright view, shifted, magnified, reduced or
// mirrored, shows the picture pixel the mapping names, and black (the
// sample picture's surroundings) where that lies outside the picture.
TEST(RefHostRendering, UprightViewsShowThePixelsTheMappingNames) {
  struct Case {
    const char* name;
    int viewSize;
    int16_t magnification, orientation;
    float posX, posY;
    bool pastThePicture;  // some view pixels lie outside it
  } cases[] = {
      {"shifted right and down", 64, 1000, 0, 10.0f, -6.0f, true},
      {"wider than the picture", 100, 1000, 0, 0, 0, true},
      {"magnified 3x, shifted", 96, 3000, 0, -0.5f, 0.25f, false},
      {"reduced to a half", 64, 500, 0, 0, 0, true},
      {"mirrored and shifted", 64, 1000, 4, 7.0f, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    refhost::Host host;
    refhost::ImageSetup upright;
    upright.width = upright.height = 64;
    refhost::ImageSetup view = upright;
    view.viewWidth = view.viewHeight = c.viewSize;
    view.viewMagnification = c.magnification;
    view.viewOrientation = c.orientation;
    view.viewPosX = c.posX;
    view.viewPosY = c.posY;
    const int a = host.AddImage(upright);
    const int b = host.AddImage(view);
    const refhost::ViewMap m = refhost::MapOf(*host.Image(b));
    int faults = 0, outside = 0;
    for (int y = 0; y < c.viewSize; ++y)
      for (int x = 0; x < c.viewSize; ++x) {
        const refhost::Pt p = refhost::ViewToImage(m, x, y);
        const bool in = p.x >= 0 && p.y >= 0 && p.x < 64 && p.y < 64;
        outside += !in;
        const uint32_t want = in ? host.Pixel(a, p.x, p.y) : 0u;
        faults += host.Pixel(b, x, y) != want;
      }
    EXPECT_EQ(faults, 0);
    EXPECT_EQ(outside > 0, c.pastThePicture);
  }
}

TEST(RefHostLists, DeleteDestroysThroughTheObjectsOwnSlot) {
  const int before = refhost::Host::ForeignAlive();
  {
    refhost::Host host;
    int image = host.AddImage({});
    auto* first = host.AddForeignObject(image, 3, "TFirst");
    auto* second = host.AddForeignObject(image, 3, "TSecond");
    host.AddForeignObject(image, 3, "TThird");
    refhost::RefList* list = host.Objects(image);
    ASSERT_EQ(list->Count, 3);
    EXPECT_EQ(refhost::Host::ForeignAlive(), before + 3);
    EXPECT_EQ(list->Items[0], first);

    list->Delete(0);
    EXPECT_EQ(refhost::Host::ForeignAlive(), before + 2);
    ASSERT_EQ(list->Count, 2);
    EXPECT_EQ(list->Items[0], second) << "entries behind move down";
    EXPECT_EQ(refhost::Host::ForeignDraws(first), -1) << "destroyed";

    // A bad index changes nothing and is counted, as a host's list check
    // would refuse it.
    list->Delete(2);
    list->Delete(-1);
    EXPECT_EQ(list->Count, 2);
    EXPECT_EQ(host.ListErrors(), 2);
  }
  // Closing the host empties its lists.
  EXPECT_EQ(refhost::Host::ForeignAlive(), before);
}

// The combination objects the host adds for other plug-ins follow the
// family's rules: letters, ranks, CombiCount and eviction of the first.
TEST(RefHostLists, ForeignBlocksAreLetteredAndRanked) {
  refhost::Host host;
  int image = host.AddImage({});
  auto* a = host.AddForeignObject(image, kKindScale, "TCrossScale");
  auto* plain = host.AddForeignObject(image, 3, "TLineProfile");
  auto* b = host.AddForeignObject(image, kKindRoi, "TOvRoiInfo", false, 2);
  auto* c = host.AddForeignObject(image, kKindRoi, "TMnRoiInfo");
  EXPECT_EQ(a->LabelIndex, 0);
  EXPECT_EQ(b->LabelIndex, 2);
  EXPECT_EQ(c->LabelIndex, 1);
  EXPECT_EQ(plain->LabelIndex, -1);
  EXPECT_EQ(c->TextPos, 2);
  EXPECT_EQ(host.Image(image)->CombiCount, 3);
  host.AddForeignObject(image, kKindScale, "TGridScale");
  auto* e = host.AddForeignObject(image, kKindScale, "TGridScale");
  EXPECT_EQ(host.Image(image)->CombiCount, 4);
  EXPECT_EQ(e->LabelIndex, 0) << "takes the letter of the evicted block";
  EXPECT_EQ(host.Objects(image)->Items[0], plain);
  EXPECT_EQ(b->TextPos, 0);
}

class RefHostRedraw : public HostTest {};

// A redraw request repaints the picture and calls Draw of every object of
// the panel's image in list order; a bare repaint calls none.
TEST_F(RefHostRedraw, RedrawCallsDrawOfEveryObject) {
  int image = AddShownImage();
  int other = host.AddImage({});
  auto* x = host.AddForeignObject(image, 3, "TX");
  auto* y = host.AddForeignObject(image, 3, "TY");
  auto* z = host.AddForeignObject(other, 3, "TZ");
  host.RepaintBare(0);
  EXPECT_EQ(refhost::Host::ForeignDraws(x), 0);
  host.Repaint(0);
  EXPECT_EQ(refhost::Host::ForeignDraws(x), 1);
  EXPECT_EQ(refhost::Host::ForeignDraws(y), 1);
  EXPECT_EQ(refhost::Host::ForeignDraws(z), 0) << "image not shown";
  // Through the host window, as the plug-in asks.
  RedrawPanelRequest req = {};
  req.Panel = 0;
  SendMessageW(host.HostWindow(), kMsgRedrawPanel, 0,
               reinterpret_cast<LPARAM>(&req));
  EXPECT_EQ(refhost::Host::ForeignDraws(y), 2);
  RedrawPanelsRequest all = {};
  for (int p = 0; p < kMaxPanels; ++p) all.Panels[p] = -1;
  all.Panels[0] = 0;
  SendMessageW(host.HostWindow(), kMsgRedrawPanels, 0,
               reinterpret_cast<LPARAM>(&all));
  EXPECT_EQ(refhost::Host::ForeignDraws(y), 3);
  EXPECT_EQ(host.RepaintCount(), 4);
  // Every message was logged with its block.
  auto log = host.TakeLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].I32(0), 0);
  EXPECT_EQ(log[1].I32(4), -1);
}

// A measurement of the plug-in draws on the host's canvas and hands it
// back with the host's pen, brush, font, colours and mode.
TEST_F(RefHostRedraw, PluginLeavesTheCanvasAsTheHostSetIt) {
  int image = AddShownImage();
  EXPECT_TRUE(host.CanvasAsSet(image));
  OpenStarted();
  PlaceTwoPoint(0, 100, 100, 300, 200);
  host.Repaint(0);
  EXPECT_TRUE(host.CanvasAsSet(image));
  host.RepaintBare(0);
  const uint32_t bare = host.Pixel(image, 200, 150);
  host.Repaint(0);
  EXPECT_NE(host.Pixel(image, 200, 150), bare) << "the leg is drawn";
}

bool StartsWithPngSignature(const std::wstring& path) {
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return false;
  unsigned char sig[8] = {};
  size_t n = fread(sig, 1, 8, f);
  fclose(f);
  const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return n == 8 && std::memcmp(sig, png, 8) == 0;
}

TEST(RefHostPng, WritesPanelsAsPng) {
  refhost::Host host;
  host.AddImage({});
  host.SetPanels({0, -1});
  wchar_t dir[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, dir);
  const std::wstring path = std::wstring(dir) + L"zarvek-refhost-panel.png";
  DeleteFileW(path.c_str());
  ASSERT_TRUE(host.SavePanelPng(0, path));
  EXPECT_TRUE(StartsWithPngSignature(path));
  DeleteFileW(path.c_str());
  EXPECT_FALSE(host.SavePanelPng(1, path)) << "the panel shows no image";
}

}  // namespace
}  // namespace e2e
