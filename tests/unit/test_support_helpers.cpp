// The small helpers of src/support and the hosts' procedure guard: handle
// owners whose empty value is not null, code-page conversion, finding a
// control, the version text, and the guard's log.
#include <gtest/gtest.h>
#include <windows.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>

#include "host_guard.h"
#include "support/boundary.h"
#include "support/code_page.h"
#include "support/fpu.h"
#include "support/handles.h"
#include "support/rounding.h"
#include "support/version.h"
#include "support/window_binding.h"

namespace zarvek {
namespace {

// GetTempPathW ends its answer with a backslash, so the file name is appended without a separator.
std::wstring TempPath(const wchar_t* name) {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  return std::wstring(dir) + name;
}

// Opening a file without sharing succeeds only while no one else holds it.
HANDLE OpenExclusive(const std::wstring& path) {
  // OPEN_ALWAYS creates the file when it is missing, so the tests need no setup. The file stays on
  // disk after its handle closes, which is why each test deletes it at its end.
  return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                     OPEN_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
}

// An exception that reaches the boundary is reported once, with the
// entry's name and what it said; the entry answers its fallback and the
// host gets its x87 word back all the same.
TEST(Boundary, ReportsWhatItCaughtWithTheEntrysName) {
  BoundaryReportLog& log = BoundaryReports();
  const int before = log.caught;
  const uint16_t own = FpuScope::ControlWord();
  FpuScope::SetControlWord(0x027F);
  const int answer = Guarded(
      "slot Test", 7, []() -> int { throw std::runtime_error("no room"); });
  const uint16_t after = FpuScope::ControlWord();
  FpuScope::SetControlWord(own);
  EXPECT_EQ(answer, 7);
  EXPECT_EQ(after, 0x027F);
  EXPECT_EQ(log.caught, before + 1);
  EXPECT_STREQ(log.last, "Zarvek: slot Test ended in no room\n");

  GuardedVoid("form window procedure", [] { throw 42; });
  EXPECT_EQ(log.caught, before + 2);
  EXPECT_STREQ(log.last,
               "Zarvek: form window procedure ended in an exception\n");

  EXPECT_EQ(Guarded("ImageMouseMove", false, [] { return true; }), true);
  EXPECT_EQ(log.caught, before + 2) << "nothing caught, nothing reported";
}

// The x87 exception flags of the status word, error summary included.
uint16_t X87Flags() { return x87::StatusWord() & 0xFF; }

// Sets exactly these flags (with the error summary they imply under the
// control word) without an exception being raised here.
void SetX87Flags(uint16_t flags) {
  struct {
    uint16_t control, r0, status, rest[11];
  } env;
  __asm__ __volatile__("fnstenv %0\n\tfnclex" : "=m"(env));
  const bool pending = (flags & ~env.control & 0x3F) != 0;
  env.status = static_cast<uint16_t>((env.status & ~0x80FF) | flags |
                                     (pending ? 0x8080 : 0));
  __asm__ __volatile__("fldenv %0" : : "m"(env));
}

// Flags the library's arithmetic raises: a division by zero, an inexact
// quotient.
void RaiseDivideByZeroAndInexact() {
  volatile double zero = 0, one = 1, three = 3;
  volatile double q = one / zero;
  q = one / three;
  (void)q;
}

// The host gets its own word and flags back from the boundary, whatever
// the library's arithmetic raised; a pending exception the host left
// unmasked does not trap in the library; meanwhile the host's flags stay
// raised (the precision flag above all: Wine's text output pays for every
// rounding while it is clear).
TEST(FpuScope, GivesTheHostItsOwnFlagsBackAndKeepsThemMeanwhile) {
  constexpr uint16_t kPE = 0x20, kUE = 0x10, kZE = 0x04;
  struct Case {
    const char* name;
    uint16_t word, hostFlags;
    uint16_t inside, after;  // flags in the scope and after it
  } cases[] = {
      {"unmasked host word, precision flag raised", 0x1372, kPE, kPE, kPE},
      {"all masked, no flag", 0x037F, 0, 0, 0},
      {"all masked, two flags", 0x037F, kPE | kUE, kPE | kUE, kPE | kUE},
      {"division by zero left pending under the host's word", 0x1372, kZE | kPE,
       kPE, kPE},
  };
  const uint16_t own = FpuScope::ControlWord();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint16_t inside = 0, wordInside = 0, after = 0, wordAfter = 0;
    __asm__ __volatile__("fnclex\n\tfldcw %0" : : "m"(c.word));
    SetX87Flags(c.hostFlags);
    {
      FpuScope scope;
      inside = X87Flags();
      wordInside = FpuScope::ControlWord();
      RaiseDivideByZeroAndInexact();
    }
    after = X87Flags();
    wordAfter = FpuScope::ControlWord();
    __asm__ __volatile__("fnclex\n\tfldcw %0" : : "m"(own));
    EXPECT_EQ(inside, c.inside);
    EXPECT_EQ(wordInside, FpuScope::kWorkingWord);
    EXPECT_EQ(after, c.after);
    EXPECT_EQ(wordAfter, c.word);
  }
}

// Loading a word clears the flags it unmasks, so nothing traps, and keeps
// the others.
TEST(FpuScope, SettingAWordKeepsTheFlagsItMasks) {
  const uint16_t own = FpuScope::ControlWord();
  __asm__ __volatile__("fnclex\n\tfldcw %0" : : "m"(FpuScope::kWorkingWord));
  SetX87Flags(0x24);                 // division by zero, inexact
  FpuScope::SetControlWord(0x1372);  // unmasks division by zero
  const uint16_t flags = X87Flags();
  FpuScope::SetControlWord(own);
  EXPECT_EQ(flags, 0x20);
}

// The rounding the view mapping draws with: halves to the even
// neighbour, both signs, tiny and huge magnitudes, and the limits.
TEST(Rounding, HalfEvenGivesTheNearestEvenIntegerAndSaturates) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  const struct {
    double v;
    int32_t want;
  } cases[] = {
      {0.0, 0},
      {-0.0, 0},
      {std::numeric_limits<double>::denorm_min(), 0},
      {-1e-300, 0},
      {0.49999999999999994, 0},
      {0.5, 0},
      {-0.5, 0},
      {0.5000000000000001, 1},
      {1.5, 2},
      {2.5, 2},
      {-2.5, -2},
      {-3.5, -4},
      {-0.6, -1},
      {7.0, 7},
      {1073741824.5, 1073741824},
      {1073741825.5, 1073741826},
      {2147483646.5, 2147483646},
      {2147483646.75, kMax},
      {2147483647.0, kMax},
      {-2147483647.5, kMin},
      {-2147483647.25, -2147483647},
      {-2147483648.0, kMin},
      {1e300, kMax},
      {-1e300, kMin},
      {std::numeric_limits<double>::infinity(), kMax},
      {-std::numeric_limits<double>::infinity(), kMin},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RoundHalfEven(c.v), c.want) << "value " << c.v;

