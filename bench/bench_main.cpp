// Benchmark of the drawing and mouse paths, run through the reference
// host and the real plug-in. Prints medians in microseconds, each beside
// the host's own repaint of the same 512 x 512 panel without objects.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "png_file.h"
#include "picture.h"
#include "ref_host.h"
#include "workbench.h"

namespace {

double Now() {
  static LARGE_INTEGER freq = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) * 1e6 / freq.QuadPart;
}

// Median of n timed runs of f, in microseconds.
double Median(int n, const std::function<void(int)>& f) {
  std::vector<double> t;
  t.reserve(n);
  for (int i = 0; i < n; ++i) {
    double a = Now();
    f(i);
    t.push_back(Now() - a);
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

using DrawSlot = bool(__stdcall*)(void*);
bool CallDraw(zarvek::TAnaBase* obj) {
  void** vtbl = *reinterpret_cast<void***>(obj);
  return reinterpret_cast<DrawSlot>(vtbl[zarvek::VtableIndex(5)])(obj);
}

// Four 512 x 512 images, one per panel.
void SetUpImages(refhost::Host& host) {
  for (int i = 0; i < 4; ++i) {
    refhost::ImageSetup setup;
    setup.fileName = "bench" + std::to_string(i) + ".tif";
    host.AddImage(setup);
  }
  host.SetSlotImages({0, 1, 2, 3});
  host.SetPanels({0, 1, 2, 3});
}

void PlaceTwoPoint(refhost::Host& host, int panel, int x1, int y1, int x2,
                   int y2) {
  host.MouseDown(panel, x1, y1);
  host.MouseMove(panel, (x1 + x2) / 2, (y1 + y2) / 2);
  host.MouseMove(panel, x2, y2);
  host.MouseUp(panel, x2, y2);
}

void PlaceThreePoint(refhost::Host& host, int panel, int x1, int y1, int x2,
                     int y2, int x3, int y3) {
  host.MouseDown(panel, x1, y1);
  host.MouseMove(panel, x2, y2);
  host.MouseUp(panel, x2, y2);
  host.MouseMove(panel, x3, y3);
  host.MouseDown(panel, x3, y3);
  host.MouseUp(panel, x3, y3);
}

// ---- the workbench: 25 panels of 512 x 512, four measurements each ----

void PumpAll() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

// Median of a full repaint of the workbench (every panel: picture, every
// object's Draw, the screen), of one panel's, and of one mouse move while
// placing (the
// panel's mouse message, the plug-in's redraw request, the host's
// repaint and screen update, the results pane's refresh). Returns false
// when the workbench cannot be set up.
bool WorkbenchFigures(double* fullRepaint, double* onePanel, double* move) {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  const std::wstring png = std::wstring(dir) + L"zarvek_bench_512.png";
  refhost::PictureBuffer pic = refhost::MakeSamplePicture(512, 512);
  if (!refhost::WritePng(png, pic.pixels.data(), 512, 512)) return false;
  workbench::Options options;
  options.layout = 25;
  workbench::Workbench bench(options);
  std::wstring error;
  if (!bench.Create(false, &error)) {
    std::fprintf(stderr, "bench: %ls\n", error.c_str());
    return false;
  }
  ShowWindow(bench.Window(), SW_SHOWNA);
  bench.SetPanelSize(512, 512);
  for (int i = 0; i < 25; ++i)
    if (!bench.AddImageFile(png, &error)) {
      std::fprintf(stderr, "bench: %ls\n", error.c_str());
      return false;
    }
  DeleteFileW(png.c_str());
  PumpAll();
  bench.OpenAnalysis();
  refhost::Host& host = bench.Host();
  auto send = [&](int panel, UINT msg, int x, int y, WPARAM keys) {
    SendMessageW(bench.Panel(panel), msg, keys, MAKELPARAM(x, y));
    PumpAll();
  };
  auto drag = [&](int panel, int x1, int y1, int x2, int y2) {
    send(panel, WM_LBUTTONDOWN, x1, y1, MK_LBUTTON);
    send(panel, WM_MOUSEMOVE, (x1 + x2) / 2, (y1 + y2) / 2, MK_LBUTTON);
    send(panel, WM_MOUSEMOVE, x2, y2, MK_LBUTTON);
    send(panel, WM_LBUTTONUP, x2, y2, 0);
  };
  // The analysis opens with the two-point tool down, and a click on a
  // tool that is down lets it up: start from no tool.
  host.ClickTool(refhost::toolctl::NoSetSpeedButton);
  for (int p = 0; p < 25; ++p) {
    for (int k = 0; k < 2; ++k) {
      host.ClickTool(refhost::toolctl::Dist2SpeedButton);
      drag(p, 60 + 200 * k, 80, 160 + 200 * k, 200);
      host.ClickTool(refhost::toolctl::Dist3SpeedButton);
      drag(p, 80 + 200 * k, 300, 200 + 200 * k, 320);
      send(p, WM_MOUSEMOVE, 120 + 200 * k, 450, 0);
      send(p, WM_LBUTTONDOWN, 120 + 200 * k, 450, MK_LBUTTON);
      send(p, WM_LBUTTONUP, 120 + 200 * k, 450, 0);
    }
  }
  for (int p = 0; p < 25; ++p)
    if (host.Objects(p)->Count != 4) {
      std::fprintf(stderr, "bench: image %d holds %d measurements, not 4\n", p,
                   host.Objects(p)->Count);
      return false;
    }
  *fullRepaint = Median(25, [&](int) {
    bench.RepaintAll();
    GdiFlush();
  });
  *onePanel = Median(200, [&](int i) {
    bench.RepaintPanel(i % 25);
    GdiFlush();
  });
  // Placing a fifth measurement in the middle panel: its image keeps four
  // result blocks (the oldest gives way).
  host.ClickTool(refhost::toolctl::Dist2SpeedButton);
  send(12, WM_LBUTTONDOWN, 40, 460, MK_LBUTTON);
  *move = Median(200, [&](int i) {
    send(12, WM_MOUSEMOVE, 200 + (i % 200), 300 + (i % 50), MK_LBUTTON);
    GdiFlush();
  });
  send(12, WM_LBUTTONUP, 300, 300, 0);
  bench.CloseAnalysis();
  PumpAll();
  return true;
}

}  // namespace

int main() {
  refhost::Host host;
  if (!host.Load()) {
    std::fprintf(stderr, "bench: cannot load Zarvek.dll\n");
    return 1;
  }
  SetUpImages(host);
  host.Open();
  host.Start();

  const int kRuns = 400;
  double bare = Median(kRuns, [&](int) { host.RepaintBare(0); });

  // One finished, selected two-point measurement.
  PlaceTwoPoint(host, 0, 100, 100, 300, 220);
  zarvek::TAnaBase* two =
      static_cast<zarvek::TAnaBase*>(host.Objects(0)->At(0));
  host.RepaintBare(0);
  double drawTwo = Median(kRuns, [&](int) { CallDraw(two); });

  // The three-point tool, chosen with its button as a user would.
  host.ClickTool(refhost::toolctl::Dist3SpeedButton);
  PlaceThreePoint(host, 0, 200, 300, 400, 300, 260, 450);
  zarvek::TAnaBase* three =
      static_cast<zarvek::TAnaBase*>(host.Objects(0)->At(1));
  double drawThree = Median(kRuns, [&](int) { CallDraw(three); });

  // Two more measurements: four result blocks on image 0.
  host.ClickTool(refhost::toolctl::Dist2SpeedButton);
  PlaceTwoPoint(host, 0, 50, 400, 150, 480);
  host.ClickTool(refhost::toolctl::Dist3SpeedButton);
  PlaceThreePoint(host, 0, 300, 60, 450, 80, 420, 160);
  int count = host.Objects(0)->Count;
  double overlay = Median(kRuns, [&](int) {
    for (int i = 0; i < count; ++i)
      CallDraw(static_cast<zarvek::TAnaBase*>(host.Objects(0)->At(i)));
  });

  // Fill the other images with three finished measurements each, then
  // place a fourth in image 0's neighbour while timing the mouse moves.
  for (int panel = 1; panel < 4; ++panel) {
    for (int k = 0; k < 3; ++k) {
      host.ClickTool(refhost::toolctl::Dist2SpeedButton);
      PlaceTwoPoint(host, panel, 40 + 100 * k, 60, 90 + 100 * k, 400);
    }
  }
  host.ClickTool(refhost::toolctl::Dist2SpeedButton);
  host.MouseDown(1, 30, 450);
  host.TakeLog();
  double move = Median(kRuns, [&](int i) {
    host.MouseMove(1, 100 + (i % 200), 300 + (i % 50));
  });
  host.MouseUp(1, 200, 300);

  // A drag of a leg with four selected measurements, one per image.
  host.ClickTool(refhost::toolctl::NoSetSpeedButton);  // selecting, moving
  host.MouseDown(0, 200, 160);  // on the leg of the first two-point one
  host.MouseUp(0, 200, 160);
  for (int panel = 1; panel < 4; ++panel) {
    host.MouseDown(panel, 65, 230, 0, 1);  // Shift adds
    host.MouseUp(panel, 65, 230, 0, 1);
  }
  host.MouseDown(0, 200, 160);
  double drag = Median(kRuns, [&](int i) {
    host.MouseMove(0, 190 + (i % 20), 150 + (i % 20));
  });
  host.MouseUp(0, 200, 160);
  host.Close(0);
  host.Pump();

  std::printf("bare repaint of a 512x512 panel (median): %8.1f us\n", bare);
  std::printf("Draw, finished selected two-point:        %8.1f us\n", drawTwo);
  std::printf("Draw, finished selected three-point:      %8.1f us\n", drawThree);
  std::printf("overlay of %d measurements (all Draws):    %8.1f us  (%.0f%% of bare repaint; target <= 50%%)\n",
              count, overlay, 100.0 * overlay / bare);
  std::printf("mouse move while placing, 4 panels:       %8.1f us  (target < 4000 us)\n", move);
  std::printf("drag move of a leg, 4 selected in 4 imgs: %8.1f us\n", drag);

  double wbRepaint = 0, wbPanel = 0, wbMove = 0;
  if (!WorkbenchFigures(&wbRepaint, &wbPanel, &wbMove)) {
    std::fprintf(stderr, "bench: the workbench could not be set up\n");
    return 1;
  }
  std::printf("workbench, 25 panels of 512x512, 4 measurements each:\n");
  std::printf("  full repaint of one panel (median):     %8.1f us  (60 Hz frame: 16667 us)\n", wbPanel);
  std::printf("  full repaint of all 25 panels (median): %8.1f us  (60 Hz frame: 16667 us)\n", wbRepaint);
  std::printf("  mouse move while placing (median):      %8.1f us  (60 Hz frame: 16667 us)\n", wbMove);
  return 0;
}
