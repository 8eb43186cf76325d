// Benchmark of the drawing and mouse paths, run through the reference
// host and the real plug-in. Prints the minimum and the median of each
// figure in microseconds; figures compared with each other are timed in
// interleaved rounds in this one process, and printed with their ratio.
// --dll PATH times another build of the plug-in; --reference prints the
// reference host's figures alone, --scale and --zoomed-out one table of
// the rest; --round-trips makes
// the moves scripts/bench.sh counts the window server's requests of (see
// RoundTripMoves).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <functional>
#include <vector>

#include "import_slots.h"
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

// The plug-in timed: Zarvek.dll beside the program unless --dll names
// another.
std::wstring g_plugin = L"Zarvek.dll";

struct Stats {
  double min = 0, median = 0;  // microseconds
};

Stats Summary(std::vector<double> t) {
  std::sort(t.begin(), t.end());
  return {t.front(), t[t.size() / 2]};
}

double Time(const std::function<void(int)>& f, int i) {
  const double a = Now();
  f(i);
  return Now() - a;
}

// n timed runs of f.
Stats Measure(int n, const std::function<void(int)>& f) {
  std::vector<double> t;
  t.reserve(n);
  for (int i = 0; i < n; ++i) t.push_back(Time(f, i));
  return Summary(std::move(t));
}

// n rounds of one run of a and one of b, so both see the same machine.
void Interleaved(int n, const std::function<void(int)>& a,
                 const std::function<void(int)>& b, Stats* sa, Stats* sb) {
  std::vector<double> ta, tb;
  ta.reserve(n);
  tb.reserve(n);
  for (int i = 0; i < n; ++i) {
    ta.push_back(Time(a, i));
    tb.push_back(Time(b, i));
  }
  *sa = Summary(std::move(ta));
  *sb = Summary(std::move(tb));
}

void PrintRow(const char* what, Stats s, const char* note = "") {
  std::printf("%-44s %9.1f %9.1f  %s\n", what, s.min, s.median, note);
}

// b against a: ratios of the minima and of the medians.
void PrintRatio(const char* what, Stats a, Stats b) {
  std::printf("%-44s %8.2fx %8.2fx\n", what, b.min / a.min,
              b.median / a.median);
}

double Median(int n, const std::function<void(int)>& f) {
  return Measure(n, f).median;
}

void PrintHeader(const char* title) {
  std::printf("%-44s %9s %9s\n", title, "min us", "median us");
}

// ---- the text floor ----
//
// The TextOutA calls one overlay makes, recorded through the plug-in's
// import of TextOutA, so the same calls can be timed alone on the same
// bitmap: what the text of an overlay costs at the least.
struct TextCall {
  HDC dc;
  int x, y, len;
  char text[64];
};
std::vector<TextCall> g_textCalls;

BOOL WINAPI RecordTextOut(HDC dc, int x, int y, LPCSTR text, int len) {
  if (len >= 0 && len <= 64) {
    TextCall c = {dc, x, y, len, {}};
    std::memcpy(c.text, text, static_cast<size_t>(len));
    g_textCalls.push_back(c);
  }
  return TextOutA(dc, x, y, text, len);
}

// Runs draw once with the plug-in's TextOutA calls recorded.
std::vector<TextCall> RecordTextCalls(HMODULE plugin,
                                      const std::function<void()>& draw) {
  g_textCalls.clear();
  g_textCalls.reserve(256);
  std::vector<std::pair<uintptr_t*, uintptr_t>> saved;
  for (refhost::ImportSlot& s : refhost::ImportSlots(plugin, "gdi32.dll"))
    if (s.name == "TextOutA")
      saved.push_back(
          {s.slot, refhost::SetImportSlot(
                       s.slot, reinterpret_cast<uintptr_t>(&RecordTextOut))});
  draw();
  for (auto& s : saved) refhost::SetImportSlot(s.first, s.second);
  return g_textCalls;
}

