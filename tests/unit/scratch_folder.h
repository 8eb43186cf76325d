// A folder of a test's own under the temporary folder, and what it holds:
// for tests of files written, read back byte for byte.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace scratch {

// A new folder named prefix with the process and the time; "" when it
// could not be made.
inline std::wstring MakeFolder(const wchar_t* prefix) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring dir = std::wstring(temp) + prefix +
                           std::to_wstring(GetCurrentProcessId()) + L"_" +
                           std::to_wstring(GetTickCount());
  return CreateDirectoryW(dir.c_str(), nullptr) ? dir : std::wstring();
}

// The names in a folder (not below it), folders included.
inline std::vector<std::wstring> NamesIn(const std::wstring& dir) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring n = fd.cFileName;
    if (n != L"." && n != L"..") names.push_back(n);
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  return names;
}

// The folder and everything in it, read-only files too.
inline void RemoveTree(const std::wstring& dir) {
  for (const std::wstring& n : NamesIn(dir)) {
    const std::wstring p = dir + L"\\" + n;
    SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (GetFileAttributesW(p.c_str()) & FILE_ATTRIBUTE_DIRECTORY)
      RemoveTree(p);
    else
      DeleteFileW(p.c_str());
  }
  RemoveDirectoryW(dir.c_str());
}

// The file's bytes; "<missing>" when it cannot be opened.
inline std::string ReadBytes(const std::wstring& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  std::string s;
  char buf[4096];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got) s.append(buf, got);
  CloseHandle(h);
  return s;
}

}  // namespace scratch
