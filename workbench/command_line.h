// The workbench's command line:
//   zarvek_host.exe [--layout N] [--plugin PATH] [--results FILE.csv]
//                   [--open-analysis] [IMAGE ...]
#pragma once
#include <string>
#include <vector>

namespace workbench {

struct Options {
  int layout = 0;        // 1, 2, 4, 9, 16 or 25; 0 = the smallest that fits
  std::wstring plugin;   // empty: Zarvek.dll beside the program
  std::wstring results;  // CSV written when the program ends; empty none
  bool openAnalysis = false;
  bool help = false;
  std::vector<std::wstring> images;
};

extern const wchar_t kUsage[];

// The panel counts a layout can have, in increasing order.
constexpr int kLayouts[] = {1, 2, 4, 9, 16, 25};
bool IsLayout(int n);
// Smallest layout with room for n images (at most 25).
int LayoutFor(int images);
// Columns and rows of a layout: 2 panels side by side, the others square.
void LayoutGrid(int layout, int* columns, int* rows);

// Parses the arguments after the program name. False with a sentence in
// *error for an unknown option, a missing or bad value.
bool ParseCommandLine(const std::vector<std::wstring>& args, Options* out,
                      std::wstring* error);

}  // namespace workbench
