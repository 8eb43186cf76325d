// Every session script in tests/sessions runs through the reference host
// and the real plug-in; its dumps must equal the .expected file beside it.
// A script without one fails and prints what it produced.
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_host.h"
#include "session.h"

namespace e2e {
namespace {

// The folder arrives as a Unix path from the test driver; Wine shows the
// Unix root as drive Z:.
std::string SessionDir() {
  char buf[1024] = {};
  DWORD n = GetEnvironmentVariableA("ZARVEK_SESSIONS", buf, sizeof buf);
  if (n == 0 || n >= sizeof buf) return "";
  std::string dir = buf;
  if (!dir.empty() && dir[0] == '/') dir = "Z:" + dir;
  for (char& c : dir)
    if (c == '/') c = '\\';
  return dir;
}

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
    EXPECT_EQ(out.str(), expected);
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

}  // namespace
}  // namespace e2e
