// Reads a DLL's version resource as the file's properties show it, and
// the version text its GetVersionNo export gives; one "key value" line
// each. Exit code 1 when the file has no version resource or no export.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/code_page.h"

namespace {

std::string Narrow(const wchar_t* s) { return zarvek::FromWide(s, CP_UTF8); }

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: version_probe FILE.dll\n");
    return 2;
  }
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(argv[1], &ignored);
  if (size == 0) {
    std::printf("no version resource\n");
    return 1;
  }
  std::vector<uint8_t> data(size);
  if (!GetFileVersionInfoW(argv[1], 0, size, data.data())) return 1;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT len = 0;
  if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed),
                      &len) ||
      !fixed || fixed->dwSignature != 0xFEEF04BD)
    return 1;
  std::printf("fixed-file %u.%u.%u.%u\n", HIWORD(fixed->dwFileVersionMS),
              LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
              LOWORD(fixed->dwFileVersionLS));
  std::printf("fixed-product %u.%u.%u.%u\n", HIWORD(fixed->dwProductVersionMS),
              LOWORD(fixed->dwProductVersionMS),
              HIWORD(fixed->dwProductVersionLS),
              LOWORD(fixed->dwProductVersionLS));
  // The string table of the first translation the file lists.
  struct Translation {
    WORD language, codePage;
  }* tr = nullptr;
  if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                      reinterpret_cast<void**>(&tr), &len) ||
      len < sizeof *tr)
    return 1;
  wchar_t block[64];
  swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\", tr->language,
           tr->codePage);
  for (const wchar_t* key : {L"FileVersion", L"ProductVersion",
                             L"FileDescription", L"ProductName"}) {
    wchar_t* value = nullptr;
    std::wstring path = std::wstring(block) + key;
    if (VerQueryValueW(data.data(), path.c_str(),
                       reinterpret_cast<void**>(&value), &len) &&
        value)
      std::printf("%s %s\n", Narrow(key).c_str(), Narrow(value).c_str());
  }
  HMODULE dll = LoadLibraryW(argv[1]);
  auto fn =
      dll ? reinterpret_cast<void(__stdcall*)(char*)>(
                reinterpret_cast<void*>(GetProcAddress(dll, "GetVersionNo")))
          : nullptr;
  if (!fn) return 1;
  char text[9] = {};
  fn(text);  // seven characters, no terminator of its own
  std::printf("GetVersionNo %s\n", text);
  FreeLibrary(dll);
  return 0;
}
