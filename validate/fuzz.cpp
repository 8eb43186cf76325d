#include "fuzz.h"

#include "family/export_table.h"

#include <windows.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <set>

#include "counters.h"
#include "family/ana_base.h"
#include "family/host_records.h"
#include "foreign_object.h"
#include "ref_host.h"
#include "support/fpu.h"
#include "support/handles.h"

namespace validate {

namespace {

using refhost::Host;
using zarvek::TAnaBase;
using zarvek::TAnaCombiBase;

// ---- the generator ----

struct Rng {
  uint64_t s;
  // The seed is mixed before it starts the sequence: seeds next to each
  // other must not give one stream shifted by a draw.
  explicit Rng(uint64_t seed)
      : s(Mix(seed * 0xD1B54A32D192ED03ull + 0x8CB92BA72F3D8DD7ull)) {}
  static uint64_t Mix(uint64_t z) {
    z = (z ^ (z >> 33)) * 0xFF51AFD7ED558CCDull;
    z = (z ^ (z >> 33)) * 0xC4CEB9FE1A85EC53ull;
    return z ^ (z >> 33);
  }
  uint64_t Next() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int32_t Below(int32_t n) { return static_cast<int32_t>(Next() % n); }
  template <typename T, size_t N>
  T Pick(const T (&table)[N]) {
    return table[Below(static_cast<int32_t>(N))];
  }
  bool Chance(int percent) { return Below(100) < percent; }
};

enum Op {
  OpOpen,
  OpStart,
  OpClose,
  OpDown,
  OpMove,
  OpUp,
  OpDrag,
  OpKey,
  OpWheel,
  OpVersion,
  OpAnswer,
  OpClickTool,
  OpFocusTool,
  OpTypeTool,
  OpCloseTool,
  OpClickPaste,
  OpClosePaste,
  OpHostDelete,
  OpHostForeign,
  OpHostHeader,
  OpHostAppend,
  OpHostPanels,
  OpHostSelect,
  OpHostDraw,
  OpHostHitTest,
  OpPump,
  OpRepaint,
  OpCount
};

const int32_t kEdgeCoords[] = {0,      1,         -1,        32767, -32767,
                               -32768, INT32_MAX, INT32_MIN, -9999, 511,
                               512,    255,       256,       65535};
const int32_t kEdgePanels[] = {-1, 25, 26, 1000, INT32_MIN, INT32_MAX};
const int32_t kToolButtons[] = {
    refhost::toolctl::NoSetSpeedButton, refhost::toolctl::Dist2SpeedButton,
    refhost::toolctl::Dist2SpeedButton, refhost::toolctl::Dist3SpeedButton,
    refhost::toolctl::Dist3SpeedButton, refhost::toolctl::NoSetSpeedButton,
    refhost::toolctl::BkStsCheckBox,    refhost::toolctl::DeleteBtn,
    refhost::toolctl::ResetBtn,         refhost::toolctl::CloseBtn,
    refhost::toolctl::P2PasteButton,    refhost::toolctl::P3PasteButton,
    refhost::toolctl::PageControl1,     refhost::toolctl::DummyButton};
const int32_t kFocusTargets[] = {
    refhost::toolctl::Dist2SXEdit,    refhost::toolctl::Dist3EY2Edit,
    refhost::toolctl::BkStsCheckBox,  refhost::toolctl::PageControl1,
    refhost::toolctl::P2PreviewImage, refhost::toolctl::DeleteBtn};
const int32_t kEdits[] = {
    refhost::toolctl::Dist2SXEdit,  refhost::toolctl::Dist2SYEdit,
    refhost::toolctl::Dist2EXEdit,  refhost::toolctl::Dist2EYEdit,
    refhost::toolctl::Dist3SX1Edit, refhost::toolctl::Dist3SY1Edit,
    refhost::toolctl::Dist3EX1Edit, refhost::toolctl::Dist3EY1Edit,
    refhost::toolctl::Dist3EX2Edit, refhost::toolctl::Dist3EY2Edit};
const int32_t kPasteControls[] = {refhost::pastectl::ClickImgRadioButton,
                                  refhost::pastectl::SelectImgRadioButton,
                                  refhost::pastectl::PasteSelImgExecButton,
                                  refhost::pastectl::PasteSelImgExecButton,
                                  refhost::pastectl::CloseButton,
                                  refhost::pastectl::PasteFigImage};
const std::wstring kTexts[] = {L"",     L"-",
                               L"+",    L"99999999999",
                               L"abc",  std::wstring(300, L'7'),
                               L"12",   L"-5",
                               L"+300", L" 1",
                               L"0x10", L"\xFF11\xFF12",
                               L"1e5",  L"-2147483648",
                               L"100",  L"-100",
                               L"0"};
const uint16_t kKeys[] = {46,  46,  46, 27,     13, 8,      9,
                          'A', '0', 0,  0xFFFF, 16, 0x2E00, 32};
// The exports that only answer, from the family's export table.
enum class Role { Work, Answer };
struct ExportRow {
  const char* name;
  Role role;
};
#define ZV_ROW(name, ordinal, bytes, result, role) {#name, Role::role},
constexpr ExportRow kExportRows[] = {ZARVEK_EXPORT_TABLE(ZV_ROW)};
#undef ZV_ROW
constexpr int CountAnswers() {
  int n = 0;
  for (const ExportRow& r : kExportRows) n += r.role == Role::Answer;
  return n;
}
struct AnswerList {
  const char* names[CountAnswers()] = {};
  constexpr AnswerList() {
    int n = 0;
    for (const ExportRow& r : kExportRows)
      if (r.role == Role::Answer) names[n++] = r.name;
  }
};
constexpr AnswerList kAnswerList;
constexpr const char* const (&kAnswerExports)[CountAnswers()] =
    kAnswerList.names;

int32_t Coord(Rng& r) {
  if (r.Chance(78)) return r.Below(560) - 20;
  return r.Pick(kEdgeCoords);
}
int32_t Panel(Rng& r) {
  int c = r.Below(100);
  if (c < 72) return r.Below(3);
  if (c < 88) return r.Below(26);
  return r.Pick(kEdgePanels);
}
int32_t Button(Rng& r) {
  int c = r.Below(100);
  if (c < 72) return 0;
  if (c < 82) return 1;
  if (c < 92) return 2;
  return c < 96 ? 3 : 255;
}
int32_t Shift(Rng& r) {
  int c = r.Below(100);
  if (c < 72) return 0;
  if (c < 92) return 1;
  return c < 96 ? 0xFE : 0xFF;
}

// The arguments of each operation, drawn from the generator.
void MakeOpen(Rng& r, int32_t* a) {
  const int32_t kinds[] = {8, 8, 8, 8, 8, 9, 10, 0};
  a[0] = r.Pick(kinds);
  a[1] = r.Chance(80) ? 77 : static_cast<int32_t>(r.Next());
}

void MakeClose(Rng& r, int32_t* a) {
  const int32_t modes[] = {0, 0, 1, 1, 2, 255};
  a[0] = r.Pick(modes);
}

// A press or a release.
void MakeButton(Rng& r, int32_t* a) {
  a[0] = Panel(r), a[1] = Coord(r), a[2] = Coord(r), a[3] = Button(r),
  a[4] = Shift(r);
}

void MakeMove(Rng& r, int32_t* a) {
  a[0] = Panel(r), a[1] = Coord(r), a[2] = Coord(r), a[3] = Shift(r);
}

void MakeDrag(Rng& r, int32_t* a) {
  // A press, a few moves and (mostly) a release on one panel.
  a[0] = r.Chance(90) ? r.Below(3) : Panel(r);
  a[1] = Coord(r), a[2] = Coord(r), a[3] = Coord(r), a[4] = Coord(r);
  a[5] = (r.Below(6) + 1) | (r.Chance(85) ? 0x100 : 0) | (Button(r) << 16) |
         (Shift(r) << 24);
}

void MakeKey(Rng& r, int32_t* a) { a[0] = r.Pick(kKeys), a[1] = Shift(r); }

void MakeWheel(Rng& r, int32_t* a) { a[0] = r.Below(256); }

void MakeAnswer(Rng& r, int32_t* a) {
  a[0] = r.Below(
      static_cast<int32_t>(sizeof kAnswerExports / sizeof kAnswerExports[0]));
  a[1] = static_cast<int32_t>(r.Next());
  a[2] = static_cast<int32_t>(r.Next());
}

void MakeClickTool(Rng& r, int32_t* a) { a[0] = r.Pick(kToolButtons); }

void MakeFocusTool(Rng& r, int32_t* a) { a[0] = r.Pick(kFocusTargets); }

void MakeTypeTool(Rng& r, int32_t* a) {
  a[0] = r.Pick(kEdits);
  a[1] = r.Below(static_cast<int32_t>(sizeof kTexts / sizeof kTexts[0]));
  a[2] = r.Below(3);
}

void MakeClickPaste(Rng& r, int32_t* a) {
  // Mostly opening the paste window from the page shown.
  a[0] = r.Chance(45) ? 0 : r.Pick(kPasteControls);
}

void MakeClosePaste(Rng& r, int32_t* a) { a[0] = r.Below(2); }

void MakeHostDelete(Rng& r, int32_t* a) {
  a[0] = r.Below(1 << 20), a[1] = r.Below(1 << 20);
}

void MakeHostForeign(Rng& r, int32_t* a) {
  a[0] = r.Below(1 << 20), a[1] = r.Below(8), a[2] = r.Below(2),
  a[3] = r.Below(2);
}

void MakeHostHeader(Rng& r, int32_t* a) {
  a[0] = r.Below(1 << 20), a[1] = r.Below(2), a[2] = r.Below(8),
  a[3] = r.Below(1 << 20);
}

void MakeHostAppend(Rng& r, int32_t* a) {
  a[0] = r.Below(1 << 20), a[1] = r.Below(1 << 20);
}

void MakeHostPanels(Rng& r, int32_t* a) {
  a[0] = r.Chance(70) ? 3 + r.Below(3) : r.Below(26);
  a[1] = static_cast<int32_t>(r.Next());
  a[2] = r.Below(4);
}

void MakeHostSelect(Rng& r, int32_t* a) {
  a[0] = r.Below(1 << 20), a[1] = r.Below(2);
}

void MakeHostDraw(Rng& r, int32_t* a) {
  a[0] = r.Chance(30) ? -1 : r.Below(1 << 20);
}

void MakeHostHitTest(Rng& r, int32_t* a) {
  const int32_t modes[] = {1, 1, 0, 2};
  a[0] = r.Below(1 << 20), a[1] = r.Pick(modes), a[2] = Coord(r),
  a[3] = Coord(r);
}

void MakeRepaint(Rng& r, int32_t* a) { a[0] = Panel(r); }

// ---- the state checks ----

using Answer7 = uint32_t(__stdcall*)(int32_t, int32_t, int32_t, int32_t,
                                     int32_t, int32_t, int32_t);
using Answer2 = uint32_t(__stdcall*)(int32_t, int32_t);

// The x87 word as the host sets and reads it.
constexpr auto ReadCw = &zarvek::FpuScope::ControlWord;
constexpr auto WriteCw = &zarvek::FpuScope::SetControlWord;
uint32_t ReadMxcsr() {
  uint32_t v;
  __asm__ __volatile__("stmxcsr %0" : "=m"(v));
  return v;
}
void WriteMxcsr(uint32_t v) { __asm__ __volatile__("ldmxcsr %0" : : "m"(v)); }

const uint16_t kHostWords[] = {0x1332, 0x033F, 0x027F, 0x037F};
const uint32_t kHostMxcsr[] = {0x1F80, 0x9FC0, 0x7F80, 0x3F80};

const char kIniOriginal[] =
    "; settings shared by the family\r\n"
    "[Other]\r\n"
    "Key=Value with  two blanks\r\n"
    "\r\n"
    "[CombiInfo]\r\n"
    "BkSts=0\r\n"
    "Extra=keep me\r\n"
    "[Tail]\r\n"
    "x=1";

// The text with the value of BkSts in [CombiInfo] taken out.
std::string WithoutBkSts(std::string s) {
  size_t at = s.find("BkSts=");
  if (at == std::string::npos) return s;
  size_t end = at + 6;
  while (end < s.size() && (s[end] == '-' || (s[end] >= '0' && s[end] <= '9')))
    ++end;
  s.erase(at + 6, end - at - 6);
  return s;
}

bool ReadWhole(const wchar_t* path, std::string* out) {
  zarvek::UniqueFile f(CreateFileW(path, GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
  if (!f) return false;
  char buf[4096];
  DWORD n = 0;
  out->clear();
  while (ReadFile(f.get(), buf, sizeof buf, &n, nullptr) && n)
    out->append(buf, n);
  return true;
}

void WriteWhole(const wchar_t* path, const std::string& s) {
  zarvek::UniqueFile f(
      CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  if (!f) return;
  DWORD n = 0;
  WriteFile(f.get(), s.data(), static_cast<DWORD>(s.size()), &n, nullptr);
}

// ---- the report of a failing run, also from the exception handler ----

struct Recorder {
  uint64_t seed = 0;
  int stepIndex = -1;  // index into the sequence
  int stepNumber = 0;  // steps run so far
  const std::vector<Step>* steps = nullptr;
  std::deque<int> last;  // indices of the last steps run
  std::wstring statsFile;
  RunTotals* totals = nullptr;
  bool quiet = false;
};
Recorder g_rec;

void WriteStats(const RunTotals& t) {
  if (g_rec.statsFile.empty()) return;
  char buf[512];
  std::string kind = t.failKind;
  for (char& c : kind)
    if (c == ' ') c = '_';
  int n = std::snprintf(
      buf, sizeof buf,
      "steps=%lld calls=%lld cw=%lld breaks=%lld crashes=%lld escapes=%lld "
      "seconds=%.3f failstep=%d kind=%s\n",
      static_cast<long long>(t.steps), static_cast<long long>(t.calls),
      static_cast<long long>(t.cwChanges),
      static_cast<long long>(t.invariantBreaks),
      static_cast<long long>(t.crashes), static_cast<long long>(t.escapes),
      t.seconds, t.failStep, kind.empty() ? "-" : kind.c_str());
  zarvek::UniqueFile f(CreateFileW(g_rec.statsFile.c_str(), GENERIC_WRITE, 0,
                                   nullptr, CREATE_ALWAYS, 0, nullptr));
  if (!f) return;
  DWORD w = 0;
  WriteFile(f.get(), buf, static_cast<DWORD>(n), &w, nullptr);
}

void PrintReport(const char* kind, const std::string& text) {
  if (g_rec.quiet) return;
  std::fprintf(stderr, "FAIL seed %llu, step %d (sequence index %d): %s: %s\n",
               static_cast<unsigned long long>(g_rec.seed), g_rec.stepNumber,
               g_rec.stepIndex, kind, text.c_str());
  if (g_rec.steps) {
    std::fprintf(stderr, "last steps before it (sequence index: step):\n");
    for (int i : g_rec.last)
      std::fprintf(stderr, "  %6d: %s\n", i,
                   DescribeStep((*g_rec.steps)[i]).c_str());
  }
  std::fflush(stderr);
}

bool Fatal(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_STACK_OVERFLOW:
    case 0xC0000409:  // stack buffer overrun / fail fast
      return true;
    default:
      return false;
  }
}

LONG CALLBACK OnException(EXCEPTION_POINTERS* ep) {
  DWORD code = ep->ExceptionRecord->ExceptionCode;
  if (!Fatal(code)) return EXCEPTION_CONTINUE_SEARCH;
  WriteCw(0x037F);
  // The module the faulting address lies in, and the offset in it.
  char module[MAX_PATH] = "?";
  HMODULE m = nullptr;
  void* at = ep->ExceptionRecord->ExceptionAddress;
  if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                             GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         static_cast<LPCSTR>(at), &m)) {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(m, path, MAX_PATH);
    const char* base = path;
    for (DWORD i = 0; i < n; ++i)
      if (path[i] == '\\' || path[i] == '/') base = path + i + 1;
    std::snprintf(module, sizeof module, "%s+0x%lX", base,
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(at) -
                                             reinterpret_cast<uintptr_t>(m)));
  }
  char text[400];
  std::snprintf(text, sizeof text, "exception 0x%08lX at %p (%s)",
                static_cast<unsigned long>(code), at, module);
  if (g_rec.totals) {
    g_rec.totals->crashes++;
    g_rec.totals->failKind = "crash";
    g_rec.totals->failStep = g_rec.stepIndex;
    WriteStats(*g_rec.totals);
  }
  PrintReport("crash", text);
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_CONTINUE_SEARCH;
}

void OnAbort(int) {
  WriteCw(0x037F);
  if (g_rec.totals) {
    g_rec.totals->escapes++;
    g_rec.totals->failKind = "escape";
    g_rec.totals->failStep = g_rec.stepIndex;
    WriteStats(*g_rec.totals);
  }
  PrintReport("escape",
              "the process was aborted (an exception crossed a "
              "boundary that does not throw)");
  TerminateProcess(GetCurrentProcess(), 4);
}

// ---- the run ----

struct ModuleRange {
  uintptr_t lo = 0, hi = 0;
  bool Holds(const void* p) const {
    auto v = reinterpret_cast<uintptr_t>(p);
    return v >= lo && v < hi;
  }
};

ModuleRange RangeOf(HMODULE m) {
  ModuleRange r;
  if (!m) return r;
  auto* base = reinterpret_cast<const uint8_t*>(m);
  auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  r.lo = reinterpret_cast<uintptr_t>(base);
  r.hi = r.lo + nt->OptionalHeader.SizeOfImage;
  return r;
}

class Runner {
 public:
  Runner(const RunOptions& opt, RunTotals* totals) : opt_(opt), t_(*totals) {}

