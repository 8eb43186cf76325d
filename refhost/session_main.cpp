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

namespace {
std::wstring Wide(const char* s) {
  int n = MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
  std::wstring w(n > 0 ? n - 1 : 0, L'\0');
  if (n > 1) MultiByteToWideChar(CP_ACP, 0, s, -1, &w[0], n);
  return w;
}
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
  bool ok = refhost::RunSession(text.str(), options, std::cout, &error);
  std::cout.flush();
  if (!ok) {
    std::cerr << "zarvek_session: " << argv[1] << ": " << error << "\n";
    return 1;
  }
  return 0;
}
