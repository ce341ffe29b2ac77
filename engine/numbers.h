#pragma once
// Text-to-number conversion and the general number format, as the user sees numbers:
// the decimal separator is the user's locale's, passed in so tests can use "," and ".".

#include <cstdint>
#include <string>
#include <string_view>

namespace torvik {

// Decimal integer with an optional sign (leading blanks allowed); a value outside the
// 32-bit range fails. Throws ConversionError.
std::int32_t StrToInt(std::string_view text);

// Decimal number with `decimalSeparator`, optional exponent; no hex, no inf/nan, no
// thousands separators. A value outside the double range fails. Throws ConversionError.
double StrToFloat(std::string_view text, char decimalSeparator);

// The general number format: 15 significant digits, trailing zeros dropped, fixed
// notation for 1e-4 <= |v| < 1e15, else scientific ("5E-5", "1E15"); "0" for zero of
// either sign. `value` must be finite.
std::string FormatGeneral(long double value, char decimalSeparator);

// %.17g with ".", whatever the locale, as the CSV files hold numbers: the double reads
// back bit for bit.
std::string RoundTripNumber(double value);

}  // namespace torvik