  bool Init(const std::wstring& dllPath);
  // Runs one step; false (with t_.failKind set) when an invariant broke.
  bool Run(const Step& s);

 private:
  bool Ours(TAnaBase* obj) const { return Host::ForeignDraws(obj) < 0; }
  int Images() { return host_.ImageCount(); }
  bool Fail(const std::string& kind, const std::string& text) {
    t_.failKind = kind;
    t_.failText = text;
    return false;
  }
  void Call(uint8_t result, const char* what) {
    ++t_.calls;
    if (result != 1 && badResult_.empty()) badResult_ = what;
  }
  void DrawAll(int image);
  void Exec(const Step& s);

 public:
  // The operations, one a row of the operation table.
  void RunOpen(const int32_t* a);
  void RunStart(const int32_t* a);
  void RunClose(const int32_t* a);
  void RunDown(const int32_t* a);
  void RunMove(const int32_t* a);
  void RunUp(const int32_t* a);
  void RunDrag(const int32_t* a);
  void RunKey(const int32_t* a);
  void RunWheel(const int32_t* a);
  void RunVersion(const int32_t* a);
  void RunAnswer(const int32_t* a);
  void RunClickTool(const int32_t* a);
  void RunFocusTool(const int32_t* a);
  void RunTypeTool(const int32_t* a);
  void RunCloseTool(const int32_t* a);
  void RunClickPaste(const int32_t* a);
  void RunClosePaste(const int32_t* a);
  void RunHostDelete(const int32_t* a);
  void RunHostForeign(const int32_t* a);
  void RunHostHeader(const int32_t* a);
  void RunHostAppend(const int32_t* a);
  void RunHostPanels(const int32_t* a);
  void RunHostSelect(const int32_t* a);
  void RunHostDraw(const int32_t* a);
  void RunHostHitTest(const int32_t* a);
  void RunPump(const int32_t* a);
  void RunRepaint(const int32_t* a);