bool CallDraw(zarvek::TAnaBase* obj) { return zarvek::call::Draw(obj); }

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
bool WorkbenchFigures(Stats* fullRepaint, Stats* onePanel, Stats* move) {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  const std::wstring png = std::wstring(dir) + L"zarvek_bench_512.png";
  refhost::PictureBuffer pic = refhost::MakeSamplePicture(512, 512);
  if (!refhost::WritePng(png, pic.pixels.data(), 512, 512)) return false;
  workbench::Options options;
  options.layout = 25;
  options.plugin = g_plugin;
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
  *fullRepaint = Measure(25, [&](int) {
    bench.RepaintAll();
    GdiFlush();
  });
  *onePanel = Measure(200, [&](int i) {
    bench.RepaintPanel(i % 25);
    GdiFlush();
  });
  // Placing a fifth measurement in the middle panel: its image keeps four
  // result blocks (the oldest gives way).
  host.ClickTool(refhost::toolctl::Dist2SpeedButton);
  send(12, WM_LBUTTONDOWN, 40, 460, MK_LBUTTON);
  *move = Measure(200, [&](int i) {
    send(12, WM_MOUSEMOVE, 200 + (i % 200), 300 + (i % 50), MK_LBUTTON);
    GdiFlush();
  });
  send(12, WM_LBUTTONUP, 300, 300, 0);
  bench.CloseAnalysis();
  PumpAll();
  return true;
}

// ---- the workbench zoomed out: a large picture in one panel ----

struct ZoomedOut {
  double repaint = 0;    // a redraw request: the mapping unchanged
  double pan = 0;        // a pan move: the picture mapped again
  double panTurned = 0;  // the same at a free angle of 30 degrees
  double newStep = 0;    // the first view of a zoom step
};

// One 800 x 600 panel showing a w x h picture at fit, with the picture
// shown one picture pixel per view pixel (area false) or reduced by area.
bool ZoomedOutFigures(const std::wstring& png, bool area, ZoomedOut* out) {
  workbench::Options options;
  options.layout = 1;
  options.plugin = g_plugin;
  workbench::Workbench bench(options);
  std::wstring error;
  if (!bench.Create(false, &error)) {
    std::fprintf(stderr, "bench: %ls\n", error.c_str());
    return false;
  }
  bench.Host().SetAreaDownscale(area);
  ShowWindow(bench.Window(), SW_SHOWNA);
  bench.SetPanelSize(800, 600);
  if (!bench.AddImageFile(png, &error)) {
    std::fprintf(stderr, "bench: %ls\n", error.c_str());
    return false;
  }
  PumpAll();
  HWND panel = bench.Panel(0);
  auto send = [&](UINT msg, int x, int y, WPARAM keys) {
    SendMessageW(panel, msg, keys, MAKELPARAM(x, y));
    PumpAll();
  };
  out->repaint = Median(100, [&](int) {
    bench.RepaintPanel(0);
    GdiFlush();
  });
  // Panning: a drag to and fro, each move a new mapping at the same step.
  auto pan = [&](int moves) {
    send(WM_LBUTTONDOWN, 400, 300, MK_LBUTTON);
    const double median = Median(moves, [&](int i) {
      const int d = i % 20 < 10 ? i % 10 : 10 - i % 10;
      send(WM_MOUSEMOVE, 400 + 6 * d, 300 + 3 * d, MK_LBUTTON);
      GdiFlush();
    });
    send(WM_LBUTTONUP, 400, 300, 0);
    return median;
  };
  out->pan = pan(60);
  bench.SetFreeAngle(30);
  out->panTurned = pan(30);
  bench.SetFreeAngle(0);
  // Zooming out step by step from fit: each step is seen for the first
  // time.
  out->newStep = Median(5, [&](int) {
    bench.Zoom(1 / 1.25);
    GdiFlush();
  });
  return true;
}

