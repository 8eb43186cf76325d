// Text between a code page (the system's ANSI page, UTF-8) and UTF-16,
// for the library, the hosts and the tests alike.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

namespace zarvek {

// The text in the code page (CP_ACP, CP_UTF8, ...) as UTF-16; empty when
// it cannot be converted.
inline std::wstring ToWide(std::string_view text, UINT codePage) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), size, &out[0], n);
  return out;
}

// UTF-16 text in the code page; characters the page lacks become its
// default character. Empty when it cannot be converted.
inline std::string FromWide(std::wstring_view text, UINT codePage) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0,
                                    nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), size, &out[0], n, nullptr,
                      nullptr);
  return out;
}

}  // namespace zarvek