 private:
  bool Check();
  void Recount(int image);
  void Trim();

  const RunOptions& opt_;
  RunTotals& t_;
  Host host_;
  ModuleRange dll_;
  uint16_t cw_ = 0, cwRead_ = 0;
  uint32_t mxcsr_ = 0, mxcsrRead_ = 0;
  std::string badResult_;
  // Objects of an image whose size the host changed after they were
  // placed: their points were inside the old size.
  std::map<int, std::set<const void*>> resized_;
  // Copies pasted onto an image: pasting keeps the source's coordinates
  // even where they lie outside a smaller target.
  std::map<int, std::set<const void*>> pasted_;
  // Every image's entries at the last check.
  std::map<int, std::set<const void*>> seen_;
  bool pasteOpenBefore_ = false;
  // The host's controls are disabled by the plug-in: the last host-controls
  // message disabled them, and no quiet close handed them back to the
  // host since.
  bool locked_ = false;
  // How this step's host-controls messages broke their pairing; "" when
  // they did not.
  std::string pairing_;
  bool endedBefore_ = false;
  bool ended_ = false;  // this step ended the analysis in the normal way
  std::wstring ini_;
};

bool Runner::Init(const std::wstring& dllPath) {
  if (!host_.Load(dllPath)) return false;
  dll_ = RangeOf(host_.Module());
  cw_ = kHostWords[opt_.seed % 4];
  mxcsr_ = kHostMxcsr[(opt_.seed / 4) % 4];
  ini_ = L".\\AnaCombiInfo.ini";
  WriteWhole(ini_.c_str(), kIniOriginal);
  refhost::ImageSetup a;
  a.fileName = "first.tif";
  host_.AddImage(a);
  refhost::ImageSetup b;
  b.fileName = "second.tif";
  b.width = 300, b.height = 200, b.viewWidth = 600, b.viewHeight = 400;
  b.viewMagnification = 2000;
  host_.AddImage(b);
  refhost::ImageSetup c;
  c.fileName = "third.tif";
  c.width = 256, c.height = 256;
  c.viewOrientation = 1;
  c.picture = refhost::Picture::Fill;
  host_.AddImage(c);
  host_.SetPanels({0, 1, 2});
  return true;
}

void Runner::Recount(int image) {
  zarvek::ImageRecord* rec = host_.Image(image);
  refhost::RefList* list = host_.Objects(image);
  if (!rec || !list) return;
  int n = 0;
  for (int32_t i = 0; i < list->Count; ++i)
    if (refhost::IsFamilyCombi(static_cast<TAnaBase*>(list->At(i)))) ++n;
  rec->CombiCount = n;
}

void Runner::DrawAll(int image) {
  refhost::RefList* list = host_.Objects(image);
  if (!list) return;
  for (int32_t i = 0; i < list->Count; ++i) {
    void* obj = list->At(i);
    zarvek::call::Draw(obj);
    ++t_.calls;
  }
}

// How a step of each operation is described in the logs, where the
// plain name and arguments would not do.
std::string DescribeType(const int32_t* a) {
  char buf[256];
  std::string t;
  for (wchar_t c : kTexts[a[1]]) t += c < 128 ? static_cast<char>(c) : '?';
  if (t.size() > 24)
    t = t.substr(0, 12) + "...(" + std::to_string(t.size()) + ")";
  const char* ends[] = {"", " enter", " leave"};
  std::snprintf(buf, sizeof buf, "type %d \"%s\"%s", a[0], t.c_str(),
                ends[a[2]]);
  return buf;
}
std::string DescribeAnswer(const int32_t* a) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "answer %s %d %d", kAnswerExports[a[0]], a[1],
                a[2]);
  return buf;
}
std::string DescribeDrag(const int32_t* a) {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "drag panel=%d (%d,%d)->(%d,%d) moves=%d release=%d "
                "button=%d shift=%d",
                a[0], a[1], a[2], a[3], a[4], a[5] & 0xFF, (a[5] >> 8) & 1,
                (a[5] >> 16) & 0xFF, (a[5] >> 24) & 0xFF);
  return buf;
}