int ZoomedOutTable() {
  const int w = 10000, h = 8000;
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  const std::wstring png = std::wstring(dir) + L"zarvek_bench_large.png";
  {
    refhost::PictureBuffer pic = refhost::MakeSamplePicture(w, h);
    if (!refhost::WritePng(png, pic.pixels.data(), w, h)) {
      std::fprintf(stderr, "bench: cannot write the large picture\n");
      return 1;
    }
  }
  ZoomedOut nearest, area;
  const bool ok = ZoomedOutFigures(png, false, &nearest) &&
                  ZoomedOutFigures(png, true, &area);
  DeleteFileW(png.c_str());
  if (!ok) return 1;
  std::printf(
      "\nworkbench zoomed out: one 800x600 panel, a %d x %d picture at fit\n"
      "%-37s %16s %16s\n",
      w, h, "", "nearest (before)", "by area (after)");
  std::printf("%-37s %13.1f us %13.1f us  (60 Hz frame: 16667 us)\n",
              "  panel repaint, mapping unchanged", nearest.repaint,
              area.repaint);
  std::printf("%-37s %13.1f us %13.1f us  (60 Hz frame: 16667 us)\n",
              "  panel repaint while panning", nearest.pan, area.pan);
  std::printf("%-37s %13.1f us %13.1f us  (60 Hz frame: 16667 us)\n",
              "  the same at a free angle of 30 deg", nearest.panTurned,
              area.panTurned);
  std::printf("%-37s %13.1f us %13.1f us  (once per zoom step)\n",
              "  first view of a zoom step", nearest.newStep, area.newStep);
  return 0;
}

// ---- cost at scale: 25 panels and many images ----
//
// Each image holds sixteen objects of another plug-in and four of our
// measurements (four result blocks). The measurements of image 0 are
// placed with the mouse; every other image gets copies of them made
// through the measurements' own slots (Create, Assign), as a host
// restoring a saved analysis would make them. Between timed runs the
// host puts back what a run removed and sets the selection it needs
// straight in the objects' Selected bytes.

constexpr int kScaleSize = 128;  // image and view pixels
constexpr int kForeignPerImage = 16;
constexpr int kMeasuresPerImage = 4;

struct ScaleCost {
  double total = 0, own = 0;  // medians, microseconds
};

struct ScaleBench {
  refhost::Host host;
  int images = 0;
  // Image 0's measurements, the pattern every copy is made from.
  std::vector<zarvek::TAnaBase*> pattern;

  bool Ours(void* obj) {
    return refhost::Host::ForeignDraws(static_cast<zarvek::TAnaBase*>(obj)) < 0;
  }

  // A copy of a measurement of image 0 in image i, lettered as block k.
  void AddCopy(int image, zarvek::TAnaBase* source, int k) {
    void* obj = zarvek::call::Create(zarvek::vcl::ClassOf(source));
    zarvek::call::Assign(obj, source);
    auto* c = static_cast<zarvek::TAnaCombiBase*>(obj);
    c->KindId = source->KindId;
    c->SubId = source->SubId;
    c->OwnerImage = host.Image(image);
    c->Selected = 0;
    c->LabelIndex = k;
    c->TextPos = k;
    refhost::SetUpdateState(obj, zarvek::kRecalculate);
    host.Objects(image)->Add(obj);
  }

  int CountOurs(int image) {
    refhost::RefList* list = host.Objects(image);
    int n = 0;
    for (int32_t j = 0; j < list->Count; ++j) n += Ours(list->At(j)) ? 1 : 0;
    return n;
  }

  // Puts back the measurements a Delete or Reset removed: every image
  // ends with its four result blocks again.
  void Refill() {
    for (int i = 1; i < images; ++i) {
      refhost::RefList* list = host.Objects(i);
      for (int32_t j = list->Count - 1; j >= 0; --j)
        if (Ours(list->At(j))) list->Delete(j);
      for (int k = 0; k < kMeasuresPerImage; ++k) AddCopy(i, pattern[k], k);
      host.Image(i)->CombiCount = kMeasuresPerImage;
    }
  }

