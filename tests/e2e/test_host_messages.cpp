// The messages a measurement's life sends to the host window, block by
// block: placing, deleting, and the end of the analysis.
#include <cstring>

#include "foreign_object.h"
#include "e2e_host.h"
#include "object_bytes.h"

namespace e2e {
namespace {

using HostMessageTest = HostTest;

// Every measurement carries the kind and second identifier the host gave
// at open; equal headers make view pixels image pixels.
TEST_F(HostMessageTest, MeasurementCarriesTheHostsIdentifiers) {
  int image = AddShownImage();
  ASSERT_EQ(host.Open(8, 1234), 1);
  host.Start();
  PlaceTwoPoint(0, 100, 100, 200, 150);
  host.Pump();
  ASSERT_EQ(host.Objects(image)->Count, 1);
  auto* m = static_cast<TAnaCombiBase*>(host.Objects(image)->At(0));
  EXPECT_EQ(refhost::ClassNameOf(m), "TDist2Info");
  EXPECT_EQ(m->KindId, 8);
  EXPECT_EQ(m->SubId, 1234);
  EXPECT_EQ(m->OwnerImage, host.Image(image));
  const int32_t points[4] = {100, 100, 200, 150};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(I32(m, refhost::off::D2X1 + 4 * i), points[i]) << i;
}

// One image shown in panels 1 and 4: deleting its selected measurement
// asks for those two panels, in panel order.
TEST_F(HostMessageTest, DeleteRedrawsEveryPanelOfTheImage) {
  for (int i = 0; i < 4; ++i) host.AddImage({});
  host.SetSlotImages({0, 1, 2, 3});
  host.SetPanels({0, 3, 1, 2, 3});
  OpenStarted();
  PlaceTwoPoint(1, 100, 100, 180, 140);
  host.Pump();
  ASSERT_EQ(host.Objects(3)->Count, 1);
  host.TakeLog();
  EXPECT_EQ(host.KeyDown(kVkDelete), 1);
  host.Pump();
  EXPECT_SEQUENCE(host.TakeLog(), {{kMsgRedrawPanel, 0, PanelBlock(1)},
                                   {kMsgRedrawPanel, 0, PanelBlock(4)}});
  EXPECT_EQ(host.Objects(3)->Count, 0);
  // A second Delete finds nothing selected and asks for nothing.
  host.KeyDown(kVkDelete);
  EXPECT_SEQUENCE(host.TakeLog(), {});
}

// Completing a placement redraws all panels: the list names every panel
// that shows an image and leaves the empty one and the unused entries -1.
TEST_F(HostMessageTest, RedrawOfAllPanelsSkipsEmptyOnes) {
  for (int i = 0; i < 4; ++i) host.AddImage({});
  host.SetSlotImages({0, 1, 2, 3});
  host.SetPanels({0, 1, -1, 2, 3});
  OpenStarted();
  host.MouseDown(3, 50, 50);
  host.MouseMove(3, 90, 70);
  host.TakeLog();
  host.MouseUp(3, 90, 70);
  auto log = host.TakeLog();
  ASSERT_FALSE(log.empty());
  EXPECT_SEQUENCE(
      std::vector<refhost::LoggedMessage>(log.begin(), log.begin() + 1),
      {{kMsgRedrawPanels, 0, PanelsBlock({0, 1, -1, 3, 4})}});
}

// A normal close deselects the measurements, redraws their image and
// then tells the host; a quiet close leaves the selection and says
// nothing. The measurement stays in its image either way.
TEST_F(HostMessageTest, CloseDeselectsUnlessQuiet) {
  struct Case {
    const char* name;
    uint8_t mode;
    uint8_t selectedAfter;
    std::vector<msgseq::Expected> expected;
  };
  const Case cases[] = {
      {"normal",
       0,
       0,
       {{kMsgSetCursor, 0},
        {kMsgRedrawPanel, 0, PanelBlock(0)},
        {kMsgRedrawPanel, 0, PanelBlock(1)},
        {kMsgAnalysisEnded, 0}}},
      {"quiet", 1, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    refhost::Host& h = host;
    int image = h.AddImage({});
    h.SetSlotImages({image});
    h.SetPanels({0, 0});
    OpenStarted();
    PlaceTwoPoint(0, 60, 60, 120, 90);
    h.Pump();
    h.TakeLog();
    refhost::RefList* objects = h.Objects(image);
    ASSERT_EQ(objects->Count, 1);
    auto* m = static_cast<TAnaBase*>(objects->At(0));
    ASSERT_EQ(m->Selected, 1);
    h.Close(c.mode);
    h.Pump();
    EXPECT_SEQUENCE(h.TakeLog(), c.expected);
    ASSERT_EQ(objects->Count, 1);
    EXPECT_EQ(m->Selected, c.selectedAfter);
  }
}

// Closing the tool window while a measurement is being placed discards it
// and gives the host its controls back before the end message.
TEST_F(HostMessageTest, ClosingTheToolWindowWhilePlacing) {
  int image = AddShownImage();
  OpenStarted();
  host.MouseDown(0, 100, 100);
  host.MouseMove(0, 140, 100);
  ASSERT_FALSE(host.ControlsEnabled());
  host.TakeLog();
  SendMessageW(host.ToolWnd(), WM_CLOSE, 0, 0);
  host.Pump();
  EXPECT_SEQUENCE(host.TakeLog(), {{kMsgSetCursor, 0},
                                   {kMsgRedrawPanel, 0, PanelBlock(0)},
                                   {kMsgHostControls, 0, ControlStates(1)},
                                   {kMsgAnalysisEnded, 0}});
  EXPECT_TRUE(host.ControlsEnabled());
  EXPECT_EQ(host.Objects(image)->Count, 0);
}

// The plug-in sends its messages, but posts the end of the analysis, so
// the host handles that after the call that ended it.
TEST_F(HostMessageTest, OnlyTheEndOfTheAnalysisIsPosted) {
  using msgseq::Posted;
  using msgseq::Sent;
  AddShownImage();
  OpenStarted();
  PlaceTwoPoint(0, 60, 60, 120, 90);
  host.Pump();
  host.TakeLog();
  host.Close(0);
  host.Pump();
  EXPECT_SEQUENCE(host.TakeLog(), {Sent({kMsgSetCursor, 0}),
                                   Sent({kMsgRedrawPanel, 0, PanelBlock(0)}),
                                   Posted({kMsgAnalysisEnded, 0})});
}

}  // namespace
}  // namespace e2e