// The operations, one a row in the order of Op: the name in the logs,
// the relative weight, how the arguments are drawn (none:
// no arguments), how it runs and how a step is described (none: its name
// and arguments).
struct OpRow {
  const char* name;
  int weight;
  void (*make)(Rng& r, int32_t* a);
  void (Runner::*run)(const int32_t* a);
  std::string (*describe)(const int32_t* a);
};
const OpRow kOps[] = {
    {"open", 14, MakeOpen, &Runner::RunOpen, nullptr},
    {"start", 18, nullptr, &Runner::RunStart, nullptr},
    {"close", 12, MakeClose, &Runner::RunClose, nullptr},
    {"down", 110, MakeButton, &Runner::RunDown, nullptr},
    {"move", 190, MakeMove, &Runner::RunMove, nullptr},
    {"up", 100, MakeButton, &Runner::RunUp, nullptr},
    {"drag", 60, MakeDrag, &Runner::RunDrag, DescribeDrag},
    {"key", 30, MakeKey, &Runner::RunKey, nullptr},
    {"wheel", 5, MakeWheel, &Runner::RunWheel, nullptr},
    {"version", 4, nullptr, &Runner::RunVersion, nullptr},
    {"answer", 10, MakeAnswer, &Runner::RunAnswer, DescribeAnswer},
    {"click", 90, MakeClickTool, &Runner::RunClickTool, nullptr},
    {"focus", 15, MakeFocusTool, &Runner::RunFocusTool, nullptr},
    {"type", 45, MakeTypeTool, &Runner::RunTypeTool, DescribeType},
    {"close-tool", 6, nullptr, &Runner::RunCloseTool, nullptr},
    {"paste-click", 30, MakeClickPaste, &Runner::RunClickPaste, nullptr},
    {"paste-close", 10, MakeClosePaste, &Runner::RunClosePaste, nullptr},
    {"host-delete", 25, MakeHostDelete, &Runner::RunHostDelete, nullptr},
    {"host-foreign", 18, MakeHostForeign, &Runner::RunHostForeign, nullptr},
    {"host-header", 25, MakeHostHeader, &Runner::RunHostHeader, nullptr},
    {"host-append", 4, MakeHostAppend, &Runner::RunHostAppend, nullptr},
    {"host-panels", 8, MakeHostPanels, &Runner::RunHostPanels, nullptr},
    {"host-select", 10, MakeHostSelect, &Runner::RunHostSelect, nullptr},
    {"host-draw", 40, MakeHostDraw, &Runner::RunHostDraw, nullptr},
    {"host-hittest", 40, MakeHostHitTest, &Runner::RunHostHitTest, nullptr},
    {"pump", 10, nullptr, &Runner::RunPump, nullptr},
    {"repaint", 30, MakeRepaint, &Runner::RunRepaint, nullptr},
};
static_assert(sizeof kOps / sizeof kOps[0] == OpCount, "a row per operation");

