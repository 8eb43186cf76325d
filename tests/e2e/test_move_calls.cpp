// What one mouse move asks of the window system: every call the plug-in
// makes into user32, comctl32 and imm32 during a run of moves is counted
// through its import table, and the counts per move must be exactly the
// named ones. Under Wine most of those calls cost a round trip to the
// window server, the figure that decides a move's time; a change that
// adds one fails here. Calls into gdi32 stay in the process; they are
// counted for Draw, whose time is its text calls'.
#include <map>
#include <string>

#include "e2e_host.h"
#include "import_slots.h"

namespace e2e {
namespace {

using CallsPerMove = std::map<std::string, int>;

constexpr int kWarmUp = 4;
constexpr int kMoves = 24;

struct MoveCase {
  const char* name;
  // The host's state before the moves: images, measurements, tool.
  void (*setUp)(refhost::Host& host);
  int panel;
  // Position of move i.
  int (*x)(int i);
  int (*y)(int i);
  CallsPerMove expected;
};

// Four images in four panels, three finished two-point measurements in
// each of the last three.
void FourPanels(refhost::Host& host) {
  for (int i = 0; i < 4; ++i) host.AddImage({});
  host.SetSlotImages({0, 1, 2, 3});
  host.SetPanels({0, 1, 2, 3});
  host.Open();
  host.Start();
  for (int panel = 1; panel < 4; ++panel)
    for (int k = 0; k < 3; ++k) {
      // No tool, then the one wanted: a click on the active tool's button
      // lets it up.
      host.ClickTool(refhost::toolctl::NoSetSpeedButton);
      host.ClickTool(refhost::toolctl::Dist2SpeedButton);
      refhost::PlaceTwoPoint(host, panel, 40 + 100 * k, 60, 90 + 100 * k, 400);
    }
  host.Pump();
  for (int image = 1; image < 4; ++image)
    ASSERT_EQ(host.Objects(image)->Count, 3) << "image " << image;
}

const MoveCase kCases[] = {
    {"placing a two-point measurement, 4 panels",
     [](refhost::Host& host) {
       FourPanels(host);
       host.ClickTool(refhost::toolctl::NoSetSpeedButton);
       host.ClickTool(refhost::toolctl::Dist2SpeedButton);
       host.MouseDown(1, 30, 450);
     },
     1,
     [](int i) { return 100 + 7 * i; },
     [](int i) { return 300 + i % 50; },
     // The readout's text; the edits' new texts, each painted at once
     // through the edit's DC and validated; the thumbnail drawn through
     // the control's DC; nothing else on the page changed, so no redraw
     // of it; one redraw request for the one panel showing the image.
     {{"CallWindowProcW", 5},
      {"DefWindowProcW", 2},
      {"FillRect", 1},
      {"GetClassLongW", 7},
      {"GetDC", 3},
      {"GetSysColor", 2},
      {"GetSysColorBrush", 1},
      {"GetWindowLongW", 27},
      {"IsWindowEnabled", 2},
      {"ReleaseDC", 3},
      {"SendMessageW", 3},
      {"SetWindowTextA", 1},
      {"SetWindowTextW", 2},
      {"ValidateRect", 2}}},
    {"moving over empty parts with no tool: the readout alone",
     [](refhost::Host& host) {
       FourPanels(host);
       host.ClickTool(refhost::toolctl::NoSetSpeedButton);
     },
     1,
     [](int i) { return 480 - 3 * i; },
     [](int i) { return 500 - i % 3; },
     // The readout's text and the hover cursor.
     {{"CallWindowProcW", 1},
      {"GetClassLongW", 1},
      {"GetSysColor", 2},
      {"GetSysColorBrush", 1},
      {"GetWindowLongW", 4},
      {"SendMessageW", 1},
      {"SetWindowTextA", 1}}},
    {"dragging a leg of three selected measurements in three images",
     [](refhost::Host& host) {
       FourPanels(host);
       host.ClickTool(refhost::toolctl::NoSetSpeedButton);
       host.MouseDown(1, 65, 230);
       host.MouseUp(1, 65, 230);
       for (int panel = 2; panel < 4; ++panel) {
         host.MouseDown(panel, 65, 230, 0, 1);  // Shift adds
         host.MouseUp(panel, 65, 230, 0, 1);
       }
       host.MouseDown(1, 65, 230);
     },
     1,
     [](int i) { return 60 + i % 20; },
     [](int i) { return 220 + i % 20; },
     // The readout and a redraw request for each of the three images;
     // the tool window's empty page (several selected) stays as it is.
     {{"CallWindowProcW", 1},
      {"GetClassLongW", 1},
      {"GetSysColor", 2},
      {"GetSysColorBrush", 1},
      {"GetWindowLongW", 5},
      {"IsWindowEnabled", 1},
      {"SendMessageW", 3},
      {"SetWindowTextA", 1}}},
};

std::string Describe(const CallsPerMove& calls) {
  std::string s;
  for (const auto& c : calls)
    s += "  " + c.first + " " + std::to_string(c.second) + "\n";
  return s.empty() ? "  (none)\n" : s;
}

TEST(MoveCalls, EachMoveMakesExactlyTheNamedWindowSystemCalls) {
  for (const MoveCase& c : kCases) {
    SCOPED_TRACE(c.name);
    refhost::Host host;
    ASSERT_TRUE(host.Load()) << "Zarvek.dll not found";
    c.setUp(host);
    if (::testing::Test::HasFatalFailure()) return;
    for (int i = 0; i < kWarmUp; ++i) host.MouseMove(c.panel, c.x(i), c.y(i));
    host.Pump();
    host.TakeLog();

    CallsPerMove perMove;
    std::string uneven;
    {
      refhost::ImportCounter counter(
          host.Module(), {"user32.dll", "comctl32.dll", "imm32.dll"});
      ASSERT_GT(counter.Size(), 0u);
      for (int i = kWarmUp; i < kWarmUp + kMoves; ++i)
        host.MouseMove(c.panel, c.x(i), c.y(i));
      for (size_t k = 0; k < counter.Size(); ++k) {
        const uint32_t n = counter.Count(k);
        if (n == 0) continue;
        perMove[counter.Name(k)] = static_cast<int>(n / kMoves);
        if (n % kMoves != 0)
          uneven += "  " + counter.Name(k) + " " + std::to_string(n) + "\n";
      }
    }
    EXPECT_EQ(uneven, "") << "calls not made the same on every move";
    EXPECT_EQ(perMove, c.expected) << "calls per move:\n" << Describe(perMove);
    host.Close(0);
    host.Pump();
  }
}

// One Draw of each kind of finished measurement, selected: its text and
// drawing calls are the named ones. A Draw measures the canvas's text
// once and makes one brush for its labels and its block.
TEST(MoveCalls, EachDrawMakesExactlyTheNamedGdiCalls) {
  refhost::Host host;
  ASSERT_TRUE(host.Load()) << "Zarvek.dll not found";
  host.AddImage({});
  host.SetPanels({0});
  host.Open();
  host.Start();
  refhost::PlaceTwoPoint(host, 0, 100, 100, 300, 220);
  host.ClickTool(refhost::toolctl::Dist3SpeedButton);
  refhost::PlaceThreePoint(host, 0, 200, 300, 400, 300, 260, 450);
  host.Pump();
  ASSERT_EQ(host.Objects(0)->Count, 2);
  const struct {
    const char* name;
    int index;
    CallsPerMove expected;
  } cases[] = {
      {"two-point, not selected",
       0,
       {{"CreateSolidBrush", 1},
        {"DeleteObject", 1},
        {"GetBkMode", 2},
        {"GetCurrentObject", 2},
        {"GetObjectType", 1},
        {"GetObjectW", 2},
        {"GetStockObject", 2},
        {"GetTextExtentExPointA", 1},
        {"LineTo", 1},
        {"MoveToEx", 1},
        {"RestoreDC", 1},
        {"SaveDC", 1},
        {"SelectObject", 2},
        {"SetBkMode", 4},
        {"SetPixel", 1},
        {"TextOutA", 6}}},
      {"three-point, selected",
       1,
       {{"CreateSolidBrush", 1},
        {"DeleteObject", 1},
        {"GetBkMode", 2},
        {"GetCurrentObject", 2},
        {"GetObjectType", 1},
        {"GetObjectW", 2},
        {"GetStockObject", 2},
        {"GetTextExtentExPointA", 1},
        {"LineTo", 2},
        {"MoveToEx", 2},
        {"Polyline", 3},
        {"RestoreDC", 1},
        {"SaveDC", 1},
        {"SelectObject", 2},
        {"SetBkMode", 4},
        {"SetPixel", 2},
        {"TextOutA", 9}}},
  };
  constexpr int kDraws = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* m = static_cast<TAnaBase*>(host.Objects(0)->At(c.index));
    call::Draw(m);  // brought up to date
    CallsPerMove perDraw;
    {
      refhost::ImportCounter counter(host.Module(), {"gdi32.dll"});
      for (int i = 0; i < kDraws; ++i) call::Draw(m);
      for (size_t k = 0; k < counter.Size(); ++k)
        if (counter.Count(k))
          perDraw[counter.Name(k)] =
              static_cast<int>(counter.Count(k) / kDraws);
    }
    EXPECT_EQ(perDraw, c.expected) << "calls per Draw:\n" << Describe(perDraw);
  }
  host.Close(0);
  host.Pump();
}

}  // namespace
}  // namespace e2e