  // The first measurement of every image selected, the others not.
  void SelectFirstEverywhere(bool on) {
    for (int i = 0; i < images; ++i) {
      refhost::RefList* list = host.Objects(i);
      bool first = true;
      for (int32_t j = 0; j < list->Count; ++j) {
        if (!Ours(list->At(j))) continue;
        static_cast<zarvek::TAnaBase*>(list->At(j))->Selected = on && first;
        first = false;
      }
    }
  }

  // Places image 0's two two-point and two three-point measurements on
  // panel 0 (after Reset has taken every measurement away, or at the
  // start) and takes them as the pattern of the copies.
  bool PlacePattern() {
    namespace tc = refhost::toolctl;
    pattern.clear();
    const int tools[] = {tc::Dist2SpeedButton, tc::Dist2SpeedButton,
                         tc::Dist3SpeedButton, tc::Dist3SpeedButton};
    for (int k = 0; k < kMeasuresPerImage; ++k) {
      // No tool, then the one wanted: a click on the active tool's button
      // would switch it off.
      host.ClickTool(tc::NoSetSpeedButton);
      host.ClickTool(tools[k]);
      host.Pump();
      const int y = 10 + 30 * k;
      if (k < 2)
        refhost::PlaceTwoPoint(host, 0, 10, y, 110, y + 10);
      else
        refhost::PlaceThreePoint(host, 0, 20, y, 100, y, 60, y + 15);
      host.Pump();
    }
    refhost::RefList* list = host.Objects(0);
    for (int32_t j = 0; j < list->Count; ++j)
      if (Ours(list->At(j)))
        pattern.push_back(static_cast<zarvek::TAnaBase*>(list->At(j)));
    return static_cast<int>(pattern.size()) == kMeasuresPerImage;
  }

  bool SetUp(int count) {
    images = count;
    if (!host.Load(g_plugin)) return false;
    for (int i = 0; i < count; ++i) {
      refhost::ImageSetup setup;
      setup.fileName = "scale" + std::to_string(i) + ".tif";
      setup.width = setup.height = kScaleSize;
      setup.picture = refhost::Picture::Fill;
      host.AddImage(setup);
      for (int k = 0; k < kForeignPerImage; ++k)
        host.AddForeignObject(i, 3, "TLineInfo");
    }
    std::vector<int> slots, panels;
    for (int p = 0; p < zarvek::kMaxPanels; ++p) {
      slots.push_back(p % count);
      panels.push_back(p);
    }
    host.SetSlotImages(slots);
    host.SetPanels(panels);
    host.Open();
    host.Start();
    host.Pump();
    if (!PlacePattern()) return false;
    Refill();
    SelectFirstEverywhere(false);
    host.Pump();
    host.TakeLog();
    return true;
  }

  // Medians of the whole call and of the plug-in's own part of it (the
  // host's handling of the messages sent meanwhile taken out).
  ScaleCost Time(int runs, const std::function<void(int)>& prepare,
                 const std::function<void(int)>& call) {
    std::vector<double> total, own;
    for (int i = 0; i < runs; ++i) {
      if (prepare) prepare(i);
      const double h0 = host.HostMessageSeconds();
      const double a = Now();
      call(i);
      const double b = Now();
      const double h1 = host.HostMessageSeconds();
      total.push_back(b - a);
      own.push_back((b - a) - (h1 - h0) * 1e6);
      host.Pump();
      host.TakeLog();
    }
    std::sort(total.begin(), total.end());
    std::sort(own.begin(), own.end());
    return {total[total.size() / 2], own[own.size() / 2]};
  }
};

constexpr int kScaleOps = 7;
const char* const kScaleOpNames[kScaleOps] = {
    "mouse move while placing",      "press changing the selection",
    "Delete key (1 selected/image)", "Reset",
    "leg drag move (1 sel./image)",  "UpdateView (none selected)",
    "move, no tool, nothing hit"};