int PickOp(Rng& r) {
  static const int total = [] {
    int t = 0;
    for (const OpRow& row : kOps) t += row.weight;
    return t;
  }();
  int v = r.Below(total);
  for (int op = 0; op < OpCount; ++op) {
    if (v < kOps[op].weight) return op;
    v -= kOps[op].weight;
  }
  return OpPump;
}

Step Make(Rng& r) {
  Step s;
  s.op = PickOp(r);
  for (int32_t& a : s.a) a = 0;
  if (kOps[s.op].make) kOps[s.op].make(r, s.a);
  return s;
}

// The operations as the host performs them.
void Runner::RunOpen(const int32_t* a) {
  Call(host_.Open(a[0], a[1]), "OpenAnalysis");
}

void Runner::RunStart(const int32_t*) { Call(host_.Start(), "StartAnalysis"); }

void Runner::RunClose(const int32_t* a) {
  Call(host_.Close(static_cast<uint8_t>(a[0])), "CloseAnalysis");
}

void Runner::RunDown(const int32_t* a) {
  Call(host_.MouseDown(a[0], a[1], a[2], static_cast<uint8_t>(a[3]),
                       static_cast<uint8_t>(a[4])),
       "ImageMouseOn");
}

void Runner::RunMove(const int32_t* a) {
  Call(host_.MouseMove(a[0], a[1], a[2], static_cast<uint8_t>(a[3])),
       "ImageMouseMove");
}

void Runner::RunUp(const int32_t* a) {
  Call(host_.MouseUp(a[0], a[1], a[2], static_cast<uint8_t>(a[3]),
                     static_cast<uint8_t>(a[4])),
       "ImageMouseOff");
}

void Runner::RunDrag(const int32_t* a) {
  const int moves = a[5] & 0xFF;
  const bool release = (a[5] & 0x100) != 0;
  const auto button = static_cast<uint8_t>((a[5] >> 16) & 0xFF);
  const auto shift = static_cast<uint8_t>((a[5] >> 24) & 0xFF);
  Call(host_.MouseDown(a[0], a[1], a[2], button, shift), "ImageMouseOn");
  host_.Pump();
  for (int k = 1; k <= moves; ++k) {
    int64_t x = a[1] + (static_cast<int64_t>(a[3]) - a[1]) * k / moves;
    int64_t y = a[2] + (static_cast<int64_t>(a[4]) - a[2]) * k / moves;
    Call(host_.MouseMove(a[0], static_cast<int32_t>(x), static_cast<int32_t>(y),
                         shift),
         "ImageMouseMove");
    host_.Pump();
  }
  if (release)
    Call(host_.MouseUp(a[0], a[3], a[4], button, shift), "ImageMouseOff");
}

void Runner::RunKey(const int32_t* a) {
  Call(host_.KeyDown(static_cast<uint16_t>(a[0]), static_cast<uint8_t>(a[1])),
       "KeyDown");
}

void Runner::RunWheel(const int32_t* a) {
  uint8_t flag = static_cast<uint8_t>(a[0]);
  Call(host_.Wheel(flag), "ImageWheel");
  if (flag != 0 && badResult_.empty()) badResult_ = "ImageWheel flag";
}

void Runner::RunVersion(const int32_t*) {
  char buf[12];
  std::memset(buf, 'x', sizeof buf);
  host_.GetVersionNo(buf);
  ++t_.calls;
  if (std::memcmp(buf, "1.1.1.0xxxxx", 12) != 0 && badResult_.empty())
    badResult_ = "GetVersionNo";
}

void Runner::RunAnswer(const int32_t* a) {
  const char* name = kAnswerExports[a[0]];
  FARPROC f = host_.Export(name);
  ++t_.calls;
  if (!f) {
    badResult_ = name;
    return;
  }
  uint32_t r;
  if (std::strcmp(name, "CreateAnaObj") == 0)
    r = reinterpret_cast<Answer2>(reinterpret_cast<void*>(f))(a[1], a[2]);
  else
    r = reinterpret_cast<Answer7>(reinterpret_cast<void*>(f))(
        a[1], a[2], a[1], a[2], a[1], a[2], a[1]);
  bool zero = std::strcmp(name, "EditOpenAna") == 0 ||
              std::strcmp(name, "GetNowImage") == 0 ||
              std::strcmp(name, "CreateAnaObj") == 0;
  if ((zero ? r != 0 : (r & 0xFF) != 1) && badResult_.empty())
    badResult_ = name;
}

