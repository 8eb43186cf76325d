// Mouse and key events as the host forwards them: what is ignored, the
// position readout, and the Delete key.
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foreign_object.h"
#include "import_slots.h"
#include "e2e_host.h"
#include "object_bytes.h"

namespace e2e {
namespace {

using EventTest = HostTest;

// An image the host added after the opening without an object list
// (Objects nil) is an image with no entries: every path that walks an
// image's objects passes over it, faults nowhere and changes nothing of
// it; a paste onto it leaves nothing behind.
TEST_F(EventTest, ImageWithoutAnObjectListIsAnEmptyList) {
  using refhost::Host;
  using refhost::UiResult;
  namespace tc = refhost::toolctl;
  namespace pc = refhost::pastectl;
  struct Case {
    const char* name;
    std::function<void(Host&)> act;
  };
  const auto noTool = [](Host& h) {
    ASSERT_EQ(h.ClickTool(tc::NoSetSpeedButton), UiResult::Done);
  };
  const Case cases[] = {
      {"hover with no tool",
       [&](Host& h) {
         noTool(h);
         h.MouseMove(1, 50, 50);
       }},
      {"press, drag and release with no tool",
       [&](Host& h) {
         noTool(h);
         h.MouseDown(1, 50, 50, 0, 1);
         h.MouseMove(1, 70, 60);
         h.MouseUp(1, 70, 60);
       }},
      {"press, drag and release with the two-point tool",
       [](Host& h) {
         h.MouseDown(1, 50, 50);
         h.MouseMove(1, 70, 60);
         h.MouseUp(1, 70, 60);
       }},
      {"presses with the three-point tool",
       [](Host& h) {
         ASSERT_EQ(h.ClickTool(tc::Dist3SpeedButton), UiResult::Done);
         h.MouseDown(1, 50, 50);
         h.MouseUp(1, 70, 60);
         h.MouseDown(1, 90, 60);
         h.MouseUp(1, 90, 60);
       }},
      {"the Delete key", [](Host& h) { h.KeyDown(kVkDelete); }},
      {"the delete button",
       [](Host& h) { ASSERT_EQ(h.ClickTool(tc::DeleteBtn), UiResult::Done); }},
      {"Reset",
       [](Host& h) { ASSERT_EQ(h.ClickTool(tc::ResetBtn), UiResult::Done); }},
      {"the background setting, switched and back",
       [](Host& h) {
         ASSERT_EQ(h.ClickTool(tc::BkStsCheckBox), UiResult::Done);
         ASSERT_EQ(h.ClickTool(tc::BkStsCheckBox), UiResult::Done);
       }},
      {"a paste by a click on it",
       [](Host& h) {
         ASSERT_EQ(h.ClickTool(tc::P2PasteButton), UiResult::Done);
         h.MouseDown(1, 50, 50);
         ASSERT_EQ(h.ClickPaste(pc::CloseButton), UiResult::Done);
       }},
      {"a paste onto the selected images",
       [](Host& h) {
         h.Image(1)->HostSelected = 1;
         ASSERT_EQ(h.ClickTool(tc::P2PasteButton), UiResult::Done);
         ASSERT_EQ(h.ClickPaste(pc::SelectImgRadioButton), UiResult::Done);
         ASSERT_EQ(h.ClickPaste(pc::PasteSelImgExecButton), UiResult::Done);
         ASSERT_EQ(h.ClickPaste(pc::CloseButton), UiResult::Done);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host h;
    ASSERT_TRUE(h.Load());
    h.AddImage({});
    h.SetSlotImages({0, 1});
    h.SetPanels({0});
    h.Open();
    h.Start();
    h.Pump();
    refhost::PlaceTwoPoint(h, 0, 100, 100, 200, 150);  // selected
    refhost::ImageSetup bare;
    bare.objectList = false;
    ASSERT_EQ(h.AddImage(bare), 1);
    h.SetPanels({0, 1});
    ASSERT_EQ(h.ClickTool(tc::Dist2SpeedButton), UiResult::Done);
    h.TakeLog();
    c.act(h);
    h.Pump();
    EXPECT_EQ(h.Image(1)->Objects, nullptr);
    EXPECT_EQ(h.Objects(1)->Count, 0);
    EXPECT_EQ(h.Image(1)->CombiCount, 0);
    EXPECT_TRUE(h.ControlsEnabled());
    // The analysis goes on: the image with a list still takes a
    // measurement.
    if (!h.ReadTool().dist2Down) {
      ASSERT_EQ(h.ClickTool(tc::Dist2SpeedButton), UiResult::Done);
    }
    const int32_t before = h.Objects(0)->Count;
    refhost::PlaceTwoPoint(h, 0, 20, 20, 60, 40);
    EXPECT_EQ(h.Objects(0)->Count, before + 1);
    h.Close(0);
    h.Pump();
  }
}

// A host that names more panels than its table of 25 holds: nothing past
// the table is read, although what lies there looks like more panels
// showing the image. Presses on panels past it are dropped; redraws
// name the 25 panels of the table and no more.
TEST_F(EventTest, PanelCountAboveTheTableReadsNothingPastIt) {
  const int image = host.AddImage({});
  host.SetPanels(std::vector<int>(zarvek::kMaxPanels, image));
  host.SetRawPanelCount(40);
  OpenStarted();
  host.MouseDown(30, 100, 100);
  host.MouseUp(30, 100, 100);
  EXPECT_SEQUENCE(host.TakeLog(), {});
  EXPECT_EQ(host.Objects(image)->Count, 0);

  host.MouseDown(0, 100, 100);
  std::vector<msgseq::Expected> want = {
      {kMsgHostControls, 1, ControlStates(0)}};
  for (int p = 0; p < zarvek::kMaxPanels; ++p)
    want.push_back({kMsgRedrawPanel, 0, PanelBlock(p)});
  EXPECT_SEQUENCE(host.TakeLog(), want);
  host.MouseMove(0, 140, 100);
  host.TakeLog();
  host.MouseUp(0, 140, 100);
  std::vector<int32_t> every;
  for (int p = 0; p < zarvek::kMaxPanels; ++p) every.push_back(p);
  EXPECT_SEQUENCE(host.TakeLog(), PlacementDone(every));
  host.SetPanels({image});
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

// Panel and image numbers the host's tables do not hold are not
// followed: a panel past PanelCount (its entry still naming a slot), a
// negative panel, and a slot naming an image the list does not have.
TEST_F(EventTest, EventsNamingNoShownImageAreIgnored) {
  struct Case {
    const char* name;
    int panel;
    int slotImage;  // what slot 0 names
  } cases[] = {{"panel past the count", 1, 0},
               {"negative panel", -1, 0},
               {"image past the list", 0, 5}};
  int image = host.AddImage({});
  host.SetPanels({0});
  OpenStarted();
  std::string before = host.ReadoutText();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.View()->Panels[1].Slot = 0;  // stale entry past the count
    host.Map()->SlotImages[0] = c.slotImage;
    EXPECT_EQ(host.MouseDown(c.panel, 100, 100), 1);
    EXPECT_EQ(host.MouseMove(c.panel, 140, 90), 1);
    EXPECT_EQ(host.MouseUp(c.panel, 140, 90), 1);
    host.Pump();
    EXPECT_SEQUENCE(host.TakeLog(), {});
    EXPECT_EQ(host.Objects(image)->Count, 0);
    EXPECT_EQ(host.ReadoutText(), before);
  }
}

// The readout is written over an image no tool works on as well.
TEST_F(EventTest, ReadoutOverAnImageNoToolTakes) {
  refhost::ImageSetup setup;
  setup.fileName = "scan.BMP";
  int image = AddShownImage(setup);
  OpenStarted();  // the two-point tool is active
  host.MouseDown(0, 250, 100);
  host.MouseMove(0, 250, 100);
  EXPECT_EQ(host.ReadoutText(), "-006 , +156");
  EXPECT_SEQUENCE(host.TakeLog(), {});
  EXPECT_EQ(host.Objects(image)->Count, 0);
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
      {"far outside: no overflow", 512, 512, -1, -1, 1000, INT32_MIN, INT32_MAX,
       "-2147483904 , -2147483391"},
      {"odd width: 255 is the centre", 511, 511, -1, -1, 1000, 255, 255,
       "+000 , +000"},
      {"view magnified twice", 512, 512, 1024, 1024, 2000, 536, 518,
       "+012 , -003"},
  };
  for (const ReadoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    refhost::ImageSetup setup;
    setup.width = c.width;
    setup.height = c.height;
    setup.viewWidth = c.viewW;
    setup.viewHeight = c.viewH;
    setup.viewMagnification = c.viewMagnification;
    int image = host.AddImage(setup);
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
  auto* lookalike =
      host.AddForeignObject(image, kKindDistance, "TDist4Info", true);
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

// While the paste window is open, presses go to it and nothing else
// reacts: moves only write the readout, releases and Delete do nothing.
// A quiet close then destroys it with the tool window, and the paste
// window's own cursor message is all the host hears.
TEST_F(EventTest, PasteWindowTakesThePressesWhileOpen) {
  for (int i = 0; i < 2; ++i) host.AddImage({});
  host.SetSlotImages({0, 1});
  host.SetPanels({0, 1});
  OpenStarted();
  PlaceTwoPoint(0, 100, 100, 200, 150);  // selected, shown, tool off
  host.Pump();
  host.TakeLog();
  HWND paste = refhost::FindControl(host.ToolWnd(), 1121);
  ASSERT_NE(paste, nullptr);
  SendMessageW(paste, BM_CLICK, 0, 0);
  HWND pasteWindow = FindWindowW(nullptr, L"\x8CBC\x308A\x4ED8\x3051");
  ASSERT_NE(pasteWindow, nullptr);
  EXPECT_SEQUENCE(host.TakeLog(), {{kMsgSetCursor, static_cast<WPARAM>(-2)},
                                   {kMsgSetCursor, 0}});

  host.MouseMove(1, 268, 259);  // over nothing; no hover cursor either
  EXPECT_EQ(host.ReadoutText(), "+012 , -003");
  EXPECT_SEQUENCE(host.TakeLog(), {});

  host.MouseDown(1, 50, 50);
  EXPECT_SEQUENCE(host.TakeLog(), {{kMsgRedrawPanel, 0, PanelBlock(1)}});
  ASSERT_EQ(host.Objects(1)->Count, 1);
  auto* copy = static_cast<TAnaCombiBase*>(host.Objects(1)->At(0));
  EXPECT_EQ(refhost::ClassNameOf(copy), "TDist2Info");
  EXPECT_EQ(I32s(copy, refhost::off::D2X1, 4),
            (std::vector<int32_t>{100, 100, 200, 150}));

  host.MouseUp(1, 50, 50);
  EXPECT_EQ(host.KeyDown(kVkDelete), 1);
  host.Pump();
  EXPECT_SEQUENCE(host.TakeLog(), {});
  EXPECT_EQ(host.Objects(0)->Count, 1);
  EXPECT_EQ(host.Objects(1)->Count, 1);

  HWND tool = host.ToolWnd();
  EXPECT_EQ(host.Close(1), 1);
  host.Pump();
  EXPECT_SEQUENCE(host.TakeLog(), {{kMsgSetCursor, 0}});
  EXPECT_FALSE(IsWindow(pasteWindow));
  EXPECT_FALSE(IsWindow(tool));
}

// Stands in for whatever the heap would give a freed measurement's memory
// to next: the plug-in's frees are held back while it is armed (its
// import of HeapFree is redirected), and a held block is filled as an
// object whose table's entries, negative ones included, only count calls,
// so a call through a stale pointer shows instead of passing by luck on
// memory nobody has reused yet.
int g_staleCalls = 0;
int32_t ZARVEK_REGISTER StaleSlot(void*, int32_t, int32_t) {
  ++g_staleCalls;
  return 0;
}
void* g_staleTable[64];
std::vector<std::pair<HANDLE, void*>> g_heldBlocks;
BOOL WINAPI HoldBlock(HANDLE heap, DWORD, void* p) {
  if (p) g_heldBlocks.emplace_back(heap, p);
  return TRUE;
}

class FreedMemoryReuse {
 public:
  explicit FreedMemoryReuse(HMODULE module) {
    for (const refhost::ImportSlot& s :
         refhost::ImportSlots(module, "kernel32.dll"))
      if (s.name == "HeapFree") slot_ = s.slot;
    for (void*& slot : g_staleTable) slot = reinterpret_cast<void*>(&StaleSlot);
  }
  ~FreedMemoryReuse() {
    Arm(false);
    for (auto& held : g_heldBlocks) HeapFree(held.first, 0, held.second);
    g_heldBlocks.clear();
  }
  bool Found() const { return slot_ != nullptr; }
  // While armed, the plug-in's frees are held.
  void Arm(bool on) {
    if (!slot_) return;
    if (on) {
      saved_ = refhost::SetImportSlot(slot_,
                                      reinterpret_cast<uintptr_t>(&HoldBlock));
    } else if (saved_) {
      refhost::SetImportSlot(slot_, saved_);
      saved_ = 0;
    }
  }
  // Whether block was freed while armed; if so it now holds the counting
  // table and garbage.
  bool TakeOver(void* block, size_t size) {
    for (auto& held : g_heldBlocks) {
      void* p = held.second;
      if (p != block) continue;
      std::memset(p, 0xCC, size);
      void* table = &g_staleTable[32];
      std::memcpy(p, &table, sizeof table);
      return true;
    }
    return false;
  }

 private:
  uintptr_t* slot_ = nullptr;
  uintptr_t saved_ = 0;
};

// The host deletes the measurement the tool window shows while that
// window is active; the window has not been refreshed since, so its paste
// button is still there. Clicking it must not open the paste window on
// the freed object (its thumbnail would be drawn through it).
TEST_F(EventTest, PasteButtonAfterTheHostDeletedTheShownMeasurement) {
  const struct {
    const char* name;
    int tool;
    int pasteButton;
  } cases[] = {
      {"three-point", refhost::toolctl::Dist3SpeedButton,
       refhost::toolctl::P3PasteButton},
      {"two-point", refhost::toolctl::Dist2SpeedButton,
       refhost::toolctl::P2PasteButton},
  };
  AddShownImage();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenStarted();
    if (c.tool == refhost::toolctl::Dist3SpeedButton) {
      PlaceThreePoint(0, 100, 100, 200, 150, 120, 220);
    } else {
      PlaceTwoPoint(0, 100, 100, 200, 150);
    }
    ASSERT_EQ(host.FocusTool(refhost::toolctl::BkStsCheckBox),
              refhost::UiResult::Done);
    host.Pump();
    ASSERT_TRUE(host.ReadTool().pasteEnabled);
    ASSERT_EQ(GetActiveWindow(), host.ToolWnd());

    void* shown = host.Objects(0)->At(0);
    const size_t size = static_cast<size_t>(
        zarvek::vcl::InstanceSizeOf(zarvek::vcl::ClassOf(shown)));
    FreedMemoryReuse reuse(host.Module());
    ASSERT_TRUE(reuse.Found()) << "the plug-in imports no HeapFree";
    reuse.Arm(true);
    host.Objects(0)->Delete(0);
    reuse.Arm(false);
    ASSERT_TRUE(reuse.TakeOver(shown, size)) << "the measurement was not freed";
    g_staleCalls = 0;

    host.ClickTool(c.pasteButton);
    host.Pump();
    EXPECT_EQ(g_staleCalls, 0);
    EXPECT_EQ(host.PasteWnd(), nullptr);
    EXPECT_EQ(host.ReadTool().page, refhost::toolctl::NoSetTabSheet);

    host.Close(1);
    host.Pump();
    host.TakeLog();
  }
}

// Text typed into a coordinate edit and not applied yet stays unapplied
// when a refresh of the tool window switches the page and the edit loses
// the focus on the way: a press in the host selects a measurement of the
// other kind, and its page is shown with its own values.
TEST_F(EventTest, PageSwitchOfARefreshAppliesNoPendingText) {
  const int image = AddShownImage();
  OpenStarted();
  PlaceTwoPoint(0, 100, 100, 200, 100);
  PlaceThreePoint(0, 300, 300, 400, 300, 300, 400);  // the tool goes off
  void* two = host.Objects(image)->At(0);
  host.MouseDown(0, 150, 100);  // the two-point's leg: it alone is selected
  host.MouseUp(0, 150, 100);
  ASSERT_EQ(host.ReadTool().page, refhost::toolctl::Dist2TabSheet);
  ASSERT_EQ(host.TypeTool(refhost::toolctl::Dist2SXEdit, L"0",
                          refhost::TypeEnd::None),
            refhost::UiResult::Done);
  ASSERT_EQ(host.ReadTool().focus, refhost::toolctl::Dist2SXEdit);
  host.TakeLog();

  host.MouseDown(0, 350, 300);  // the three-point's first leg
  host.MouseUp(0, 350, 300);
  const refhost::ToolView v = host.ReadTool();
  EXPECT_EQ(v.page, refhost::toolctl::Dist3TabSheet);
  EXPECT_NE(v.focus, refhost::toolctl::Dist2SXEdit);
  EXPECT_EQ(v.edits, (std::vector<std::wstring>{L"44", L"-44", L"144", L"-44",
                                                L"44", L"-144"}));
  EXPECT_EQ(I32(two, refhost::off::D2X1), 100);
  // Only the change of selection was redrawn: no point moved.
  EXPECT_SEQUENCE(host.TakeLog(), {{kMsgRedrawPanels, 0, PanelsBlock({0})}});
}

constexpr uint8_t kRight = 1, kMiddle = 2;

// With a tool active the right button neither starts nor completes a
// measurement; the middle one places exactly as the left one does.
TEST_F(EventTest, RightButtonIsIgnoredAndTheMiddleOnePlacesWithATool) {
  int image = AddShownImage();
  OpenStarted();  // the two-point tool is active
  EXPECT_EQ(host.MouseDown(0, 100, 100, kRight), 1);
  EXPECT_SEQUENCE(host.TakeLog(), {});
  EXPECT_EQ(host.Objects(image)->Count, 0);

  EXPECT_EQ(host.MouseDown(0, 100, 100, kMiddle), 1);
  EXPECT_SEQUENCE(host.TakeLog(), {{kMsgHostControls, 1, ControlStates(0)},
                                   {kMsgRedrawPanel, 0, PanelBlock(0)}});
  ASSERT_EQ(host.Objects(image)->Count, 1);
  auto* m = static_cast<uint8_t*>(host.Objects(image)->At(0));
  host.MouseMove(0, 200, 150);
  host.TakeLog();
  // A right press or release on the way changes nothing.
  EXPECT_EQ(host.MouseDown(0, 300, 300, kRight), 1);
  EXPECT_EQ(host.MouseUp(0, 300, 300, kRight), 1);
  EXPECT_SEQUENCE(host.TakeLog(), {});
  EXPECT_EQ(host.Objects(image)->Count, 1);
  EXPECT_EQ(I32(m, refhost::off::PlaceState), 1);
  EXPECT_FALSE(host.ControlsEnabled());

  EXPECT_EQ(host.MouseUp(0, 200, 150, kMiddle), 1);
  EXPECT_SEQUENCE(host.TakeLog(), PlacementDone({0}));
  EXPECT_EQ(I32(m, refhost::off::PlaceState), 0);
  EXPECT_EQ(I32s(m, refhost::off::D2X1, 4),
            (std::vector<int32_t>{100, 100, 200, 150}));
  EXPECT_TRUE(host.ControlsEnabled());
}

// Without a tool the right button neither selects, nor clears the
// selection, nor ends a drag; the middle one selects and drags.
TEST_F(EventTest, RightButtonIsIgnoredAndTheMiddleOneDragsWithoutATool) {
  int image = AddShownImage();
  OpenStarted();
  PlaceTwoPoint(0, 100, 100, 300, 100);  // selected; the tool goes off
  auto* m = static_cast<TAnaBase*>(host.Objects(image)->At(0));
  host.TakeLog();
  // A press on nothing would clear the selection; on the leg, arm a drag.
  host.MouseDown(0, 400, 400, kRight);
  host.MouseUp(0, 400, 400, kRight);
  host.MouseDown(0, 200, 100, kRight);
  host.MouseMove(0, 200, 100);
  EXPECT_SEQUENCE(host.TakeLog(), {{kMsgSetCursor, WPARAM(-22)}});
  EXPECT_EQ(m->Selected, 1);

  host.MouseDown(0, 400, 400, kMiddle);
  EXPECT_SEQUENCE(host.TakeLog(), {{kMsgRedrawPanels, 0, PanelsBlock({0})}});
  EXPECT_EQ(m->Selected, 0);
  host.MouseDown(0, 200, 100, kMiddle);
  EXPECT_EQ(m->Selected, 1);
  host.MouseMove(0, 210, 120);
  host.TakeLog();
  // The right release leaves the drag going; the middle one ends it.
  host.MouseUp(0, 210, 120, kRight);
  EXPECT_SEQUENCE(host.TakeLog(), {});
  host.MouseMove(0, 220, 130);
  host.MouseUp(0, 220, 130, kMiddle);
  EXPECT_SEQUENCE(host.TakeLog(), {{kMsgRedrawPanel, 0, PanelBlock(0)},
                                   {kMsgRedrawPanels, 0, PanelsBlock({0})},
                                   {kMsgSetCursor, 0}});
  EXPECT_EQ(I32s(m, refhost::off::D2X1, 4),
            (std::vector<int32_t>{120, 130, 320, 130}));
}

}  // namespace
}  // namespace e2e
