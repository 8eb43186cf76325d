#include "user_numbers.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace workbench {

namespace {

// The C run time writes and reads "." whatever the locale says: the
// separator is put in and taken out here.
std::wstring WithSeparator(const char* text, wchar_t decimal) {
  std::wstring s;
  for (const char* c = text; *c; ++c)
    s += *c == '.' ? decimal : static_cast<wchar_t>(*c);
  return s;
}

}  // namespace

wchar_t UserDecimalSeparator() {
  wchar_t buf[8] = {};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buf, 8) == 0 ||
      buf[0] == L'\0')
    return L'.';
  return buf[0];
}

std::wstring FixedNumber(long double v, int decimals, wchar_t decimal) {
  if (std::isnan(v)) return L"NAN";
  if (std::isinf(v)) return v < 0 ? L"-INF" : L"INF";
  char buf[96];
  // No tenth or hundredth is a binary fraction, so a value never lies
  // exactly halfway: rounding to nearest is rounding half away from zero.
  __mingw_snprintf(buf, sizeof buf, "%.*Lf", decimals, v);
  const char* text = buf;
  if (*text == '-') {
    bool zero = true;
    for (const char* c = text + 1; *c; ++c)
      zero = zero && (*c == '0' || *c == '.');
    if (zero) ++text;
  }
  return WithSeparator(text, decimal);
}

std::wstring ShortNumber(double v, wchar_t decimal) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return WithSeparator(buf, decimal);
}

bool ParseUserNumber(const std::wstring& text, wchar_t decimal, double* v) {
  size_t from = text.find_first_not_of(L' ');
  size_t to = text.find_last_not_of(L' ');
  if (from == std::wstring::npos) return false;
  std::string plain;
  for (size_t i = from; i <= to; ++i) {
    const wchar_t c = text[i];
    if (c == decimal || c == L'.')
      plain += '.';
    else if ((c >= L'0' && c <= L'9') || c == L'+' || c == L'-' || c == L'e' ||
             c == L'E')
      plain += static_cast<char>(c);
    else
      return false;
  }
  char* end = nullptr;
  const double d = std::strtod(plain.c_str(), &end);
  if (end == plain.c_str() || *end != '\0' || !std::isfinite(d)) return false;
  *v = d;
  return true;
}

}  // namespace workbench