void Runner::RunClickTool(const int32_t* a) {
  host_.ClickTool(a[0]);
  ++t_.calls;
}

void Runner::RunFocusTool(const int32_t* a) {
  host_.FocusTool(a[0]);
  ++t_.calls;
}

void Runner::RunTypeTool(const int32_t* a) {
  const refhost::TypeEnd ends[] = {
      refhost::TypeEnd::None, refhost::TypeEnd::Enter, refhost::TypeEnd::Leave};
  host_.TypeTool(a[0], kTexts[a[1]], ends[a[2]]);
  ++t_.calls;
}

void Runner::RunCloseTool(const int32_t*) {
  host_.CloseToolWindow();
  ++t_.calls;
}

void Runner::RunClickPaste(const int32_t* a) {
  if (a[0] == 0) {
    // The paste button of whichever page is shown.
    if (host_.ClickTool(refhost::toolctl::P2PasteButton) !=
        refhost::UiResult::Done)
      host_.ClickTool(refhost::toolctl::P3PasteButton);
  } else {
    host_.ClickPaste(a[0]);
  }
  ++t_.calls;
}

void Runner::RunClosePaste(const int32_t* a) {
  if (a[0] == 0)
    host_.ClickPaste(refhost::pastectl::CloseButton);
  else
    host_.ClosePasteWindow();
  ++t_.calls;
}

void Runner::RunHostDelete(const int32_t* a) {
  int image = a[0] % std::max(1, Images());
  refhost::RefList* list = host_.Objects(image);
  if (!list || list->Count == 0) return;
  int32_t index = a[1] % list->Count;
  list->Delete(index);
  Recount(image);
}

void Runner::RunHostForeign(const int32_t* a) {
  int image = a[0] % std::max(1, Images());
  struct Kind {
    int32_t id;
    const char* names[2];
  };
  const Kind kinds[] = {
      {10, {"TCrossScale", "TGridScale"}}, {10, {"TCrossScale", "TGridScale"}},
      {10, {"TGridScale", "TCrossScale"}}, {9, {"TOvRoiInfo", "TMnRoiInfo"}},
      {8, {"TDist2Info", "TDist3Info"}},   {3, {"TLineInfo", "TTextInfo"}},
      {10, {"TScaleBar", "tcrossscale"}},  {0, {"TAnaBase", "TAnaCombiBase"}}};
  const Kind& k = kinds[a[1]];
  host_.AddForeignObject(image, k.id, k.names[a[2]], a[3] != 0);
}

void Runner::RunHostHeader(const int32_t* a) {
  int image = a[0] % std::max(1, Images());
  zarvek::ImageRecord* rec = host_.Image(image);
  if (!rec) return;
  zarvek::ImageHeader& h = a[1] ? rec->ViewHdr : rec->ImageHdr;
  const int16_t mags[] = {0, 1, -1000, 500, 1000, 1000, 2000, 32767};
  const float cals[] = {0.0f, 0.5f, 1.0f, -1.0f, 1e-30f, 1e30f, 0.25f};
  const float poss[] = {0.0f, -100.0f, -1e6f, 100.5f, 1e6f, 32767.0f, 7.0f};
  const double frees[] = {0, 30, 45, 90, 180, -45, 359.5, 1e-9};
  const int16_t sizes[] = {0, 1, 2, 100, 512, 1000};
  const int v = a[3];
  switch (a[2]) {
    case 0:
      h.Magnification = mags[v % 8];
      break;
    case 1:
      h.Calibration = cals[v % 7];
      break;
    case 2:
      h.PosX = poss[v % 7];
      break;
    case 3:
      h.PosY = poss[v % 7];
      break;
    case 4:
      h.Orientation = static_cast<int16_t>(v % 8);
      break;
    case 5:
      h.FreeAngle = frees[v % 8];
      break;
    case 6:
    case 7: {
      int16_t& field = a[2] == 6 ? h.Width : h.Height;
      field = sizes[v % 6];
      if (!a[1]) {
        // Measurements placed before keep the points of the old size.
        refhost::RefList* list = host_.Objects(image);
        for (int32_t i = 0; list && i < list->Count; ++i)
          resized_[image].insert(list->At(i));
      }
      break;
    }
  }
}

void Runner::RunHostAppend(const int32_t* a) {
  if (Images() >= 12) return;
  refhost::ImageSetup st;
  const char* names[] = {"new.tif", "NEW.BMP",      "new.bmp.tif",
                         "",        "dir.bmp\\pic", "a.b.c"};
  const int sizes[] = {1, 2, 64, 300, 512};
  st.fileName = names[a[0] % 6];
  st.width = sizes[a[1] % 5];
  st.height = sizes[(a[1] / 5) % 5];
  st.viewOrientation = static_cast<int16_t>((a[0] / 6) % 8);
  st.picture = refhost::Picture::Fill;
  // One image in four comes without an object list, as a host may add it.
  st.objectList = (a[1] / 25) % 4 != 0;
  host_.AddImage(st);
}

void Runner::RunHostPanels(const int32_t* a) {
  Rng r(static_cast<uint32_t>(a[1]));
  std::vector<int> panels(a[0]);
  for (int& p : panels) p = r.Chance(85) ? r.Below(std::min(Images(), 25)) : -1;
  host_.SetPanels(panels);
  if (a[2] == 0) {
    std::vector<int> slots(25);
    for (int& s2 : slots) s2 = r.Chance(90) ? r.Below(Images()) : -1;
    host_.SetSlotImages(slots);
  } else if (a[2] == 1) {
    std::vector<int> slots;
    for (int i = 0; i < 25; ++i) slots.push_back(i);
    host_.SetSlotImages(slots);
  }
}

void Runner::RunHostSelect(const int32_t* a) {
  zarvek::ImageRecord* rec = host_.Image(a[0] % std::max(1, Images()));
  if (rec) rec->HostSelected = static_cast<uint8_t>(a[1]);
}

void Runner::RunHostDraw(const int32_t* a) {
  if (a[0] < 0) {
    for (int i = 0; i < Images(); ++i) DrawAll(i);
  } else {
    DrawAll(a[0] % std::max(1, Images()));
  }
}

