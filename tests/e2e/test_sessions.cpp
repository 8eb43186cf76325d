// Every session script in tests/sessions runs through the reference host
// and the real plug-in; its dumps must equal the .expected file beside it.
// A script without one fails and prints what it produced.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_host.h"
#include "session.h"

namespace e2e {
namespace {

// Paths arrive as Unix paths from the test driver; Wine shows the Unix
// root as drive Z:.
std::string PathFromEnvironment(const char* name) {
  char buf[1024] = {};
  DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
  if (n == 0 || n >= sizeof buf) return "";
  std::string dir = buf;
  if (!dir.empty() && dir[0] == '/') dir = "Z:" + dir;
  for (char& c : dir)
    if (c == '/') c = '\\';
  return dir;
}

std::string SessionDir() { return PathFromEnvironment("ZARVEK_SESSIONS"); }

std::vector<std::string> Scripts(const std::string& dir) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir + "\\*.zs").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    names.push_back(fd.cFileName);
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  return names;
}

bool ReadText(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  *text = s.str();
  // Expected files may carry Windows line ends.
  std::string out;
  for (char c : *text)
    if (c != '\r') out += c;
  *text = out;
  return true;
}

// The angles come from the processor's arctangent instruction, whose last
// bits differ between processor makers (distances are pure arithmetic and
// square roots, exact everywhere). An angle line of the output that lies
// within a few units in the last place of the expected one is taken as the
// expected line; everything else must match to the byte.
bool ParseExtBytes(const std::string& line, uint64_t* mantissa,
                   unsigned* signExp) {
  const size_t open = line.find('[');
  if (open == std::string::npos) return false;
  unsigned b[10];
  if (std::sscanf(line.c_str() + open,
                  "[%2x %2x %2x %2x %2x %2x %2x %2x %2x %2x]", &b[0], &b[1],
                  &b[2], &b[3], &b[4], &b[5], &b[6], &b[7], &b[8], &b[9]) != 10)
    return false;
  *mantissa = 0;
  for (int i = 7; i >= 0; --i) *mantissa = (*mantissa << 8) | b[i];
  *signExp = b[8] | (b[9] << 8);
  return true;
}

bool AngleWithinUlps(const std::string& got, const std::string& want) {
  constexpr uint64_t kUlps = 4;
  const auto field = [](const std::string& l) {
    const size_t start = l.find_first_not_of(' ');
    if (start == std::string::npos) return std::string();
    return l.substr(start, l.find(' ', start) - start);
  };
  const std::string name = field(want);
  if (name != "LineAngle" && name != "VertexAngle") return false;
  if (field(got) != name) return false;
  uint64_t mg, mw;
  unsigned eg, ew;
  if (!ParseExtBytes(got, &mg, &eg) || !ParseExtBytes(want, &mw, &ew))
    return false;
  if (eg != ew) return false;
  return (mg > mw ? mg - mw : mw - mg) <= kUlps;
}

std::string AnglesAsExpected(const std::string& got,
                             const std::string& expected) {
  std::istringstream g(got), e(expected);
  std::string out, lg, le;
  while (std::getline(g, lg)) {
    const bool haveExpected = static_cast<bool>(std::getline(e, le));
    out += haveExpected && AngleWithinUlps(lg, le) ? le : lg;
    out += '\n';
  }
  if (!got.empty() && got.back() != '\n') out.pop_back();
  return out;
}

std::wstring TempFolder() {
  wchar_t base[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, base);
  std::wstring dir = std::wstring(base) + L"zarvek-sessions";
  CreateDirectoryW(dir.c_str(), nullptr);
  return dir;
}

TEST(Sessions, DumpsMatchTheirExpectedFiles) {
  const std::string dir = SessionDir();
  if (dir.empty()) GTEST_SKIP() << "ZARVEK_SESSIONS is not set";
  const std::vector<std::string> scripts = Scripts(dir);
  ASSERT_FALSE(scripts.empty()) << "no session scripts in " << dir;
  for (const std::string& name : scripts) {
    SCOPED_TRACE(name);
    std::string script, expected;
    ASSERT_TRUE(ReadText(dir + "\\" + name, &script));
    std::ostringstream out;
    std::string error;
    refhost::SessionOptions options;
    options.outDir = TempFolder();
    EXPECT_TRUE(refhost::RunSession(script, options, out, &error)) << error;
    const std::string expectedPath =
        dir + "\\" + name.substr(0, name.size() - 3) + ".expected";
    if (!ReadText(expectedPath, &expected)) {
      ADD_FAILURE() << "no " << expectedPath << "; the session printed:\n"
                    << out.str();
      continue;
    }
    EXPECT_EQ(AnglesAsExpected(out.str(), expected), expected);
  }
}

