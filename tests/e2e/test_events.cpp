// Mouse and key events as the host forwards them: what is ignored, the
// position readout, and the Delete key.
#include <string>

#include "e2e_host.h"

namespace e2e {
namespace {

using EventTest = HostTest;

// A right-button press and release never reach the analysis, also while a
// tool is active; the middle button acts like the left one and starts a
// measurement, so the right-button case is not idle by accident.
TEST(MouseButtons, OnlyTheRightButtonIsIgnored) {
  const struct {
    uint8_t button;
    int objects;
  } cases[] = {{0, 1}, {1, 0}, {2, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "button " << int(c.button));
    refhost::Host host;
    ASSERT_TRUE(host.Load());
    int image = host.AddImage({});
    host.SetPanels({image});
    host.Open();
    host.Start();
    host.Pump();
    host.TakeLog();
    EXPECT_EQ(host.MouseDown(0, 100, 100, c.button), 1);
    EXPECT_EQ(host.MouseUp(0, 100, 100, c.button), 1);
    host.Pump();
    EXPECT_EQ(host.Objects(image)->Count, c.objects);
    if (c.objects == 0) {
      EXPECT_SEQUENCE(host.TakeLog(), {});
    }
  }
}

// Events on a panel that shows no image are dropped before the analysis:
// no message, no object, and the readout keeps its text.
TEST_F(EventTest, PanelWithoutImageIsIgnored) {
  host.AddImage({});
  host.SetPanels({-1, 0});
  OpenStarted();
  std::string before = host.ReadoutText();
  EXPECT_EQ(host.MouseDown(0, 100, 100), 1);
  EXPECT_EQ(host.MouseMove(0, 140, 90), 1);
  EXPECT_EQ(host.MouseUp(0, 140, 90), 1);
  host.Pump();
  EXPECT_SEQUENCE(host.TakeLog(), {});
  EXPECT_EQ(host.Objects(0)->Count, 0);
  EXPECT_EQ(host.ReadoutText(), before);
  // The same move over the panel that shows the image is read out.
  host.MouseMove(1, 268, 259);
  EXPECT_EQ(host.ReadoutText(), "+012 , -003");
}

struct ReadoutCase {
  const char* name;
  int width, height;          // image
  int viewW, viewH;           // view and display bitmap
  int16_t viewMagnification;  // image magnification 1000
  int x, y;                   // mouse, view pixels
  const char* text;
};

// The readout shows the image pixel under the mouse relative to the image
// centre, y upward, sign and at least three digits. With equal headers the
// view is the image itself; the magnified view needs the real mapping.
TEST_F(EventTest, PositionReadout) {
  const ReadoutCase cases[] = {
      {"dx 12, dy -3", 512, 512, -1, -1, 1000, 268, 259, "+012 , -003"},
      {"centre", 512, 512, -1, -1, 1000, 256, 256, "+000 , +000"},
      {"dx -6, dy 156", 512, 512, -1, -1, 1000, 250, 100, "-006 , +156"},
      {"four digits", 2048, 16, -1, -1, 1000, 0, 8, "-1024 , +000"},
      {"outside the view", 512, 512, -1, -1, 1000, -768, 256, "-1024 , +000"},
      {"odd width: 255 is the centre", 511, 511, -1, -1, 1000, 255, 255,
       "+000 , +000"},
      {"view magnified twice", 512, 512, 1024, 1024, 2000, 536, 518,
       "+012 , -003"},
  };
  for (const ReadoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    refhost::ImageSpec spec;
    spec.width = c.width;
    spec.height = c.height;
    spec.viewWidth = c.viewW;
    spec.viewHeight = c.viewH;
    spec.viewMagnification = c.viewMagnification;
    int image = host.AddImage(spec);
    host.SetPanels({image});
    OpenStarted();
    EXPECT_EQ(host.MouseMove(0, c.x, c.y), 1);
    EXPECT_EQ(host.ReadoutText(), c.text);
    host.Close(1);
    host.Pump();
  }
}

// Delete removes this library's selected measurements only: another
// plug-in's objects stay, selected or not, and their images are not
// redrawn for them.
TEST_F(EventTest, DeleteLeavesOtherPluginsObjectsAlone) {
  int image = AddShownImage();
  auto* scale = host.AddForeignObject(image, kKindScale, "TCrossScale", true);
  auto* other = host.AddForeignObject(image, 3, "TLineProfile", true);
  // Kind 8 under a foreign class name is not a measurement of ours.
  auto* lookalike = host.AddForeignObject(image, kKindDistance, "TDist4Info",
                                          true);
  OpenStarted();
  EXPECT_EQ(host.KeyDown(kVkDelete), 1);
  host.Pump();
  EXPECT_SEQUENCE(host.TakeLog(), {});
  ASSERT_EQ(host.Objects(image)->Count, 3);
  EXPECT_EQ(host.Objects(image)->At(0), scale);
  EXPECT_EQ(host.Objects(image)->At(1), other);
  EXPECT_EQ(host.Objects(image)->At(2), lookalike);

  // With a selected measurement of ours beside them, only ours goes.
  PlaceTwoPoint(0, 100, 100, 200, 150);
  host.Pump();
  ASSERT_EQ(host.Objects(image)->Count, 4);
  host.TakeLog();
  EXPECT_EQ(host.KeyDown(kVkDelete), 1);
  EXPECT_SEQUENCE(host.TakeLog(), {{kMsgRedrawPanel, 0, PanelBlock(0)}});
  ASSERT_EQ(host.Objects(image)->Count, 3);
  EXPECT_EQ(host.Objects(image)->At(0), scale);
  EXPECT_EQ(host.Objects(image)->At(1), other);
  EXPECT_EQ(host.Objects(image)->At(2), lookalike);
  EXPECT_EQ(scale->Selected, 1);
}

// Keys other than Delete do nothing.
TEST_F(EventTest, OtherKeysAreIgnored) {
  int image = AddShownImage();
  OpenStarted();
  PlaceTwoPoint(0, 100, 100, 200, 150);
  host.Pump();
  ASSERT_EQ(host.Objects(image)->Count, 1);
  host.TakeLog();
  const uint16_t keys[] = {VK_BACK, VK_ESCAPE, VK_RETURN, 'D', VK_INSERT};
  for (uint16_t vk : keys) EXPECT_EQ(host.KeyDown(vk), 1) << vk;
  host.Pump();
  EXPECT_SEQUENCE(host.TakeLog(), {});
  EXPECT_EQ(host.Objects(image)->Count, 1);
}

}  // namespace
}  // namespace e2e
