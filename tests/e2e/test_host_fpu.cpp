// Hosts built with some compilers run with x87 exceptions unmasked (control
// word 0x1332: invalid operation, division by zero and overflow trap). The
// system's drawing code converts coordinates with the x87 unit, so a
// measurement drawn far outside the view must reach it with exceptions
// masked; the host gets its own word back.
#include "e2e_host.h"

namespace e2e {
namespace {

uint16_t ReadCw() {
  uint16_t w;
  __asm__ __volatile__("fnstcw %0" : "=m"(w));
  return w;
}
void WriteCw(uint16_t w) {
  __asm__ __volatile__("fnclex\n\tfldcw %0" : : "m"(w));
}

TEST_F(HostTest, DrawFarOutsideTheViewUnderUnmaskedHostWord) {
  AddShownImage();
  OpenStarted();
  PlaceTwoPoint(0, 100, 100, 300, 220);
  ClickToolControl(refhost::toolctl::Dist3SpeedButton);
  host.MouseDown(0, 200, 300);
  host.MouseMove(0, 400, 300);
  host.MouseUp(0, 400, 300);
  host.MouseMove(0, 260, 450);
  host.MouseDown(0, 260, 450);
  host.MouseUp(0, 260, 450);
  ASSERT_EQ(host.Objects(0)->Count, 2);
  // The host scrolls its view a million pixels away.
  host.Image(0)->ViewHdr.PosY = 1e6f;

  const uint16_t own = ReadCw();
  WriteCw(0x1332);
  const uint16_t set = ReadCw();
  host.Repaint(0);  // every object's Draw, under the host's word
  const uint16_t after = ReadCw();
  WriteCw(own);
  EXPECT_EQ(after, set);
  EXPECT_TRUE(host.CanvasAsSet(0));
}

}  // namespace
}  // namespace e2e
