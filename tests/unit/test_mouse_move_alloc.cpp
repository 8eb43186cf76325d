// Nothing on the mouse-move path allocates. The controller is driven
// directly, with the real tool window shown, and the host window is one
// that repaints what it is asked to, as the host does: every object of
// the image is drawn, so recalculation, text and painting are on the
// path as well.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <cwchar>

#include "family/host_messages.h"
#include "measure/dist_info.h"
#include "measure/controller.h"
#include "measure/geometry.h"
#include "tool_window_session.h"

namespace zarvek {
namespace {

using testing::AllocationCount;
using testing::Analysis;
using testing::Controller;

// The host window during the counted moves. Panel p shows image p in an
// Analysis session; redraw requests have the objects of the panel's
// image drawn. Everything it keeps is a plain counter.
class PaintingHost {
 public:
  explicit PaintingHost(Analysis& s) : s_(s) {
    static const bool registered = [] {
      WNDCLASSW wc = {};
      wc.lpfnWndProc = &Proc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"ZarvekPaintingHost";
      return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
    hwnd_ =
        CreateWindowExW(0, L"ZarvekPaintingHost", L"host", WS_POPUP, 0, 0, 10,
                        10, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  }
  ~PaintingHost() { DestroyWindow(hwnd_); }
  PaintingHost(const PaintingHost&) = delete;
  PaintingHost& operator=(const PaintingHost&) = delete;

  HWND Handle() const { return hwnd_; }
  // Forgets what was counted so far.
  void Reset() {
    redraws = 0;
    std::memset(draws, 0, sizeof draws);
    cursors = 0;
    std::memset(sawCursor, 0, sizeof sawCursor);
  }

  int redraws = 0;
  int draws[kMaxPanels] = {};
  int cursors = 0;
  bool sawCursor[3] = {};  // leg (-22), handle (-6), none (0)

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = BoundObject<PaintingHost>(h, msg, lp);
    if (!self) return DefWindowProcW(h, msg, wp, lp);
    switch (msg) {
      case kMsgRedrawPanel: {
        int32_t panel;
        std::memcpy(&panel, reinterpret_cast<void*>(lp), 4);
        self->Paint(panel);
        return 0;
      }
      case kMsgRedrawPanels: {
        int32_t panels[kMaxPanels];
        std::memcpy(panels, reinterpret_cast<void*>(lp), sizeof panels);
        for (int32_t p : panels)
          if (p >= 0) self->Paint(p);
        return 0;
      }
      case kMsgSetCursor: {
        ++self->cursors;
        const int32_t c = static_cast<int32_t>(wp);
        self->sawCursor[0] |= c == kCursorSizeAll;
        self->sawCursor[1] |= c == kCursorSizeNESW;
        self->sawCursor[2] |= c == kCursorDefault;
        return 0;
      }
      default:
        return DefWindowProcW(h, msg, wp, lp);
    }
  }

  void Paint(int32_t panel) {
    ++redraws;
    vcl::ObjectList* objects = s_.Img(panel).Record()->Objects;
    for (int32_t j = 0; j < objects->Count; ++j) {
      call::Draw(objects->At(j));
      ++draws[panel];
    }
  }

  Analysis& s_;
  HWND hwnd_;
};

constexpr int kWarmUp = 3;  // one round of each case's positions
constexpr int kMoves = 30;

struct MoveCase {
  const char* name;
  // Images, measurements, tool and press, on an open analysis.
  void (*setUp)(Analysis& s);
  // View position of move i over image 0.
  IntPoint (*at)(int i);
  // Shift state of the moves: the left button is held while a leg is
  // drawn or a measurement dragged.
  uint8_t shift;
  // The moves did the work they stand for.
  void (*check)(Analysis& s, const PaintingHost& host, IntPoint last);
};

constexpr uint8_t kLeftHeld = 0x08;

void PressToPlace(int32_t mode) {
  Controller()->SetDrawMode(mode);
  Controller()->MouseDown(0, 0, 0, 100, 100);
}

const MoveCase kCases[] = {
    {"placing a two-point measurement",
     [](Analysis&) { PressToPlace(kModeDist2); },
     [](int i) {
       return IntPoint{120 + 3 * i, 110 + i % 7};
     },
     kLeftHeld,
     [](Analysis&, const PaintingHost& host, IntPoint last) {
       TDist2Info* m = AsDist2(Controller()->CurrentPlacement());
       ASSERT_NE(m, nullptr);
       EXPECT_EQ(m->X2, last.x);
       EXPECT_EQ(m->Y2, last.y);
       EXPECT_GE(host.draws[0], kMoves);
     }},
    {"placing the first leg of a three-point measurement",
     [](Analysis&) { PressToPlace(kModeDist3); },
     [](int i) {
       return IntPoint{200 - 2 * i, 90 + i};
     },
     kLeftHeld,
     [](Analysis&, const PaintingHost& host, IntPoint last) {
       TDist3Info* m = AsDist3(Controller()->CurrentPlacement());
       ASSERT_NE(m, nullptr);
       EXPECT_EQ(m->X2, last.x);
       EXPECT_EQ(m->X3, kAbsent);
       EXPECT_GE(host.draws[0], kMoves);
     }},
    {"placing point 3 of a three-point measurement",
     [](Analysis&) {
       PressToPlace(kModeDist3);
       Controller()->MouseMove(0, kLeftHeld, 180, 100);
       Controller()->MouseUp(0, 0, 0, 180, 100);
     },
     [](int i) {
       return IntPoint{100 + i % 5, 160 + 2 * i};
     },
     0,
     [](Analysis&, const PaintingHost& host, IntPoint last) {
       TDist3Info* m = AsDist3(Controller()->CurrentPlacement());
       ASSERT_NE(m, nullptr);
       EXPECT_EQ(m->PlaceState, kPlaceThirdPoint);
       EXPECT_EQ(m->X3, last.x);
       EXPECT_EQ(m->Y3, last.y);
       EXPECT_GE(host.draws[0], kMoves);
     }},
    {"dragging the leg of two selected measurements in two images",
     [](Analysis& s) {
       Analysis::AddDist2(s.Img(0), 50, 50, 250, 50);
       Analysis::AddDist3(s.Img(1), 100, 100, 200, 100, 100, 200);
       Controller()->SetDrawMode(kModeNone);
       Controller()->MouseDown(0, 0, 0, 150, 50);  // on the leg, both selected
       ASSERT_EQ(Controller()->State().Dragging, 1);
     },
     [](int i) {
       return IntPoint{160 + i, 60 + i % 3};
     },
     kLeftHeld,
     [](Analysis& s, const PaintingHost& host, IntPoint last) {
       EXPECT_EQ(Controller()->State().Dragging, 2);
       TDist2Info* a = AsDist2(s.Img(0).Objects().At(0));
       TDist3Info* b = AsDist3(s.Img(1).Objects().At(0));
       ASSERT_TRUE(a && b);
       EXPECT_EQ(a->X1, 50 + last.x - 150);
       EXPECT_EQ(b->X1, 100 + last.x - 150);
       EXPECT_EQ(b->Y3, 200 + last.y - 50);
       EXPECT_GE(host.draws[0], kMoves);
       EXPECT_GE(host.draws[1], kMoves);
       Controller()->MouseUp(0, 0, 0, last.x,
                             last.y);  // shows the cursor again
     }},
    {"hovering over a leg, a handle and nothing",
     [](Analysis& s) {
       Analysis::AddDist2(s.Img(0), 50, 50, 250, 50);
       Controller()->SetDrawMode(kModeNone);
     },
     [](int i) {
       const IntPoint round[3] = {{150, 51}, {50, 50}, {150, 200}};
       return round[i % 3];
     },
     0,
     [](Analysis&, const PaintingHost& host, IntPoint) {
       EXPECT_EQ(host.cursors, kMoves);
       EXPECT_TRUE(host.sawCursor[0] && host.sawCursor[1] && host.sawCursor[2]);
     }},
};

TEST(MouseMovePath, AllocatesNothingAfterTheFirstMoves) {
  for (const MoveCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Analysis s;
    s.AddImage(400, 300);
    s.AddImage(400, 300);
    s.Open();
    PaintingHost host(s);
    // From here on the host is the one that paints and counts.
    testing::TestState().HostWnd = host.Handle();
    c.setUp(s);
    if (::testing::Test::HasFatalFailure()) return;

    for (int i = 0; i < kWarmUp; ++i) {
      const IntPoint p = c.at(i);
      Controller()->MouseMove(0, c.shift, p.x, p.y);
    }
    host.Reset();
    const int64_t before = AllocationCount();
    for (int i = kWarmUp; i < kWarmUp + kMoves; ++i) {
      const IntPoint p = c.at(i);
      Controller()->MouseMove(0, c.shift, p.x, p.y);
    }
    EXPECT_EQ(AllocationCount() - before, 0);

    const IntPoint last = c.at(kWarmUp + kMoves - 1);
    c.check(s, host, last);
    // The readout followed the mouse too.
    const ImageHeader& hdr = s.Img(0).Record()->ImageHdr;
    wchar_t expected[32];
    const int32_t dx = last.x - hdr.Width / 2, dy = hdr.Height / 2 - last.y;
    std::swprintf(expected, 32, L"%c%03d , %c%03d", dx < 0 ? L'-' : L'+',
                  dx < 0 ? -dx : dx, dy < 0 ? L'-' : L'+', dy < 0 ? -dy : dy);
    EXPECT_EQ(s.Text(ctl::PosPanel), expected);
  }
}

}  // namespace
}  // namespace zarvek