  // Across the whole range, against the unit's own round-to-nearest.
  const int mode = std::fegetround();
  ASSERT_EQ(std::fesetround(FE_TONEAREST), 0);
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> any(-2147483647.0, 2147483646.0);
  std::uniform_int_distribution<int32_t> quarters(-4000000, 4000000);
  for (int i = 0; i < 20000; ++i) {
    const double v = (i % 2) ? any(gen) : quarters(gen) / 4.0;
    const double want = std::nearbyint(v);
    ASSERT_EQ(RoundHalfEven(v), static_cast<int32_t>(want)) << "value " << v;
  }
  std::fesetround(mode);
}

TEST(UniqueFile, EmptyIsInvalidHandleValueNotNull) {
  UniqueFile none;
  EXPECT_FALSE(none);
  EXPECT_EQ(none.get(), INVALID_HANDLE_VALUE);
  // A failed open answers INVALID_HANDLE_VALUE: the owner is empty.
  UniqueFile missing(CreateFileW(L"Z:\\no\\such\\folder\\file.txt",
                                 GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                 nullptr));
  EXPECT_FALSE(missing);
  // Releasing an empty owner hands back the same empty value, not null, so a caller has to compare
  // with INVALID_HANDLE_VALUE.
  EXPECT_EQ(missing.release(), INVALID_HANDLE_VALUE);
}