void Runner::RunHostHitTest(const int32_t* a) {
  int image = a[0] % std::max(1, Images());
  refhost::RefList* list = host_.Objects(image);
  for (int32_t i = 0; list && i < list->Count; ++i) {
    auto* obj = static_cast<TAnaBase*>(list->At(i));
    if (!Ours(obj)) continue;
    int16_t cursor = 0x5555;
    int32_t part = 0x55555555;
    zarvek::call::HitTest(obj, a[1], a[2], a[3], &cursor, &part);
    ++t_.calls;
  }
}

void Runner::RunPump(const int32_t*) { return; }

void Runner::RunRepaint(const int32_t* a) { host_.Repaint(a[0]); }

void Runner::Exec(const Step& s) { (this->*kOps[s.op].run)(s.a); }

// A host's lists do not grow without end over a day: past 40 entries it
// deletes the oldest ones (as a user clearing an image would), which
// keeps a long run's steps equally cheap. Its message log goes likewise.
void Runner::Trim() {
  for (const refhost::LoggedMessage& m : host_.Log()) {
    if (m.msg != zarvek::kMsgHostControls) continue;
    // The messages pair: an enabling one only after a disabling one, and
    // no second disabling one before the enabling one.
    const bool disabling = m.wParam == 1;
    if (disabling == locked_ && pairing_.empty())
      pairing_ = disabling ? "the host's controls were disabled twice"
                           : "the host's controls were enabled without a "
                             "disabling message before";
    locked_ = disabling;
  }
  host_.TakeLog();
  for (int image = 0; image < Images(); ++image) {
    refhost::RefList* list = host_.Objects(image);
    while (list->Count > 40) list->Delete(0);
    Recount(image);
  }
}

bool Runner::Check() {
  char buf[256];
  // The control words the host set come back.
  if (cwRead_ != ReadCw() || mxcsrRead_ != ReadMxcsr()) {
    std::snprintf(buf, sizeof buf,
                  "x87 control word 0x%04X / MXCSR 0x%08lX set, 0x%04X / "
                  "0x%08lX returned",
                  cwRead_, static_cast<unsigned long>(mxcsrRead_), ReadCw(),
                  static_cast<unsigned long>(ReadMxcsr()));
    ++t_.cwChanges;
    WriteCw(0x037F);
    return Fail("control-word", buf);
  }
  WriteCw(0x037F);
  WriteMxcsr(0x1F80);
  if (!badResult_.empty())
    return Fail("result", badResult_ + " answered wrongly");
  if (ended_ && locked_)
    return Fail("host-locked",
                "the analysis ended with the host's controls still disabled");
  if (!pairing_.empty()) return Fail("host-controls", pairing_);
  if (host_.ListErrors() != 0)
    return Fail("list", "a Delete call named an index outside its list");
  const bool pasting = pasteOpenBefore_ || host_.PasteWnd() != nullptr;
  for (int image = 0; image < Images(); ++image) {
    zarvek::ImageRecord* rec = host_.Image(image);
    refhost::RefList* list = host_.Objects(image);
    int combis = 0;
    // Bring the exemptions up to date: entries gone from the list lose
    // theirs (their address may come back as another object), new ones
    // made while the paste window was open are pasted copies.
    std::set<const void*> now;
    for (int32_t i = 0; i < list->Count; ++i) now.insert(list->At(i));
    for (auto* m : {&resized_[image], &pasted_[image]})
      for (auto it = m->begin(); it != m->end();)
        it = now.count(*it) ? std::next(it) : m->erase(it);
    if (pasting)
      for (const void* p : now)
        if (!seen_[image].count(p)) pasted_[image].insert(p);
    seen_[image].swap(now);
    for (int32_t i = 0; i < list->Count; ++i) {
      auto* obj = static_cast<TAnaBase*>(list->At(i));
      std::snprintf(buf, sizeof buf, "image %d entry %d (%p)", image, i,
                    static_cast<void*>(obj));
      if (!obj) return Fail("list", std::string(buf) + " is null");
      if (Ours(obj)) {
        // One of the plug-in's measurements: a live block of the heap,
        // its table and slots in the plug-in's image.
        if (HeapBlockSize(obj) < sizeof(TAnaCombiBase) + 16)
          return Fail("list", std::string(buf) + " is no live heap block");
        const void* cls = zarvek::vcl::ClassOf(obj);
        if (!dll_.Holds(cls) || !zarvek::vcl::IsClassPointer(cls) ||
            !dll_.Holds(zarvek::vcl::Entry<const void*>(
                cls, zarvek::vcl::at::Destroy)) ||
            !dll_.Holds(zarvek::vcl::SlotOf(cls, zarvek::slot::Draw)) ||
            !dll_.Holds(zarvek::vcl::SlotOf(cls, zarvek::slot::Calculate)))
          return Fail("list", std::string(buf) + " has no readable table");
        const std::string name = refhost::ClassNameOf(obj);
        const bool two = name == "TDist2Info";
        const bool three = name == "TDist3Info";
        if (!two && !three)
          return Fail("list", std::string(buf) + " has an unknown class name");
        if (obj->OwnerImage != rec)
          return Fail("list", std::string(buf) + " names another owner image");
        // A finished measurement's points lie inside its image.
        const auto* bytes = reinterpret_cast<const uint8_t*>(obj);
        int32_t place;
        std::memcpy(&place, bytes + refhost::off::PlaceState, 4);
        const int w = rec->ImageHdr.Width, h = rec->ImageHdr.Height;
        if (place == 0 && w > 0 && h > 0 && !resized_[image].count(obj) &&
            !pasted_[image].count(obj)) {
          const int n = two ? 2 : 3;
          const int at = two ? refhost::off::D2X1 : refhost::off::D3X1;
          for (int p = 0; p < n; ++p) {
            int32_t x, y;
            std::memcpy(&x, bytes + at + 8 * p, 4);
            std::memcpy(&y, bytes + at + 8 * p + 4, 4);
            if (p == 2 && x == -9999) continue;
            if (x < 0 || y < 0 || x >= w || y >= h) {
              std::snprintf(buf, sizeof buf,
                            "image %d entry %d: point %d (%d, %d) outside "
                            "%d x %d",
                            image, i, p + 1, x, y, w, h);
              return Fail("points", buf);
            }
          }
        }
      }
      if (refhost::IsFamilyCombi(obj)) ++combis;
    }
    if (rec->CombiCount != combis || combis > 4) {
      std::snprintf(buf, sizeof buf,
                    "image %d: CombiCount %d, %d combination objects", image,
                    rec->CombiCount, combis);
      return Fail("combi-count", buf);
    }
    if (!host_.CanvasAsSet(image)) {
      std::snprintf(buf, sizeof buf, "image %d: canvas state changed", image);
      return Fail("canvas", buf);
    }
  }
  // The family's settings file keeps every other byte.
  std::string now;
  if (!ReadWhole(ini_.c_str(), &now))
    return Fail("settings", "the settings file is gone");
  if (WithoutBkSts(now) != WithoutBkSts(kIniOriginal))
    return Fail("settings", "the settings file lost or changed other text");
  return true;
}