// A bad line stops the session and names itself.
TEST(Sessions, BadLineIsReported) {
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"image w=512\nfrobnicate 1\n", "line 2: unknown command: frobnicate"},
      {"image w=ten\n", "line 1: not an integer: ten"},
      {"image kind=AB\n", "line 1: a kind code has 4 characters: AB"},
      {"# nothing yet\ndown 0 1\n", "line 2: 'down' takes 3 to 5 arguments"},
      {"foreign 3 10 TCrossScale\n", "line 1: no image 3"},
      {"type 1110 5\n", "line 1: no tool window"},
      {"image\nopen\ntype 1999 5\n", "line 3: no tool window control 1999"},
      {"image\nopen\ntype 1110 5 tab\n",
       "line 3: typing ends with enter or leave: tab"},
      {"image\nopen\npaste-exec\n", "line 3: no paste window"},
      {"image\nopen\npng-tool t.png\n",
       "line 3: cannot write t.png (is the window shown?)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    std::ostringstream out;
    std::string error;
    refhost::SessionOptions options;
    options.outDir = TempFolder();
    EXPECT_FALSE(refhost::RunSession(c.script, options, out, &error));
    EXPECT_EQ(error, c.error);
  }
}

// An image the host cannot allocate is refused as such (the runner then
// ends with exit code 2), and the lines before it stay done.
TEST(Sessions, AnImageThatCannotBeHadIsRefused) {
  std::ostringstream out;
  std::string error;
  bool outOfMemory = false;
  refhost::SessionOptions options;
  options.outDir = TempFolder();
  EXPECT_FALSE(refhost::RunSession("image w=8 h=8\nimage w=32767 h=32767\n",
                                   options, out, &error, &outOfMemory));
  EXPECT_TRUE(outOfMemory);
  EXPECT_EQ(error, "line 2: not enough memory for an image of 32767 x 32767");
  EXPECT_EQ(out.str(), "image 0 sample.tif\n");
  // Any other bad line is no want of memory.
  EXPECT_FALSE(
      refhost::RunSession("image w=0\n", options, out, &error, &outOfMemory));
  EXPECT_FALSE(outOfMemory);
}

// The page on session scripts (docs/sessions.md) shows every command of
// the runner's table with the table's syntax, and no other; its example
// uses only commands of the table.
TEST(Sessions, DocumentShowsTheCommandTable) {
  const std::string path = PathFromEnvironment("ZARVEK_SESSIONS_DOC");
  if (path.empty()) GTEST_SKIP() << "ZARVEK_SESSIONS_DOC is not set";
  std::string readme;
  ASSERT_TRUE(ReadText(path, &readme)) << path;
  std::map<std::string, std::string> shown;  // command -> syntax
  std::vector<std::string> example;
  std::istringstream in(readme);
  std::string line;
  bool inExample = false;
  while (std::getline(in, line)) {
    if (line.rfind("## ", 0) == 0) {
      inExample = line == "## Example";
      continue;
    }
    // Syntax lines are indented by four blanks; their comments follow '#'.
    if (line.rfind("    ", 0) != 0) continue;
    std::string syntax = line.substr(0, line.find('#'));
    syntax.erase(0, syntax.find_first_not_of(' '));
    syntax.erase(syntax.find_last_not_of(' ') + 1);
    if (syntax.empty()) continue;
    const std::string name = syntax.substr(0, syntax.find(' '));
    if (inExample)
      example.push_back(name);
    else
      shown[name] = syntax;
  }
  ASSERT_FALSE(shown.empty()) << "no syntax lines in the session section";
  std::map<std::string, std::string> table;
  for (const refhost::SessionCommand& c : refhost::SessionCommands())
    table[c.name] = c.syntax;
  for (const auto& [name, syntax] : table) {
    const auto it = shown.find(name);
    if (it == shown.end())
      ADD_FAILURE() << "the page does not show " << name;
    else
      EXPECT_EQ(it->second, syntax) << name;
  }
  for (const auto& entry : shown)
    EXPECT_EQ(table.count(entry.first), 1u)
        << "the page shows " << entry.first << ", the runner has none";
  for (const std::string& name : example)
    EXPECT_EQ(table.count(name), 1u) << "the example uses " << name;
}

}  // namespace
}  // namespace e2e
