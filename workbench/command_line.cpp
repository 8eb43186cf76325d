/*
 * Turns the program's arguments into an Options value and works out how many panels a window needs
 * and how they are arranged. ParseCommandLine goes through the arguments once, left to right, and
 * checks --layout with IsLayout. A layout of 0 is left for the caller to settle, for which
 * LayoutFor picks the count and LayoutGrid the columns and rows. LayoutGrid spells out the counts
 * of kLayouts again, so a new count has to be added in both.
 */
#include "command_line.h"

#include <cwchar>

namespace workbench {

const wchar_t kUsage[] =
    L"usage: zarvek_host.exe [--layout N] [--plugin PATH] [--results "
    L"FILE.csv]\n"
    L"                       [--open-analysis] [IMAGE ...]\n"
    L"  --layout N        panels shown: 1, 2, 4, 9, 16 or 25\n"
    L"                    (default: the fewest that show every image)\n"
    L"  --plugin PATH     the measurement plug-in to load\n"
    L"                    (default: Zarvek.dll beside this program)\n"
    L"  --results FILE    write every result block as CSV when the program "
    L"ends\n"
    L"  --open-analysis   open the distance and angle measurement at start\n"
    L"  --help            this text\n"
    L"IMAGE: PNG, TIFF, JPEG, BMP or GIF files, shown in the panels in "
    L"order.\n";

bool IsLayout(int n) {
  for (int l : kLayouts)
    if (l == n) return true;
  return false;
}

// Relies on kLayouts being in increasing order: 5 images pass over 1, 2 and 4 and give 9. More
// than 25 still give 25.
int LayoutFor(int images) {
  for (int l : kLayouts)
    if (l >= images) return l;
  return 25;
}

void LayoutGrid(int layout, int* columns, int* rows) {
  switch (layout) {
    case 2:
      *columns = 2;
      *rows = 1;
      return;
    case 4:
      *columns = 2;
      *rows = 2;
      return;
    case 9:
      *columns = 3;
      *rows = 3;
      return;
    case 16:
      *columns = 4;
      *rows = 4;
      return;
    case 25:
      *columns = 5;
      *rows = 5;
      return;
    // Takes 1 and also any number that is no layout, so both outputs are always set.
    default:
      *columns = 1;
      *rows = 1;
      return;
  }
}

bool ParseCommandLine(const std::vector<std::wstring>& args, Options* out,
                      std::wstring* error) {
  // Filled in here and moved to *out only at the end, so a failed parse leaves *out untouched.
  Options o;
  auto value = [&](size_t& i, const wchar_t* name, std::wstring* v) {
    if (i + 1 >= args.size() || args[i + 1].empty()) {
      *error = std::wstring(name) + L" needs a value";
      return false;
    }
    *v = args[++i];
    return true;
  };
  bool onlyImages = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::wstring& a = args[i];
    // A lone "-" counts as an image name, and after "--" so does everything that is not empty.
    if (onlyImages || a.empty() || a[0] != L'-' || a == L"-") {
      if (!a.empty()) o.images.push_back(a);
      continue;
    }
    if (a == L"--") {
      onlyImages = true;
    } else if (a == L"--help" || a == L"-h" || a == L"/?") {
      o.help = true;
    } else if (a == L"--open-analysis") {
      o.openAnalysis = true;
    } else if (a == L"--plugin") {
      if (!value(i, L"--plugin", &o.plugin)) return false;
    } else if (a == L"--results") {
      if (!value(i, L"--results", &o.results)) return false;
    } else if (a == L"--layout") {
      std::wstring v;
      if (!value(i, L"--layout", &v)) return false;
      wchar_t* end = nullptr;
      long n = std::wcstol(v.c_str(), &end, 10);
      // *end must be the terminating zero, so "4x" is refused as well as 3.
      if (!end || *end != 0 || !IsLayout(static_cast<int>(n))) {
        *error = L"--layout is one of 1, 2, 4, 9, 16, 25, not " + v;
        return false;
      }
      o.layout = static_cast<int>(n);
    } else {
      *error = L"unknown option " + a;
      return false;
    }
  }
  if (o.images.size() > 25 && o.layout == 0) o.layout = 25;
  *out = std::move(o);
  return true;
}

}  // namespace workbench