TEST(UniqueFile, ClosesWhatItOwnsOnResetAndOnScopeExit) {
  const std::wstring path = TempPath(L"zarvek_unique_file.tmp");
  {
    UniqueFile held(OpenExclusive(path));
    ASSERT_TRUE(held);
    // Held: a second exclusive open fails.
    UniqueFile second(OpenExclusive(path));
    EXPECT_FALSE(second);
    // Sharing is checked per handle, even within one process. The open for second below can
    // therefore succeed only if this reset really closes the file.
    held.reset();
    EXPECT_FALSE(held);
    EXPECT_EQ(held.get(), INVALID_HANDLE_VALUE);
    second.reset(OpenExclusive(path));
    EXPECT_TRUE(second);
  }
  // Closed at scope exit: free again.
  UniqueFile again(OpenExclusive(path));
  EXPECT_TRUE(again);
  // The handle was opened without delete sharing, so the file can be deleted only after it is
  // closed.
  again.reset();
  DeleteFileW(path.c_str());
}

// Closing what it owns leaves the error code of the call that failed
// before, so a caller can still tell why after its owners have gone.
TEST(UniqueFile, ResetKeepsTheLastError) {
  const std::wstring path = TempPath(L"zarvek_unique_file_error.tmp");
  UniqueFile held(OpenExclusive(path));
  ASSERT_TRUE(held);
  SetLastError(ERROR_DISK_FULL);
  held.reset();
  EXPECT_EQ(GetLastError(), DWORD{ERROR_DISK_FULL});
  DeleteFileW(path.c_str());
}

// put() hands the owner's slot to a function that writes a handle
// through a pointer; what was owned is closed first.
TEST(UniqueHandle, PutClosesFirstAndTakesWhatIsWritten) {
  UniqueKernelHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ASSERT_TRUE(event);
  const HANDLE first = event.get();
  HANDLE* slot = event.put();
  EXPECT_FALSE(event);
  DWORD flags = 0;
  EXPECT_EQ(GetHandleInformation(first, &flags), FALSE) << "closed";
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(),
                              GetCurrentProcess(), slot, 0, FALSE,
                              DUPLICATE_SAME_ACCESS));
  EXPECT_TRUE(event);
}

