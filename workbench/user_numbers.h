// Numbers as the person at the desk writes them: the system's decimal
// separator in what the workbench shows, and either it or "." in what
// the person types.
#pragma once
#include <string>

namespace workbench {

// The user's decimal separator (one character; "." when none is set).
wchar_t UserDecimalSeparator();

// v with the given number of decimals, rounded half away from zero, with
// decimal as the separator and no grouping; a value that rounds to zero
// is written without a sign.
std::wstring FixedNumber(long double v, int decimals, wchar_t decimal);

// A short figure of up to six significant digits (0.2, 352.778, 1e-05)
// with decimal as the separator.
std::wstring ShortNumber(double v, wchar_t decimal);

// A number the user typed: an optional sign, digits with "." or decimal
// as the decimal point, an optional exponent, blanks around it. False
// for anything else (grouped digits, a second point, letters, nothing).
bool ParseUserNumber(const std::wstring& text, wchar_t decimal, double* v);

}  // namespace workbench
