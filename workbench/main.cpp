// zarvek_host.exe: the workbench's program. See command_line.h for the
// command line; messages for the user go to the standard streams when the
// program was started from a console, else into a message box. Pictures
// that cannot be read are named in a message box over the main window
// (and on standard error where there is one); the others open.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "command_line.h"
#include "results.h"
#include "workbench.h"

namespace {

// Writes text to a standard stream; false when there is none.
bool WriteStd(DWORD which, const std::wstring& text) {
  HANDLE h = GetStdHandle(which);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return false;
  const std::string utf8 = workbench::Utf8(text);
  DWORD wrote = 0;
  return WriteFile(h, utf8.data(), static_cast<DWORD>(utf8.size()), &wrote,
                   nullptr) &&
         wrote == utf8.size();
}

void Tell(const std::wstring& text, bool error) {
  if (WriteStd(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE, text)) return;
  MessageBoxW(nullptr, text.c_str(), L"Zarvek workbench",
              MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}

int RunWorkbench() {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::wstring> args;
  for (int i = 1; argv && i < argc; ++i) args.push_back(argv[i]);
  if (argv) LocalFree(argv);

  workbench::Options options;
  std::wstring error;
  if (!workbench::ParseCommandLine(args, &options, &error)) {
    Tell(L"zarvek_host: " + error + L"\n" + workbench::kUsage, true);
    return 2;
  }
  if (options.help) {
    Tell(workbench::kUsage, false);
    return 0;
  }
  if (options.layout == 0)
    options.layout =
        workbench::LayoutFor(static_cast<int>(options.images.size()));

  workbench::Workbench bench(options);
  if (!bench.Create(false, &error)) {
    Tell(L"zarvek_host: " + error + L"\n", true);
    return 2;
  }
  // A picture that cannot be read does not stop the others: the user
  // learns which ones and why once the window is up.
  std::vector<std::wstring> unread;
  for (const std::wstring& path : options.images) {
    // The layout asked for stays; images past its panels stay open
    // without one (View > Image in this panel shows them).
    if (!bench.AddImageFile(path, &error, false))
      unread.push_back(path + L"\n    " + error);
  }
  ShowWindow(bench.Window(), SW_SHOW);
  UpdateWindow(bench.Window());
  bench.TellUnreadPictures(unread);
  if (options.openAnalysis) bench.OpenAnalysis();
  int code = bench.Run();
  if (!options.results.empty() &&
      !bench.WriteResults(options.results, &error)) {
    Tell(L"zarvek_host: " + error + L"\n", true);
    code = 1;
  }
  return code;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  try {
    return RunWorkbench();
  } catch (...) {
    Tell(L"zarvek_host: an unexpected error ended the program\n", true);
    return 3;
  }
}