double g_opSeconds[OpCount + 1];
int64_t g_opCount[OpCount + 1];

double Clock() {
  LARGE_INTEGER f, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / f.QuadPart;
}

bool Runner::Run(const Step& s) {
  const double t0 = Clock();
  badResult_.clear();
  pairing_.clear();
  // Each step runs with the host's words loaded, as a host's own code
  // would leave them.
  WriteMxcsr(mxcsr_);
  WriteCw(cw_);
  cwRead_ = ReadCw();
  mxcsrRead_ = ReadMxcsr();
  pasteOpenBefore_ = host_.PasteWnd() != nullptr;
  endedBefore_ = host_.AnalysisEnded();
  Exec(s);
  host_.Pump();
  Trim();
  // A quiet close leaves the host's controls to the host, as agreed; any
  // other end of the analysis must give them back.
  ended_ = (s.op == OpClose && s.a[0] == 0) ||
           (!endedBefore_ && host_.AnalysisEnded());
  if (s.op == OpClose && s.a[0] != 0) locked_ = false;
  ++t_.steps;
  const double t1 = Clock();
  g_opSeconds[s.op] += t1 - t0;
  ++g_opCount[s.op];
  const bool ok = Check();
  g_opSeconds[OpCount] += Clock() - t1;
  ++g_opCount[OpCount];
  if (!ok) {
    ++t_.invariantBreaks;
    return false;
  }
  return true;
}

}  // namespace

std::vector<Step> MakeSteps(uint64_t seed, int count) {
  Rng r(seed);
  std::vector<Step> v;
  v.reserve(count);
  for (int i = 0; i < count; ++i) v.push_back(Make(r));
  return v;
}

std::string DescribeStep(const Step& s) {
  if (s.op < 0 || s.op >= OpCount) return "?";
  const OpRow& row = kOps[s.op];
  if (row.describe) return row.describe(s.a);
  char buf[256];
  const int32_t* a = s.a;
  std::snprintf(buf, sizeof buf, "%s %d %d %d %d %d %d", row.name, a[0], a[1],
                a[2], a[3], a[4], a[5]);
  return buf;
}

RunTotals RunSequence(const RunOptions& opt, const std::wstring& dllPath) {
  RunTotals t;
  std::vector<Step> steps = MakeSteps(opt.seed, opt.steps);
  std::vector<int> order = opt.keep;
  if (order.empty())
    for (int i = 0; i < opt.steps; ++i) order.push_back(i);
  g_rec = Recorder();
  g_rec.seed = opt.seed;
  g_rec.steps = &steps;
  g_rec.statsFile = opt.statsFile;
  g_rec.quiet = opt.quiet;
  g_rec.totals = &t;
  if (opt.handler) AddVectoredExceptionHandler(1, OnException);
  std::signal(SIGABRT, OnAbort);
  LARGE_INTEGER f, t0, t1;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t0);
  {
    Runner runner(opt, &t);
    if (!runner.Init(dllPath)) {
      t.failKind = "load";
      t.failText = "the plug-in did not load";
      WriteStats(t);
      return t;
    }
    for (int idx : order) {
      if (idx < 0 || idx >= opt.steps) continue;
      g_rec.stepIndex = idx;
      ++g_rec.stepNumber;
      g_rec.last.push_back(idx);
      if (g_rec.last.size() > 16) g_rec.last.pop_front();
      if (opt.verbose)
        std::printf("%6d: %s\n", idx, DescribeStep(steps[idx]).c_str());
      if (!runner.Run(steps[idx])) {
        t.failStep = idx;
        PrintReport(t.failKind.c_str(), t.failText);
        break;
      }
    }
    WriteCw(0x037F);
    WriteMxcsr(0x1F80);
  }  // the host closes, empties its lists and unloads the plug-in
  if (opt.profile) {
    for (int op = 0; op <= OpCount; ++op)
      std::printf("profile %-14s %8lld steps %9.3f s\n",
                  op < OpCount ? kOps[op].name : "(checks)",
                  static_cast<long long>(g_opCount[op]), g_opSeconds[op]);
  }
  QueryPerformanceCounter(&t1);
  t.seconds = static_cast<double>(t1.QuadPart - t0.QuadPart) / f.QuadPart;
  g_rec.steps = nullptr;
  WriteStats(t);
  g_rec.totals = nullptr;
  return t;
}

std::string FormatRanges(const std::vector<int>& v) {
  std::string s;
  for (size_t i = 0; i < v.size();) {
    size_t j = i;
    while (j + 1 < v.size() && v[j + 1] == v[j] + 1) ++j;
    if (!s.empty()) s += ',';
    s += std::to_string(v[i]);
    if (j > i) s += "-" + std::to_string(v[j]);
    i = j + 1;
  }
  return s;
}

std::vector<int> ParseRanges(const std::string& s) {
  std::vector<int> v;
  size_t i = 0;
  while (i < s.size()) {
    size_t end = s.find(',', i);
    if (end == std::string::npos) end = s.size();
    std::string part = s.substr(i, end - i);
    size_t dash = part.find('-');
    if (dash == std::string::npos) {
      v.push_back(std::atoi(part.c_str()));
    } else {
      int a = std::atoi(part.substr(0, dash).c_str());
      int b = std::atoi(part.substr(dash + 1).c_str());
      for (int k = a; k <= b; ++k) v.push_back(k);
    }
    i = end + 1;
  }
  return v;
}

}  // namespace validate
