// A reference host with the real plug-in loaded, for the end-to-end tests.
#pragma once
#include <gtest/gtest.h>

#include "msg_sequence.h"
#include "ref_host.h"

namespace e2e {

using namespace zarvek;
using msgseq::ControlStates;
using msgseq::PanelBlock;
using msgseq::PanelsBlock;

// Sequences the host sees again and again.
// A placement completed: every panel redrawn, the host's controls back,
// the tool switched off.
inline std::vector<msgseq::Expected> PlacementDone(
    const std::vector<int32_t>& panels) {
  return {{kMsgRedrawPanels, 0, PanelsBlock(panels)},
          {kMsgHostControls, 0, ControlStates(1)},
          {kMsgSetCursor, 0}};
}
// A drag ended: every panel redrawn, the default cursor back.
inline std::vector<msgseq::Expected> DragDone(
    const std::vector<int32_t>& panels) {
  return {{kMsgRedrawPanels, 0, PanelsBlock(panels)}, {kMsgSetCursor, 0}};
}

// Every test loads the DLL and ends what it opened. The DLL pins itself
// at the first OpenAnalysis, so from then on a test finds it still loaded,
// with no analysis open.
class HostTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(host.Load()) << "Zarvek.dll not found"; }

  // One 512 x 512 image shown in panel 0.
  int AddShownImage(refhost::ImageSetup setup = {}) {
    int image = host.AddImage(setup);
    host.SetPanels({image});
    return image;
  }
  // Open and Start, then forget the messages they sent.
  void OpenStarted() {
    ASSERT_EQ(host.Open(), 1);
    ASSERT_EQ(host.Start(), 1);
    host.Pump();
    host.TakeLog();
  }
  // Places a two-point measurement with a press, two moves and a release
  // on one panel (the analysis opens with the two-point tool).
  void PlaceTwoPoint(int panel, int x1, int y1, int x2, int y2) {
    refhost::PlaceTwoPoint(host, panel, x1, y1, x2, y2);
  }
  // Places a three-point measurement with the three-point tool chosen:
  // the first leg by a drag, point 3 by a move and a click.
  void PlaceThreePoint(int panel, int x1, int y1, int x2, int y2, int x3,
                       int y3) {
    ClickToolControl(zarvek::ctl::Dist3SpeedButton);
    refhost::PlaceThreePoint(host, panel, x1, y1, x2, y2, x3, y3);
  }
  // Clicks a control of the tool window as a user would.
  void ClickToolControl(int id) {
    HWND c = GetDlgItem(host.ToolWnd(), id);
    ASSERT_NE(c, nullptr) << "tool window control " << id;
    SendMessageW(c, BM_CLICK, 0, 0);
  }

  refhost::Host host;
};

}  // namespace e2e
