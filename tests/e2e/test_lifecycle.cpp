// Opening, starting and ending an analysis as the host sees it: the
// messages on its window, the tool window it is handed, and what the
// entry points do once the analysis has ended.
#include <cstring>
#include <string>

#include "e2e_host.h"
#include "object_bytes.h"

namespace e2e {
namespace {

const wchar_t kToolCaption[] = L"\x8DDD\x96E2\x30FB\x89D2\x5EA6\x8A08\x6E2C";

using LifecycleTest = HostTest;

TEST_F(LifecycleTest, OpenHandsOverAHiddenToolWindowAndTheToolCursor) {
  AddShownImage();
  host.View()->ToolLeft = 100;
  host.View()->ToolTop = 60;
  ASSERT_EQ(host.Open(8, 77), 1);
  EXPECT_SEQUENCE(host.TakeLog(), {{kMsgSetCursor, 38}});
  EXPECT_EQ(host.LastCursor(), 38);

  HWND tool = host.ToolWnd();
  ASSERT_TRUE(IsWindow(tool));
  EXPECT_FALSE(IsWindowVisible(tool)) << "hidden until StartAnalysis";
  EXPECT_EQ(GetWindow(tool, GW_OWNER), host.AppWindow());
  EXPECT_TRUE(GetWindowLongW(tool, GWL_EXSTYLE) & WS_EX_TOPMOST);
  wchar_t caption[64] = {};
  GetWindowTextW(tool, caption, 64);
  EXPECT_EQ(std::wstring(caption), kToolCaption);
  RECT client = {};
  GetClientRect(tool, &client);
  EXPECT_EQ(client.right - client.left, 248);
  EXPECT_EQ(client.bottom - client.top, 354);
  RECT frame = {};
  GetWindowRect(tool, &frame);
  EXPECT_EQ(frame.left, 100);
  EXPECT_EQ(frame.top, 60);

  ASSERT_EQ(host.Start(), 1);
  EXPECT_TRUE(IsWindowVisible(tool));
  host.Pump();
  EXPECT_SEQUENCE(host.TakeLog(), {});
  EXPECT_TRUE(host.ControlsEnabled());
}

// StartAnalysis shows the tool window; showing it activates it, and the
// activation leaves the focus on the window itself (no control holds
// it, so the Delete key reaches the window) and refreshes it: a
// measurement the user selected before the analysis opened is shown.
TEST_F(LifecycleTest, StartActivatesTheToolWindowWithTheFocusOnItself) {
  int image = AddShownImage();
  host.Open();
  PlaceTwoPoint(0, 100, 100, 200, 150);
  host.Close(1);  // quietly: the measurement stays selected
  ASSERT_EQ(host.Objects(image)->Count, 1);
  ASSERT_EQ(host.Open(), 1);
  ASSERT_FALSE(IsWindowVisible(host.ToolWnd()));
  ASSERT_EQ(host.Start(), 1);
  const refhost::ToolView v = host.ReadTool();
  EXPECT_TRUE(v.shown);
  EXPECT_EQ(GetActiveWindow(), host.ToolWnd());
  EXPECT_EQ(v.focus, 0) << refhost::ControlName(v.focus);
  EXPECT_EQ(v.page, refhost::toolctl::Dist2TabSheet);
  EXPECT_EQ(v.edits,
            (std::vector<std::wstring>{L"-156", L"156", L"-56", L"106"}));
  // The Delete key pressed in the window removes the selected one.
  SendMessageW(GetFocus(), WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(host.Objects(image)->Count, 0);
}

// While the host's application window (the tool window's owner) is
// minimised, the system hides the tool window with it; a refresh then
// leaves it hidden, and the restore shows it again. A tool window the
// host hid itself comes back with the next refresh.
TEST_F(LifecycleTest,
       RefreshLeavesTheToolWindowToTheSystemWhileTheOwnerIsMinimised) {
  struct Case {
    const char* name;
    bool minimise;  // otherwise the host hides the tool window itself
  };
  AddShownImage();
  for (const Case& c :
       {Case{"owner minimised", true}, Case{"hidden by the host", false}}) {
    SCOPED_TRACE(c.name);
    OpenStarted();
    HWND tool = host.ToolWnd();
    HWND app = host.AppWindow();
    ASSERT_TRUE(IsWindowVisible(tool));
    if (c.minimise) {
      ShowWindow(app, SW_SHOWMINNOACTIVE);
      ASSERT_TRUE(IsIconic(app));
      // What minimising does to the owned windows, should the system
      // not have done it already.
      ShowOwnedPopups(app, FALSE);
    } else {
      ShowWindow(tool, SW_HIDE);
    }
    ASSERT_FALSE(IsWindowVisible(tool));
    host.KeyDown(kVkDelete);  // the Delete key refreshes the window
    EXPECT_EQ(IsWindowVisible(tool) != FALSE, !c.minimise);
    if (c.minimise) {
      ShowWindow(app, SW_RESTORE);
      ShowOwnedPopups(app, TRUE);
      EXPECT_TRUE(IsWindowVisible(tool));
      ShowWindow(app, SW_HIDE);
    }
    host.Close(0);
    host.Pump();
  }
}

// A start that comes while the owner is minimised: the system never
// showed the window, so it does not bring it back with the owner; the
// window shows itself, activated, as soon as the owner is restored,
// with no mouse or key event needed.
TEST_F(LifecycleTest, StartWhileTheOwnerIsMinimisedShowsTheWindowAtTheRestore) {
  AddShownImage();
  ASSERT_EQ(host.Open(), 1);
  HWND tool = host.ToolWnd();
  HWND app = host.AppWindow();
  ShowWindow(app, SW_SHOWMINNOACTIVE);
  ASSERT_TRUE(IsIconic(app));
  ASSERT_EQ(host.Start(), 1);
  host.Pump();
  EXPECT_FALSE(IsWindowVisible(tool)) << "hidden with its minimised owner";

  ShowWindow(app, SW_RESTORE);
  ShowOwnedPopups(app, TRUE);  // what restoring does to the owned windows
  const ULONGLONG restored = GetTickCount64();
  while (!IsWindowVisible(tool) && GetTickCount64() - restored < 500) {
    host.Pump();
    Sleep(5);
  }
  host.Pump();
  EXPECT_TRUE(IsWindowVisible(tool));
  EXPECT_EQ(GetActiveWindow(), tool);
  ShowWindow(app, SW_HIDE);
  host.Close(0);
  host.Pump();
}

// A message to the window's procedure, and a repaint of it and of its
// children.
BOOL CALLBACK Touch(HWND w, LPARAM) {
  SendMessageW(w, WM_NULL, 0, 0);
  RedrawWindow(
      w, nullptr, nullptr,
      RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
  return TRUE;
}

// Unloading the plug-in with an analysis open leaves its code in place:
// its windows (the tool window with its tooltips) and its measurements
// in the host's lists go on working, and loading it again gives the
// same module, with the analysis still open.
TEST_F(LifecycleTest, UnloadingWithAnAnalysisOpenKeepsTheCodeInPlace) {
  int image = AddShownImage();
  OpenStarted();
  PlaceTwoPoint(0, 100, 100, 200, 150);
  const HMODULE module = host.Module();
  HWND tool = host.ToolWnd();
  host.Unload();
  EXPECT_EQ(GetModuleHandleW(L"Zarvek.dll"), module);
  ASSERT_TRUE(IsWindow(tool));
  // Every window of this thread, the plug-in's included, gets a message
  // to its procedure and a repaint; the host draws its panel.
  EnumThreadWindows(GetCurrentThreadId(), &Touch, 0);
  host.Repaint(0);
  host.Pump();
  EXPECT_EQ(host.Objects(image)->Count, 1);

  ASSERT_TRUE(host.Load());
  EXPECT_EQ(host.Module(), module);
  host.TakeLog();
  EXPECT_EQ(host.Close(0), 1);
  host.Pump();
  EXPECT_TRUE(host.AnalysisEnded());
  EXPECT_FALSE(IsWindow(tool));
}

struct CloseCase {
  const char* name;
  uint8_t mode;
  std::vector<msgseq::Expected> expected;
};

// A normal close switches the tool off and tells the host the analysis
// has ended; a quiet close sends nothing at all. Either way the tool window
// is gone once its queued messages have been handled.
TEST_F(LifecycleTest, CloseInBothModes) {
  const CloseCase cases[] = {
      {"normal", 0, {{kMsgSetCursor, 0}, {kMsgAnalysisEnded, 0}}},
      {"quiet", 1, {}},
      {"quiet, any nonzero byte", 0x80, {}},
  };
  AddShownImage();
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.name);
    OpenStarted();
    HWND tool = host.ToolWnd();
    ASSERT_EQ(host.Close(c.mode), 1);
    host.Pump();
    EXPECT_SEQUENCE(host.TakeLog(), c.expected);
    EXPECT_FALSE(IsWindow(tool));
    EXPECT_EQ(host.AnalysisEnded(), c.mode == 0);
    // A second close finds no analysis.
    EXPECT_EQ(host.Close(0), 1);
    host.Pump();
    EXPECT_SEQUENCE(host.TakeLog(), {});
  }
}

// A quiet close while a measurement is being drawn leaves it in its
// image unfinished and the host's controls as they are.
TEST_F(LifecycleTest, QuietCloseWhilePlacingLeavesEverythingAsItIs) {
  int image = AddShownImage();
  OpenStarted();
  host.MouseDown(0, 100, 100);
  host.MouseMove(0, 160, 120);
  ASSERT_FALSE(host.ControlsEnabled());
  host.TakeLog();
  ASSERT_EQ(host.Close(1), 1);
  host.Pump();
  EXPECT_SEQUENCE(host.TakeLog(), {});
  EXPECT_FALSE(host.ControlsEnabled());
  ASSERT_EQ(host.Objects(image)->Count, 1);
  void* m = host.Objects(image)->At(0);
  EXPECT_EQ(I32(m, refhost::off::PlaceState), 1);
}

// The tool window's hide handler runs on every close, whether or not
// Windows shows the window at that moment: before StartAnalysis, and with
// the host's application window minimised (its owned windows are hidden
// then). A placement under way is discarded and the tool switched off.
TEST_F(LifecycleTest, CloseWithTheToolWindowNotShown) {
  int image = AddShownImage();
  {
    SCOPED_TRACE("before StartAnalysis");
    ASSERT_EQ(host.Open(), 1);
    host.TakeLog();
    ASSERT_FALSE(IsWindowVisible(host.ToolWnd()));
    ASSERT_EQ(host.Close(0), 1);
    host.Pump();
    EXPECT_SEQUENCE(host.TakeLog(),
                    {{kMsgSetCursor, 0}, {kMsgAnalysisEnded, 0}});
    EXPECT_EQ(host.LastCursor(), 0);
  }
  {
    SCOPED_TRACE("placing, owner minimised");
    OpenStarted();
    host.MouseDown(0, 100, 100);
    host.MouseMove(0, 160, 120);
    ASSERT_EQ(host.Objects(image)->Count, 1);
    ShowOwnedPopups(host.AppWindow(), FALSE);
    ASSERT_FALSE(IsWindowVisible(host.ToolWnd()));
    host.TakeLog();
    ASSERT_EQ(host.Close(0), 1);
    host.Pump();
    EXPECT_SEQUENCE(host.TakeLog(), {{kMsgSetCursor, 0},
                                     {kMsgRedrawPanel, 0, PanelBlock(0)},
                                     {kMsgHostControls, 0, ControlStates(1)},
                                     {kMsgAnalysisEnded, 0}});
    EXPECT_EQ(host.Objects(image)->Count, 0);
    EXPECT_TRUE(host.ControlsEnabled());
    EXPECT_EQ(host.LastCursor(), 0);
    ShowOwnedPopups(host.AppWindow(), TRUE);
  }
}

TEST_F(LifecycleTest, UserClosingTheToolWindowEndsTheAnalysis) {
  AddShownImage();
  OpenStarted();
  HWND tool = host.ToolWnd();
  SendMessageW(tool, WM_CLOSE, 0, 0);
  // The end message is posted: the host learns of it from its queue.
  EXPECT_FALSE(host.AnalysisEnded());
  host.Pump();
  EXPECT_SEQUENCE(host.TakeLog(), {{kMsgSetCursor, 0}, {kMsgAnalysisEnded, 0}});
  EXPECT_TRUE(host.AnalysisEnded());
  EXPECT_FALSE(IsWindow(tool));

  // No analysis is open any more: every call answers true and does
  // nothing, and nothing reaches the host.
  EXPECT_EQ(host.Close(0), 1);
  EXPECT_EQ(host.Start(), 1);
  EXPECT_EQ(host.MouseDown(0, 100, 100), 1);
  EXPECT_EQ(host.MouseMove(0, 150, 120), 1);
  EXPECT_EQ(host.MouseUp(0, 150, 120), 1);
  EXPECT_EQ(host.KeyDown(kVkDelete), 1);
  host.Pump();
  EXPECT_SEQUENCE(host.TakeLog(), {});
  EXPECT_EQ(host.Objects(0)->Count, 0);
}

// A second analysis can follow the first, with a new tool window.
// A host that closes and opens again at once, before its message loop
// has run: the released window's queued messages and the first
// analysis's end come after the new analysis is open and leave it as it
// is; placing works before and after they are handled.
TEST_F(LifecycleTest, ReopenBeforeTheQueuedMessagesAreHandled) {
  for (uint8_t mode : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(mode));
    const int image = AddShownImage();
    OpenStarted();
    PlaceTwoPoint(0, 100, 100, 200, 150);
    host.Close(mode);
    ASSERT_EQ(host.Open(), 1);
    ASSERT_EQ(host.Start(), 1);
    const int32_t before = host.Objects(image)->Count;
    PlaceTwoPoint(0, 50, 300, 150, 300);
    EXPECT_EQ(host.Objects(image)->Count, before + 1);
    // The first analysis's end arrives now: it is not the end of this one.
    host.Pump();
    EXPECT_TRUE(host.AnalysisOpen());
    EXPECT_FALSE(host.AnalysisEnded());
    EXPECT_TRUE(IsWindowVisible(host.ToolWnd()));
    ClickToolControl(refhost::toolctl::Dist2SpeedButton);
    PlaceTwoPoint(0, 50, 400, 150, 400);
    EXPECT_EQ(host.Objects(image)->Count, before + 2);
    // Selecting and dragging the measurement placed last.
    host.MouseDown(0, 100, 400);
    host.MouseMove(0, 110, 410);
    host.MouseUp(0, 110, 410);
    host.Close(0);
    host.Pump();
  }
}

TEST_F(LifecycleTest, ReopenAfterClose) {
  AddShownImage();
  OpenStarted();
  HWND first = host.ToolWnd();
  host.Close(0);
  host.Pump();
  host.TakeLog();
  ASSERT_EQ(host.Open(), 1);
  EXPECT_SEQUENCE(host.TakeLog(), {{kMsgSetCursor, 38}});
  EXPECT_FALSE(IsWindow(first));
  EXPECT_TRUE(IsWindow(host.ToolWnd()));
  EXPECT_FALSE(host.AnalysisEnded());
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// The tool buttons report their down state to whoever asks the window.
TEST_F(LifecycleTest, ToolButtonsAnswerTheirDownState) {
  AddShownImage();
  ASSERT_EQ(host.Open(), 1);
  host.Start();
  auto state = [&](int id) {
    return SendMessageW(host.ToolControl(id), BM_GETCHECK, 0, 0);
  };
  EXPECT_EQ(state(refhost::toolctl::Dist2SpeedButton), BST_CHECKED);
  EXPECT_EQ(state(refhost::toolctl::Dist3SpeedButton), BST_UNCHECKED);
  ClickToolControl(refhost::toolctl::Dist3SpeedButton);
  EXPECT_EQ(state(refhost::toolctl::Dist2SpeedButton), BST_UNCHECKED);
  EXPECT_EQ(state(refhost::toolctl::Dist3SpeedButton), BST_CHECKED);
}

}  // namespace
}  // namespace e2e