TEST(UniqueFile, MovesLeaveTheSourceEmpty) {
  const std::wstring path = TempPath(L"zarvek_unique_file_move.tmp");
  UniqueFile a(OpenExclusive(path));
  ASSERT_TRUE(a);
  // The raw value is noted before the move, because afterwards only b can show that it received
  // this same handle.
  const HANDLE h = a.get();
  UniqueFile b(std::move(a));
  EXPECT_FALSE(a);  // NOLINT(bugprone-use-after-move): the moved-from state
  EXPECT_EQ(a.get(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(b.get(), h);
  b.reset();
  DeleteFileW(path.c_str());
}

TEST(CodePage, ConvertsBothWaysAndKeepsEveryCharacter) {
  struct Case {
    const char* name;
    // A std::string rather than a pointer, so that the length is carried along: the NUL case is
    // three bytes, and a plain C string would end after its first.
    std::string bytes;
    UINT codePage;
    std::wstring text;
  };
  const Case cases[] = {
      {"empty", "", CP_UTF8, L""},
      {"ASCII in the ANSI page", "cells.tif", CP_ACP, L"cells.tif"},
      {"Japanese in UTF-8",
       "\xE8\xB7\x9D\xE9\x9B\xA2\xE3\x83\xBB\xE8\xA7\x92\xE5\xBA\xA6", CP_UTF8,
       L"\u8DDD\u96E2\u30FB\u89D2\u5EA6"},
      {"a NUL inside", std::string("a\0b", 3), CP_UTF8,
       std::wstring(L"a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ToWide(c.bytes, c.codePage), c.text);
    // The way back must give the same bytes. The Japanese case goes from 15 UTF-8 bytes to 5 wide
    // characters and back to 15 bytes.
    EXPECT_EQ(FromWide(c.text, c.codePage), c.bytes);
  }
}

TEST(FindControl, FindsADescendantAtAnyDepth) {
  UniqueWindow top(CreateWindowExW(0, L"STATIC", L"top", WS_POPUP, 0, 0, 50, 50,
                                   nullptr, nullptr, nullptr, nullptr));
  ASSERT_TRUE(top);
  // For a child window the menu argument of CreateWindowExW is its identifier, here 7. Both
  // children are kept as raw handles because Windows destroys them together with their parent.
  HWND child =
      CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 20, 20, top.get(),
                      reinterpret_cast<HMENU>(7), nullptr, nullptr);
  HWND grandchild =
      CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 5, 5, child,
                      reinterpret_cast<HMENU>(9), nullptr, nullptr);
  EXPECT_EQ(FindControl(top.get(), 7), child);
  // The window with identifier 9 is a child of child, not of top. A search limited to direct
  // children, as GetDlgItem does, would miss it.
  EXPECT_EQ(FindControl(top.get(), 9), grandchild);
  EXPECT_EQ(FindControl(top.get(), 8), nullptr);
  EXPECT_EQ(FindControl(nullptr, 7), nullptr);
}

TEST(Version, TheTextSpellsTheFourNumbers) {
  const std::string numbers = std::to_string(ZARVEK_VERSION_MAJOR) + "." +
                              std::to_string(ZARVEK_VERSION_MINOR) + "." +
                              std::to_string(ZARVEK_VERSION_PATCH) + "." +
                              std::to_string(ZARVEK_VERSION_BUILD);
  EXPECT_EQ(std::string(ZARVEK_VERSION_TEXT), numbers);
  // The macro expands to a comma-separated list. Only its length is checked here, so a missing or
  // extra part fails the test while a wrong value would not.
  const int parts[] = {ZARVEK_VERSION_NUMBERS};
  EXPECT_EQ(std::size(parts), 4u);
}

// Keep is passed as a plain function and appends to this global, so the test empties it before
// each new expectation that follows a logged line.
std::string g_logged;
void Keep(const std::string& line) { g_logged += line; }

TEST(GuardedProc, AnswersTheWorkOrLogsAndFallsBack) {
  // The previous sink is kept and put back at the end, so that later tests do not log into
  // g_logged.
  refhost::CaughtSink before = refhost::SetCaughtSink(&Keep);
  g_logged.clear();
  EXPECT_EQ(refhost::GuardedProc(
                "proc", [] { return 5; }, [] { return -1; }),
            5);
  EXPECT_EQ(g_logged, "");
  // The thrown text ends up in the log line after the name given to the guard, and the fallback
  // supplies the result. The lambda spells out its int result because a body that only throws
  // would be deduced as void.
  EXPECT_EQ(refhost::GuardedProc(
                "main window",
                []() -> int { throw std::runtime_error("no picture"); },
                [] { return -1; }),
            -1);
  EXPECT_EQ(g_logged, "main window: caught no picture\n");
  g_logged.clear();
  EXPECT_EQ(refhost::GuardedProc(
                "dialog", []() -> int { throw 3; }, [] { return -2; }),
            -2);
  EXPECT_EQ(g_logged, "dialog: caught an exception of unknown type\n");
  refhost::SetCaughtSink(before);
}

}  // namespace
}  // namespace zarvek