bool RunScale(int count, ScaleCost (&out)[kScaleOps]) {
  ScaleBench b;
  if (!b.SetUp(count)) return false;
  refhost::Host& host = b.host;
  const int runs = count >= 1000 ? 21 : 51;
  namespace tc = refhost::toolctl;

  // UpdateView, reached through StartAnalysis with the window shown:
  // nothing selected, so every image is visited.
  out[5] = b.Time(runs, nullptr, [&](int) { host.Start(); });

  // A move with no tool over empty parts of the panel: the readout alone.
  host.ClickTool(tc::NoSetSpeedButton);
  host.Pump();
  out[6] = b.Time(runs * 4, nullptr, [&](int i) {
    host.MouseMove(0, 118 - (i % 4), 127 - (i % 3));
  });

  // A press on the leg of image 0's second measurement while the first
  // of every image is selected: it deselects them all.
  host.ClickTool(tc::NoSetSpeedButton);
  host.Pump();
  out[1] = b.Time(
      runs, [&](int) { b.SelectFirstEverywhere(true); },
      [&](int) { host.MouseDown(0, 60, 45); });
  host.MouseUp(0, 60, 45);

  // A drag of image 0's first measurement by its leg, with the first of
  // every image selected and moving along.
  b.SelectFirstEverywhere(true);
  host.MouseDown(0, 60, 15);
  out[4] = b.Time(runs * 4, nullptr, [&](int i) {
    host.MouseMove(0, 60 + (i % 2), 15 + (i % 2));
  });
  host.MouseUp(0, 60, 15);
  host.Pump();

  // Delete with the first measurement of every image other than 0
  // selected (image 0's pattern stays), put back after each run.
  out[2] = b.Time(
      runs,
      [&](int) {
        b.Refill();
        b.SelectFirstEverywhere(true);
        for (int32_t j = 0; j < host.Objects(0)->Count; ++j)
          static_cast<zarvek::TAnaBase*>(host.Objects(0)->At(j))->Selected = 0;
        host.Pump();
        host.TakeLog();
      },
      [&](int) { host.KeyDown(zarvek::kVkDelete); });

  // Reset removes every measurement; a fresh set is made for each run
  // from a pattern image 0 gets back by placing.
  out[3] = b.Time(
      std::max(5, runs / 3),
      [&](int) {
        if (b.CountOurs(0) == 0 && !b.PlacePattern()) {
          std::fprintf(stderr, "bench: placing the pattern failed\n");
          std::exit(1);
        }
        b.Refill();
        host.Pump();
        host.TakeLog();
      },
      [&](int) { host.ClickTool(tc::ResetBtn); });

  // Moves while placing a fifth measurement in image 0 (shown in every
  // panel p with p mod images = 0).
  if (b.CountOurs(0) == 0 && !b.PlacePattern()) return false;
  b.Refill();
  host.ClickTool(tc::NoSetSpeedButton);
  host.ClickTool(tc::Dist2SpeedButton);
  host.Pump();
  host.MouseDown(0, 30, 30);
  out[0] = b.Time(runs * 4, nullptr, [&](int i) {
    host.MouseMove(0, 30 + (i % 80), 30 + (i % 60));
  });
  host.MouseUp(0, 100, 80);
  host.Close(0);
  host.Pump();
  return true;
}

