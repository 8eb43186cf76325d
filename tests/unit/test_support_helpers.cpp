// The small helpers of src/support and the hosts' procedure guard: handle
// owners whose empty value is not null, code-page conversion, finding a
// control, the version text, and the guard's log.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdexcept>
#include <string>

#include "host_guard.h"
#include "support/boundary.h"
#include "support/code_page.h"
#include "support/handles.h"
#include "support/version.h"
#include "support/window_binding.h"

namespace zarvek {
namespace {

std::wstring TempPath(const wchar_t* name) {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  return std::wstring(dir) + name;
}

// Opening a file without sharing succeeds only while no one else holds it.
HANDLE OpenExclusive(const std::wstring& path) {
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

TEST(UniqueFile, EmptyIsInvalidHandleValueNotNull) {
  UniqueFile none;
  EXPECT_FALSE(none);
  EXPECT_EQ(none.get(), INVALID_HANDLE_VALUE);
  // A failed open answers INVALID_HANDLE_VALUE: the owner is empty.
  UniqueFile missing(CreateFileW(L"Z:\\no\\such\\folder\\file.txt",
                                 GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                 nullptr));
  EXPECT_FALSE(missing);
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
    held.reset();
    EXPECT_FALSE(held);
    EXPECT_EQ(held.get(), INVALID_HANDLE_VALUE);
    second.reset(OpenExclusive(path));
    EXPECT_TRUE(second);
  }
  // Closed at scope exit: free again.
  UniqueFile again(OpenExclusive(path));
  EXPECT_TRUE(again);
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
    EXPECT_EQ(FromWide(c.text, c.codePage), c.bytes);
  }
}

TEST(FindControl, FindsADescendantAtAnyDepth) {
  UniqueWindow top(CreateWindowExW(0, L"STATIC", L"top", WS_POPUP, 0, 0, 50, 50,
                                   nullptr, nullptr, nullptr, nullptr));
  ASSERT_TRUE(top);
  HWND child =
      CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 20, 20, top.get(),
                      reinterpret_cast<HMENU>(7), nullptr, nullptr);
  HWND grandchild =
      CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 5, 5, child,
                      reinterpret_cast<HMENU>(9), nullptr, nullptr);
  EXPECT_EQ(FindControl(top.get(), 7), child);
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
  const int parts[] = {ZARVEK_VERSION_NUMBERS};
  EXPECT_EQ(std::size(parts), 4u);
}

std::string g_logged;
void Keep(const std::string& line) { g_logged += line; }

TEST(GuardedProc, AnswersTheWorkOrLogsAndFallsBack) {
  refhost::CaughtSink before = refhost::SetCaughtSink(&Keep);
  g_logged.clear();
  EXPECT_EQ(refhost::GuardedProc(
                "proc", [] { return 5; }, [] { return -1; }),
            5);
  EXPECT_EQ(g_logged, "");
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
