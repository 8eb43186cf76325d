// zarvek_session <script> <outdir>: runs a session script against the
// reference host with the real plug-in and prints its dumps.
// zarvek_session --help prints the usage with every command.
#include <windows.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "session.h"
#include "support/code_page.h"

namespace {
std::wstring Wide(const char* s) { return zarvek::ToWide(s, CP_ACP); }
}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 ||
                    std::strcmp(argv[1], "-h") == 0)) {
    std::cout << refhost::SessionUsage();
    return 0;
  }
  if (argc != 3) {
    std::cerr << "usage: zarvek_session <script> <outdir>\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "zarvek_session: cannot read " << argv[1] << "\n";
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();
  CreateDirectoryW(Wide(argv[2]).c_str(), nullptr);
  refhost::SessionOptions options;
  options.outDir = Wide(argv[2]);
  std::string error;
  bool outOfMemory = false;
  bool ok =
      refhost::RunSession(text.str(), options, std::cout, &error, &outOfMemory);
  std::cout.flush();
  if (!ok) {
    std::cerr << "zarvek_session: " << argv[1] << ": " << error << "\n";
    return outOfMemory ? 2 : 1;
  }
  return 0;
}