// The scale table: every operation for 10, 100 and 1,000 images.
int ScaleTable() {
  const int counts[] = {10, 100, 1000};
  ScaleCost cost[3][kScaleOps];
  for (int c = 0; c < 3; ++c) {
    if (!RunScale(counts[c], cost[c])) {
      std::fprintf(stderr, "bench: scale set-up with %d images failed\n",
                   counts[c]);
      return 1;
    }
  }
  std::printf(
      "\ncost at scale: 25 panels, %d x %d images, %d result blocks and %d "
      "other objects each; medians in us\n"
      "(own = the plug-in's time, the host's handling of the messages it "
      "sent, repaints included, taken out)\n",
      kScaleSize, kScaleSize, kMeasuresPerImage, kForeignPerImage);
  std::printf("%-31s %9s %9s %9s %9s %9s %9s %9s\n", "", "10 total", "own",
              "100 total", "own", "1000 tot.", "own", "own x");
  for (int op = 0; op < kScaleOps; ++op) {
    std::printf("%-31s", kScaleOpNames[op]);
    for (int c = 0; c < 3; ++c)
      std::printf(" %9.1f %9.1f", cost[c][op].total, cost[c][op].own);
    const double base = std::max(cost[0][op].own, 1.0);
    std::printf(" %9.1f\n", cost[2][op].own / base);
  }
  std::printf(
      "(own x: own time at 1,000 images over own time at 10; goal "
      "for the mouse move: own < 200 us and flat)\n");
  return 0;
}

}  // namespace

// A 12000 x 10000 picture in a 1000 x 800 panel, zoomed out step by step
// from its fit and back: the longest the window waits in one step, with
// the zoom steps' reduced copies made at once and with the reducer's
// worker (the view drawn pixel by pixel until the copy is there).
int LargePictureTable() {
  refhost::ImageSetup setup;
  setup.width = 12000;
  setup.height = 10000;
  setup.viewWidth = 1000;
  setup.viewHeight = 800;
  setup.picture = refhost::Picture::Sample;
  auto picture = std::make_shared<refhost::PictureBuffer>(
      refhost::MakeSamplePicture(setup.width, setup.height));
  setup.picture = refhost::Picture::Decoded;
  setup.decoded = picture;
  std::printf(
      "large picture, 12000 x 10000 in a 1000 x 800 panel, zoom steps:\n");
  for (bool background : {false, true}) {
    refhost::Host host;
    host.SetAreaDownscale(true);
    HWND notify = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0,
                                  HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (background) host.SetBackgroundReduction(notify, WM_APP + 7);
    double worst = 0, first = 0;
    const double t0 = Now();
    host.AddImage(setup);
    first = Now() - t0;
    host.SetPanels({0});
    zarvek::ImageRecord& rec = *host.Image(0);
    // From about the fit (1/12.5) down and up again by the workbench's
    // step of 1.25.
    const int16_t mags[] = {80, 64, 51, 41, 33, 26, 33, 41, 51, 64, 80, 100};
    for (int16_t mag : mags) {
      rec.ViewHdr.Magnification = mag;
      const double t = Now();
      host.Repaint(0);
      worst = std::max(worst, Now() - t);
      // The window's own loop meanwhile: copies that are ready are taken.
      MSG m;
      while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_APP + 7) {
          const double a = Now();
          for (int image : host.AdoptReductions()) host.Repaint(image);
          worst = std::max(worst, Now() - a);
        }
        DispatchMessageW(&m);
      }
    }
    std::printf(
        "  %-34s first view %8.1f ms, longest zoom step %8.1f ms\n",
        background ? "copies made by the worker:" : "copies made at once:",
        first / 1e3, worst / 1e3);
    DestroyWindow(notify);
  }
  return 0;
}

