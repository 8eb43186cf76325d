// Hosts built with some compilers run with x87 exceptions unmasked (control
// word 0x1332: invalid operation, division by zero and overflow trap). The
// system's drawing code does x87 arithmetic of its own and loads the
// caller's word again when it returns, so an invalid operation it met on
// the way (a coordinate far outside every view) would trap then: whatever
// the plug-in draws reaches it with exceptions masked, and the host gets
// its own word back.
#include "e2e_host.h"
#include "support/fpu.h"

namespace e2e {
namespace {

constexpr auto ReadCw = &zarvek::FpuScope::ControlWord;
constexpr auto WriteCw = &zarvek::FpuScope::SetControlWord;

// Repaints the panel (every object's Draw) under the host's word 0x1332
// and answers whether the host got that word back.
bool RepaintUnderHostWord(refhost::Host& host, int panel) {
  const uint16_t own = ReadCw();
  WriteCw(0x1332);
  const uint16_t set = ReadCw();
  host.Repaint(panel);
  const uint16_t after = ReadCw();
  WriteCw(own);
  return after == set;
}

TEST_F(HostTest, DrawFarOutsideTheViewUnderUnmaskedHostWord) {
  AddShownImage();
  OpenStarted();
  PlaceTwoPoint(0, 100, 100, 300, 220);
  PlaceThreePoint(0, 200, 300, 400, 300, 260, 450);
  ASSERT_EQ(host.Objects(0)->Count, 2);
  // The host scrolls its view a million pixels away.
  host.Image(0)->ViewHdr.PosY = 1e6f;

  EXPECT_TRUE(RepaintUnderHostWord(host, 0));
  EXPECT_TRUE(host.CanvasAsSet(0));
}

// Found by the validator (seed 16): a measurement placed while the view
// lay a million pixels away, drawn by the host after the image's
// calibration became 1e-30, puts its labels at coordinates the system's
// text output cannot convert.
TEST_F(HostTest, LabelsBeyondEveryCoordinateUnderUnmaskedHostWord) {
  refhost::ImageSetup setup;
  setup.width = 300, setup.height = 200;
  setup.viewWidth = 600, setup.viewHeight = 400;
  setup.viewMagnification = 2000;
  const int image = AddShownImage(setup);
  ASSERT_EQ(host.Open(), 1);
  zarvek::ImageRecord* rec = host.Image(image);
  rec->ViewHdr.PosY = 1e6f;
  // The drag the validator sent: the middle button with shift held.
  host.MouseDown(0, 80, 267, 2, 1);
  for (int k = 1; k <= 5; ++k)
    host.MouseMove(0, 80 - 81 * k / 5, 267 - 12 * k / 5, 1);
  host.MouseUp(0, -1, 255, 2, 1);
  ASSERT_EQ(host.Objects(image)->Count, 1);
  rec->ImageHdr.Calibration = 1e-30f;

  EXPECT_TRUE(RepaintUnderHostWord(host, 0));
  EXPECT_TRUE(host.CanvasAsSet(image));
}

}  // namespace
}  // namespace e2e
