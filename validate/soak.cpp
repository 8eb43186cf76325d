#include "soak.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "ref_host.h"
#include "support/handles.h"

namespace validate {

namespace {

using refhost::Host;
namespace tc = refhost::toolctl;

double Seconds() {
  LARGE_INTEGER f, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / f.QuadPart;
}

void Do(Host& host) { host.Pump(); }

// One round as a user makes it; the close alternates between the host's
// two close modes and the user's close of the tool window. The result
// names the first part of the round that did not happen ("" when all did).
std::string Cycle(Host& host, int n) {
  std::string missed;
  host.Open();
  Do(host);
  host.Start();
  Do(host);
  const bool three = n % 2 == 1;
  // The analysis starts with the two-point tool; the user picks the
  // other one and, every second round, comes back to it.
  host.ClickTool(tc::Dist3SpeedButton);
  Do(host);
  if (!three) {
    host.ClickTool(tc::Dist2SpeedButton);
    Do(host);
  }
  const int y = 60 + (n % 5) * 80;
  host.MouseDown(0, 60, y);
  for (int k = 1; k <= 4; ++k) {
    host.MouseMove(0, 60 + 60 * k, y + 10 * k);
    Do(host);
  }
  host.MouseUp(0, 300, y + 40);
  Do(host);
  if (three) {
    host.MouseMove(0, 200, y + 60);
    Do(host);
    host.MouseDown(0, 200, y + 60);
    host.MouseUp(0, 200, y + 60);
    Do(host);
  }
  refhost::RefList* list = host.Objects(0);
  int32_t place = -1;
  if (list->Count > 0)
    std::memcpy(&place,
                static_cast<const uint8_t*>(list->At(list->Count - 1)) +
                    refhost::off::PlaceState,
                4);
  if (place != 0 && missed.empty()) missed = "placing";
  // Select the measurement by its first leg and drag it.
  host.ClickTool(tc::NoSetSpeedButton);
  Do(host);
  host.MouseDown(0, 180, y + 20);
  for (int k = 1; k <= 3; ++k) {
    host.MouseMove(0, 180 + 3 * k, y + 20 + 2 * k);
    Do(host);
  }
  host.MouseUp(0, 189, y + 26);
  Do(host);
  // The paste window from the page shown, closed by its button or its
  // caption.
  if (host.ClickTool(tc::P2PasteButton) != refhost::UiResult::Done)
    host.ClickTool(tc::P3PasteButton);
  Do(host);
  if (!host.PasteWnd() && missed.empty()) missed = "the paste window";
  if (n % 2 == 0)
    host.ClickPaste(refhost::pastectl::CloseButton);
  else
    host.ClosePasteWindow();
  Do(host);
  switch (n % 3) {
    case 0:
      host.Close(0);
      break;
    case 1:
      host.Close(1);
      break;
    default:
      host.CloseToolWindow();
      break;
  }
  Do(host);
  if ((IsWindow(host.ToolWnd()) || host.PasteWnd()) && missed.empty())
    missed = "the close";
  // The host keeps no log of its own beyond the cycle.
  host.TakeLog();
  return missed;
}

int64_t ListBytes(Host& host) {
  int64_t n = 0;
  for (int i = 0; i < host.ImageCount(); ++i) {
    refhost::RefList* list = host.Objects(i);
    for (int32_t k = 0; k < list->Count; ++k)
      n += static_cast<int64_t>(HeapBlockSize(list->At(k)));
  }
  return n;
}

}  // namespace

SoakResult RunSoak(const std::wstring& dllPath, int warmup, int cycles,
                   const std::function<void(int)>& everyCycle) {
  SoakResult r;
  Host host;
  if (!host.Load(dllPath)) {
    r.verdict = "the plug-in did not load";
    return r;
  }
  refhost::ImageSetup setup;
  setup.fileName = "soak.tif";
  setup.picture = refhost::Picture::Fill;
  host.AddImage(setup);
  host.SetPanels({0});
  std::string missed;
  for (int i = 0; i < warmup; ++i) {
    std::string m = Cycle(host, i);
    if (missed.empty() && !m.empty())
      missed = "cycle " + std::to_string(i) + ": " + m;
  }
  r.before = Take();
  r.listBytesBefore = ListBytes(host);
  double t0 = Seconds();
  for (int i = 0; i < cycles; ++i) {
    std::string m = Cycle(host, warmup + i);
    if (missed.empty() && !m.empty())
      missed = "cycle " + std::to_string(warmup + i) + ": " + m;
    if (everyCycle) everyCycle(i);
  }
  r.seconds = Seconds() - t0;
  r.cycles = cycles;
  r.after = Take();
  r.listBytesAfter = ListBytes(host);

  char buf[512];
  const int dWin = (r.after.topWindows + r.after.childWindows) -
                   (r.before.topWindows + r.before.childWindows);
  const int dGdi = r.after.gdiObjects - r.before.gdiObjects;
  const int64_t dHeap = r.after.heapBytes - r.before.heapBytes;
  const int64_t dList = r.listBytesAfter - r.listBytesBefore;
  const int dHandles = r.after.handles - r.before.handles;
  // The heap may differ by what the lists hold now, plus a little for the
  // system's own caches (fonts, atoms, message queues), which do not
  // grow with the number of cycles.
  const int64_t kHeapSlack = 16 * 1024;
  std::vector<std::string> faults;
  if (!missed.empty()) faults.push_back(missed + " did not happen");
  if (dWin > 0) faults.push_back("windows grew by " + std::to_string(dWin));
  if (dGdi > 0) faults.push_back("GDI objects grew by " + std::to_string(dGdi));
  if (dHeap - dList > kHeapSlack)
    faults.push_back("heap grew by " + std::to_string(dHeap - dList) +
                     " bytes beyond the objects in the lists");
  if (dHandles > 0)
    faults.push_back("handles grew by " + std::to_string(dHandles));
  std::snprintf(buf, sizeof buf,
                "soak: %d cycles in %.1f s; growth: windows %+d, GDI objects "
                "%+d, heap %+lld bytes (objects in the lists %+lld), handles "
                "%+d",
                cycles, r.seconds, dWin, dGdi, static_cast<long long>(dHeap),
                static_cast<long long>(dList), dHandles);
  r.verdict = buf;
  r.passed = faults.empty();
  for (auto& f : faults) r.verdict += "\n  FAIL: " + f;
  return r;
}

bool CounterSelfTest(const std::wstring& dllPath) {
  bool ok = true;
  // Exactly want, or within slack of it.
  auto expect = [&](const char* what, int64_t got, int64_t want,
                    int64_t slack = 0) {
    bool good = got >= want - slack && got <= want + slack;
    std::printf("self-test: %-28s %+lld (want %lld", what,
                static_cast<long long>(got), static_cast<long long>(want));
    if (slack) std::printf(" +- %lld", static_cast<long long>(slack));
    std::printf(") %s\n", good ? "ok" : "MISSED");
    ok = ok && good;
  };
  Counts a = Take();
  {
    // GDI objects of three kinds.
    std::vector<zarvek::UniqueGdiObject> gdi;
    for (int i = 0; i < 10; ++i)
      gdi.emplace_back(CreateSolidBrush(RGB(i, 0, 0)));
    for (int i = 0; i < 10; ++i)
      gdi.emplace_back(CreatePen(PS_SOLID, 1, RGB(0, i, 0)));
    for (int i = 0; i < 5; ++i)
      gdi.emplace_back(CreateBitmap(4, 4, 1, 32, nullptr));
    zarvek::UniqueMemoryDc mem(CreateCompatibleDC(nullptr));
    // A window with two children.
    zarvek::UniqueWindow top(CreateWindowExW(0, L"STATIC", L"leak", WS_POPUP, 0,
                                             0, 10, 10, nullptr, nullptr,
                                             nullptr, nullptr));
    CreateWindowExW(0, L"STATIC", L"c1", WS_CHILD, 0, 0, 5, 5, top.get(),
                    nullptr, nullptr, nullptr);
    CreateWindowExW(0, L"STATIC", L"c2", WS_CHILD, 0, 0, 5, 5, top.get(),
                    nullptr, nullptr, nullptr);
    void* block = HeapAlloc(GetProcessHeap(), 0, 200000);
    std::vector<zarvek::UniqueKernelHandle> events;
    for (int i = 0; i < 7; ++i)
      events.emplace_back(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    Counts b = Take();
    expect("GDI objects (25 + a DC)", b.gdiObjects - a.gdiObjects, 26);
    expect("top-level windows", b.topWindows - a.topWindows, 1);
    expect("child windows", b.childWindows - a.childWindows, 2);
    expect("heap bytes", b.heapBytes - a.heapBytes, 200000, 8192);
    expect("handles", b.handles - a.handles, 7);
    HeapFree(GetProcessHeap(), 0, block);
  }  // what was made above is freed here
  Counts c = Take();
  expect("GDI objects after freeing", c.gdiObjects - a.gdiObjects, 0);
  expect("windows after freeing",
         (c.topWindows + c.childWindows) - (a.topWindows + a.childWindows), 0,
         0);
  expect("handles after freeing", c.handles - a.handles, 0);

  // A soak whose cycles leak one brush each must fail on GDI growth.
  std::vector<zarvek::UniqueGdiObject> leaked;  // freed on return
  SoakResult leaky = RunSoak(dllPath, 2, 10, [&](int) {
    leaked.emplace_back(CreateSolidBrush(RGB(1, 2, 3)));
  });
  std::printf("self-test: leaking soak: %s\n", leaky.verdict.c_str());
  expect("leaking soak's GDI growth",
         leaky.after.gdiObjects - leaky.before.gdiObjects, 10);
  expect("leaking soak fails", leaky.passed ? 0 : 1, 1);
  return ok;
}

}  // namespace validate