// The four-panel session of the main figures: four 512 x 512 images,
// two two-point and two three-point measurements in image 0, three
// two-point ones in each of the others.
bool SetUpFourPanels(refhost::Host& host) {
  if (!host.Load(g_plugin)) {
    std::fprintf(stderr, "bench: cannot load %ls\n", g_plugin.c_str());
    return false;
  }
  SetUpImages(host);
  host.Open();
  host.Start();
  refhost::PlaceTwoPoint(host, 0, 100, 100, 300, 220);
  // The three-point tool, chosen with its button as a user would.
  host.ClickTool(refhost::toolctl::Dist3SpeedButton);
  refhost::PlaceThreePoint(host, 0, 200, 300, 400, 300, 260, 450);
  host.ClickTool(refhost::toolctl::Dist2SpeedButton);
  refhost::PlaceTwoPoint(host, 0, 50, 400, 150, 480);
  host.ClickTool(refhost::toolctl::Dist3SpeedButton);
  refhost::PlaceThreePoint(host, 0, 300, 60, 450, 80, 420, 160);
  for (int panel = 1; panel < 4; ++panel) {
    for (int k = 0; k < 3; ++k) {
      host.ClickTool(refhost::toolctl::Dist2SpeedButton);
      refhost::PlaceTwoPoint(host, panel, 40 + 100 * k, 60, 90 + 100 * k, 400);
    }
  }
  host.Pump();
  host.TakeLog();
  return true;
}

// The moves of the main figures, each kind given as (setup, move i).
struct MoveKind {
  const char* name;
  std::function<void(refhost::Host&)> begin, end;
  std::function<void(refhost::Host&, int)> move;
};

std::vector<MoveKind> MoveKinds() {
  namespace tc = refhost::toolctl;
  return {
      {"placing",
       [](refhost::Host& h) {
         h.ClickTool(tc::NoSetSpeedButton);
         h.ClickTool(tc::Dist2SpeedButton);
         h.MouseDown(1, 30, 450);
       },
       [](refhost::Host& h) { h.MouseUp(1, 200, 300); },
       [](refhost::Host& h, int i) {
         h.MouseMove(1, 100 + (i % 200), 300 + (i % 50));
       }},
      {"readout", [](refhost::Host& h) { h.ClickTool(tc::NoSetSpeedButton); },
       [](refhost::Host&) {},
       [](refhost::Host& h, int i) {
         h.MouseMove(1, 480 - (i % 20), 500 - (i % 3));
       }},
  };
}

// Between markers the window server's trace can be told by (global atoms
// carry their names into it), n moves of each kind.
int RoundTripMoves() {
  refhost::Host host;
  if (!SetUpFourPanels(host)) return 1;
  const int n = 100;
  for (const MoveKind& k : MoveKinds()) {
    k.begin(host);
    for (int i = 0; i < 5; ++i) k.move(host, i);
    host.Pump();
    host.TakeLog();
    const std::wstring mark =
        L"zarvek-rt:" + std::wstring(k.name, k.name + std::strlen(k.name)) +
        L":" + std::to_wstring(n);
    const ATOM a = GlobalAddAtomW((mark + L":begin").c_str());
    for (int i = 0; i < n; ++i) k.move(host, i);
    const ATOM b = GlobalAddAtomW((mark + L":end").c_str());
    GlobalDeleteAtom(a);
    GlobalDeleteAtom(b);
    k.end(host);
    host.Pump();
  }
  host.Close(0);
  host.Pump();
  return 0;
}

