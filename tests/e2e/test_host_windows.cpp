// The host's pictures of the plug-in's windows: what it captures must be
// the window's own pixels at their places, or every PNG of a session is
// meaningless (printing a window gives a blank picture on some systems).
#include "e2e_host.h"

namespace e2e {
namespace {

using refhost::Pixels;

uint32_t PixelOf(COLORREF c) {
  return (static_cast<uint32_t>(GetRValue(c)) << 16) |
         (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

// A point of a control's client area in its top-level window's capture.
POINT InCapture(HWND window, HWND control, int x, int y) {
  RECT wr;
  GetWindowRect(window, &wr);
  POINT p = {x, y};
  ClientToScreen(control, &p);
  return {p.x - wr.left, p.y - wr.top};
}

class HostWindowsTest : public HostTest {};

TEST_F(HostWindowsTest, CapturesShowTheControlsWhereTheyAre) {
  AddShownImage();  // 512 wide: thumbnails at scale 0.1875
  ASSERT_EQ(host.Open(), 1);
  Pixels hidden;
  EXPECT_FALSE(refhost::CaptureWindow(host.ToolWnd(), &hidden));
  ASSERT_EQ(host.Start(), 1);
  PlaceTwoPoint(0, 100, 100, 220, 260);  // thumbnail (18, 18) to (41, 48)
  host.Pump();

  const uint32_t green = PixelOf(host.View()->PreviewColor);
  struct Case {
    const char* what;
    HWND window;
    HWND control;
    POINT at;
    uint32_t pixel;
  };
  auto check = [&](const Case& c) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.control, nullptr);
    Pixels p;
    ASSERT_TRUE(refhost::CaptureWindow(c.window, &p));
    const POINT q = InCapture(c.window, c.control, c.at.x, c.at.y);
    EXPECT_EQ(p.At(q.x, q.y), c.pixel) << "at " << q.x << ", " << q.y;
  };
  HWND tool = host.ToolWnd();
  const Case toolCases[] = {
      {"readout background",
       tool,
       host.ToolControl(refhost::toolctl::PosPanel),
       {1, 1},
       PixelOf(GetSysColor(COLOR_HIGHLIGHT))},
      {"thumbnail, point 1",
       tool,
       host.ToolControl(refhost::toolctl::P2PreviewImage),
       {18, 18},
       green},
      {"thumbnail, point 2",
       tool,
       host.ToolControl(refhost::toolctl::P2PreviewImage),
       {41, 48},
       green},
      {"thumbnail background",
       tool,
       host.ToolControl(refhost::toolctl::P2PreviewImage),
       {60, 20},
       0},
  };
  for (const Case& c : toolCases) check(c);

  ASSERT_EQ(host.ClickTool(refhost::toolctl::P2PasteButton),
            refhost::UiResult::Done);
  HWND paste = host.PasteWnd();
  ASSERT_NE(paste, nullptr);
  const Case pasteCases[] = {
      {"paste thumbnail, point 1",
       paste,
       host.PasteControl(refhost::pastectl::PasteFigImage),
       {18, 18},
       green},
      {"paste thumbnail background",
       paste,
       host.PasteControl(refhost::pastectl::PasteFigImage),
       {60, 20},
       0},
      // Inside the method group box, clear of its controls: the face
      // colour, not whatever lay below.
      {"method box inside",
       paste,
       host.PasteControl(refhost::pastectl::PasteMethodGroupBox),
       {10, 80},
       PixelOf(GetSysColor(COLOR_BTNFACE))},
  };
  for (const Case& c : pasteCases) check(c);
}

}  // namespace
}  // namespace e2e
