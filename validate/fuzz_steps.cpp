/*
 * Turns a seed into a list of random host and user operations, and steps back into log text.
 * MakeSteps owns the one generator; for each step a weighted draw picks a row of the operation
 * table, and that row's function fills the arguments from the same generator. Each draw moves the
 * shared stream on, so adding, dropping or reordering a draw, a weight or a table entry changes
 * the steps a known seed gives. The range functions at the end turn lists of numbers into compact
 * text and back.
 */
#include "fuzz_steps.h"

#include <cstdio>
#include <cstdlib>

#include "family/export_table.h"
#include "ref_host.h"

namespace validate {

// A const array has internal linkage by default; the extern declaration lets other files index
// this one.
extern const std::wstring kTexts[];
// Steps store an index into this table, not the text. The entries mix plain numbers with signs
// alone, a leading space, full-width digits, a value beyond 32 bits and 300 characters in a row.
const std::wstring kTexts[] = {L"",     L"-",
                               L"+",    L"99999999999",
                               L"abc",  std::wstring(300, L'7'),
                               L"12",   L"-5",
                               L"+300", L" 1",
                               L"0x10", L"\xFF11\xFF12",
                               L"1e5",  L"-2147483648",
                               L"100",  L"-100",
                               L"0"};

namespace {

// Values on and next to the 8-, 16- and 32-bit limits, where narrowing or adding would change sign
// or wrap.
const int32_t kEdgeCoords[] = {0,      1,         -1,        32767, -32767,
                               -32768, INT32_MAX, INT32_MIN, -9999, 511,
                               512,    255,       256,       65535};
const int32_t kEdgePanels[] = {-1, 25, 26, 1000, INT32_MIN, INT32_MAX};
// Repeated entries act as weights: each of the three speed buttons listed twice comes up 2 times
// in 14, the other controls once.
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
// 0x2E00 is 46 moved to the high byte, so its low byte is 0; it differs from 46 only if the whole
// word is compared.
const uint16_t kKeys[] = {46,  46,  46, 27,     13, 8,      9,
                          'A', '0', 0,  0xFFFF, 16, 0x2E00, 32};
// The exports that only answer, from the family's export table.
enum class Role { Work, Answer };
struct ExportRow {
  const char* name;
  Role role;
};
// Keeps two of the five columns. The role column must read Work or Answer, or the row does not
// compile.
#define ZV_ROW(name, ordinal, bytes, result, role) {#name, Role::role},
constexpr ExportRow kExportRows[] = {ZARVEK_EXPORT_TABLE(ZV_ROW)};
#undef ZV_ROW
// Runs at compile time because its result is an array size; each comparison adds 0 or 1.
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
// A reference to the array, not a pointer, so that sizeof in MakeAnswer still gives the number of
// names.
constexpr const char* const (&kAnswerExports)[CountAnswers()] =
    kAnswerList.names;

// 78% of draws fall in -20 to 539, slightly past both 0 and 512; the rest are edge values.
int32_t Coord(Rng& r) {
  if (r.Chance(78)) return r.Below(560) - 20;
  return r.Pick(kEdgeCoords);
}
// 72% give 0 to 2, 16% give 0 to 25 and 12% an edge value.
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
// 0xFE has every bit set but the lowest, so it separates a test for nonzero from a test of bit 0.
// Results must fit in a byte, since MakeDrag packs them into one.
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
  // The comma operator runs these draws from left to right, which ties each argument to a fixed
  // place in the stream.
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
  // Four values share the last slot: moves (1 to 6) in the low byte, the release flag in bit 8,
  // the button in bits 16 to 23 and the shift in the top byte. Three moves, a release, button 1
  // and shift 0 give 0x10103. DescribeDrag unpacks the same layout, so change both together.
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
  // Indexes the endings in DescribeType: 0 nothing, 1 enter, 2 leave.
  a[2] = r.Below(3);
}

void MakeClickPaste(Rng& r, int32_t* a) {
  // Mostly opening the paste window from the page shown.
  a[0] = r.Chance(45) ? 0 : r.Pick(kPasteControls);
}

void MakeClosePaste(Rng& r, int32_t* a) { a[0] = r.Below(2); }

void MakeHostDelete(Rng& r, int32_t* a) {
  // The generator knows nothing of the host's state, so these are wide raw numbers from 0 to
  // 1048575, not indices known to exist.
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
  // 70% give 3 to 5, the rest 0 to 25.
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

// How a step of each operation is described in the logs, where the
// plain name and arguments would not do.
std::string DescribeType(const int32_t* a) {
  char buf[256];
  std::string t;
  for (wchar_t c : kTexts[a[1]]) t += c < 128 ? static_cast<char>(c) : '?';
  // The 300 sevens become twelve sevens followed by "...(300)", which keeps the line well inside
  // the buffer.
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
  // The masks matter for the top byte: a shift of 0xFF makes a[5] negative, and the right shift
  // then copies the sign bit.
  return buf;
}

// The operations, one a row in the order of Op: the name in the logs,
// the relative weight, how the arguments are drawn (none: no arguments)
// and how a step is described (none: its name and arguments).
struct OpRow {
  const char* name;
  int weight;
  void (*make)(Rng& r, int32_t* a);
  std::string (*describe)(const int32_t* a);
};
// The row number is the Op value. The assertion below checks only the number of rows; two swapped
// rows would still compile and draw the wrong arguments for both operations.
const OpRow kOps[] = {
    {"open", 14, MakeOpen, nullptr},
    {"start", 18, nullptr, nullptr},
    {"close", 12, MakeClose, nullptr},
    {"down", 110, MakeButton, nullptr},
    {"move", 190, MakeMove, nullptr},
    {"up", 100, MakeButton, nullptr},
    {"drag", 60, MakeDrag, DescribeDrag},
    {"key", 30, MakeKey, nullptr},
    {"wheel", 5, MakeWheel, nullptr},
    {"version", 4, nullptr, nullptr},
    {"answer", 10, MakeAnswer, DescribeAnswer},
    {"click", 90, MakeClickTool, nullptr},
    {"focus", 15, MakeFocusTool, nullptr},
    {"type", 45, MakeTypeTool, DescribeType},
    {"close-tool", 6, nullptr, nullptr},
    {"paste-click", 30, MakeClickPaste, nullptr},
    {"paste-close", 10, MakeClosePaste, nullptr},
    {"host-delete", 25, MakeHostDelete, nullptr},
    {"host-foreign", 18, MakeHostForeign, nullptr},
    {"host-header", 25, MakeHostHeader, nullptr},
    {"host-append", 4, MakeHostAppend, nullptr},
    {"host-panels", 8, MakeHostPanels, nullptr},
    {"host-select", 10, MakeHostSelect, nullptr},
    {"host-draw", 40, MakeHostDraw, nullptr},
    {"host-hittest", 40, MakeHostHitTest, nullptr},
    {"pump", 10, nullptr, nullptr},
    {"repaint", 30, MakeRepaint, nullptr},
};
static_assert(sizeof kOps / sizeof kOps[0] == OpCount, "a row per operation");

// Walks the rows, taking off each weight until the draw falls inside one. A draw of 40 passes open
// (26 left) and start (8 left) and lands in close, since 8 is below 12. The weights add up to 959,
// so a move comes up about one time in five.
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
  // Not reached while v starts below the sum of the weights; it gives the function a result on
  // every path.
  return OpPump;
}

Step Make(Rng& r) {
  Step s;
  s.op = PickOp(r);
  // Cleared first because most operations fill only some slots, and DescribeStep prints all six.
  for (int32_t& a : s.a) a = 0;
  if (kOps[s.op].make) kOps[s.op].make(r, s.a);
  return s;
}

}  // namespace

const char* OpName(int op) {
  return op >= 0 && op < OpCount ? kOps[op].name : "(checks)";
}

// Does no range check: i must be an index as MakeAnswer draws it.
const char* AnswerExport(int32_t i) { return kAnswerExports[i]; }

// The count does not affect the draws, so a shorter list is the start of a longer one from the
// same seed. It must not be negative, as reserve would take it for a huge size.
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

// Joins runs of consecutive numbers: 1, 2, 3, 7 becomes "1-3,7". Order and duplicates are kept, so
// 2, 2 stays "2,2". Numbers must not be negative, because ParseRanges reads any dash as a range.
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

// Reverses FormatRanges: "1-3,7" gives 1, 2, 3, 7. Empty text gives an empty list, a backward
// range such as "5-3" adds nothing, and a part without digits counts as 0.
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
    // Steps over the comma; after the last part it passes the end of the text and stops the loop.
    i = end + 1;
  }
  return v;
}

}  // namespace validate