int main(int argc, char** argv) {
  bool roundTrips = false;
  const char* table = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--dll") == 0 && i + 1 < argc) {
      const std::string path = argv[++i];
      g_plugin.assign(path.begin(), path.end());
    } else if (std::strcmp(argv[i], "--round-trips") == 0) {
      roundTrips = true;
    } else {
      table = argv[i];
    }
  }
  if (roundTrips) return RoundTripMoves();
  if (table && std::strcmp(table, "--scale") == 0) return ScaleTable();
  if (table && std::strcmp(table, "--large") == 0) return LargePictureTable();
  if (table && std::strcmp(table, "--zoomed-out") == 0) return ZoomedOutTable();
  refhost::Host host;
  if (!SetUpFourPanels(host)) return 1;
  const int kRuns = 400;
  refhost::RefList* objects = host.Objects(0);
  auto* two = static_cast<zarvek::TAnaBase*>(objects->At(0));
  auto* three = static_cast<zarvek::TAnaBase*>(objects->At(1));
  const int count = objects->Count;
  auto overlayDraws = [&](int) {
    for (int i = 0; i < count; ++i)
      CallDraw(static_cast<zarvek::TAnaBase*>(objects->At(i)));
  };
  // Every object brought up to date before the timing.
  host.RepaintBare(0);
  overlayDraws(0);
  const std::vector<TextCall> texts =
      RecordTextCalls(host.Module(), [&] { overlayDraws(0); });
  auto textFloor = [&](int) {
    for (const TextCall& c : texts) TextOutA(c.dc, c.x, c.y, c.text, c.len);
  };

  Stats bare, overlay, floorA, overlayB;
  Interleaved(
      kRuns, [&](int) { host.RepaintBare(0); }, overlayDraws, &bare, &overlay);
  Interleaved(kRuns, textFloor, overlayDraws, &floorA, &overlayB);
  const Stats drawTwo = Measure(kRuns, [&](int) { CallDraw(two); });
  const Stats drawThree = Measure(kRuns, [&](int) { CallDraw(three); });

  std::vector<Stats> moves;
  for (const MoveKind& k : MoveKinds()) {
    k.begin(host);
    host.TakeLog();
    moves.push_back(Measure(kRuns, [&](int i) { k.move(host, i); }));
    k.end(host);
    host.Pump();
  }

  // A drag of a leg with four selected measurements, one per image.
  host.ClickTool(refhost::toolctl::NoSetSpeedButton);  // selecting, moving
  host.MouseDown(0, 200, 160);  // on the leg of the first two-point one
  host.MouseUp(0, 200, 160);
  for (int panel = 1; panel < 4; ++panel) {
    host.MouseDown(panel, 65, 230, 0, 1);  // Shift adds
    host.MouseUp(panel, 65, 230, 0, 1);
  }
  host.MouseDown(0, 200, 160);
  const Stats drag = Measure(
      kRuns, [&](int i) { host.MouseMove(0, 190 + (i % 20), 150 + (i % 20)); });
  host.MouseUp(0, 200, 160);
  host.Close(0);
  host.Pump();

  std::printf("plug-in: %ls\n", g_plugin.c_str());
  PrintHeader("reference host, 4 panels of 512x512");
  PrintRow("bare repaint of a panel", bare);
  PrintRow("Draw, finished selected two-point", drawTwo);
  PrintRow("Draw, finished selected three-point", drawThree);
  char what[64];
  std::snprintf(what, sizeof what, "overlay of %d measurements (all Draws)",
                count);
  PrintRow(what, overlay, "(rounds with the bare repaint)");
  PrintRatio("  overlay / bare repaint", bare, overlay);
  std::snprintf(what, sizeof what, "text floor: the overlay's %d TextOutA",
                static_cast<int>(texts.size()));
  PrintRow(what, floorA, "(alone, same bitmap)");
  PrintRow("overlay, in rounds with the text floor", overlayB);
  PrintRatio("  overlay / text floor", floorA, overlayB);
  PrintRow("mouse move while placing, 4 panels", moves[0]);
  PrintRow("mouse move, no tool, nothing hit (readout)", moves[1]);
  PrintRow("drag move of a leg, 4 selected in 4 imgs", drag);
  if (table && std::strcmp(table, "--reference") == 0) return 0;

  Stats wbRepaint, wbPanel, wbMove;
  if (!WorkbenchFigures(&wbRepaint, &wbPanel, &wbMove)) {
    std::fprintf(stderr, "bench: the workbench could not be set up\n");
    return 1;
  }
  PrintHeader("workbench, 25 panels of 512x512, 4 meas. each");
  PrintRow("  full repaint of one panel", wbPanel, "(60 Hz frame: 16667 us)");
  PrintRow("  full repaint of all 25 panels", wbRepaint);
  PrintRow("  mouse move while placing", wbMove);
  if (const int rc = ZoomedOutTable()) return rc;
  if (const int rc = LargePictureTable()) return rc;
  return ScaleTable();
}
