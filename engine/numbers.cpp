#include "engine/numbers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "engine/errors.h"

namespace torvik {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

[[noreturn]] void FailInteger(std::string_view text) {
  throw ConversionError(ConversionError::Kind::Integer, text);
}

[[noreturn]] void FailFloat(std::string_view text) {
  throw ConversionError(ConversionError::Kind::Float, text);
}

// Whether the number written in [begin, end) lies above the double range although
// `value` does not. (Below the range it reads as zero, which is no reason to cut.)
bool RoundsOutOfRange(const char* begin, const char* end, long double value) {
  if (std::fabs(value) > std::numeric_limits<double>::max() || std::fabs(value) < 1) return false;
  double read = 0;
  return std::from_chars(begin, end, read).ec == std::errc::result_out_of_range;
}

}  // namespace

std::int32_t StrToInt(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  if (pos == text.size()) FailInteger(text);
  // Accumulate the magnitude in 64 bits so that -2147483648 fits before the sign is applied.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (; pos < text.size(); ++pos) {
    if (!IsDigit(text[pos])) FailInteger(text);
    magnitude = magnitude * 10 + (text[pos] - '0');
    if (magnitude > kLimit) FailInteger(text);
  }
  if (!negative && magnitude == kLimit) FailInteger(text);
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

double StrToFloat(std::string_view text, char decimalSeparator) {
  // The syntax is checked here and the number rebuilt with '.', so the value comes from
  // the locale-free std::from_chars.
  std::array<char, 128> small;
  std::string large;
  char* out = small.data();
  const std::size_t needed = text.size() + 1;
  if (needed > small.size()) {
    large.resize(needed);
    out = large.data();
  }
  char* const begin = out;

  std::size_t pos = 0;
  const std::size_t n = text.size();
  while (pos < n && text[pos] == ' ') ++pos;
  if (pos < n && (text[pos] == '+' || text[pos] == '-')) {
    if (text[pos] == '-') *out++ = '-';
    ++pos;
  }
  // Decimal magnitude of the first non-zero digit, to tell an underflow from an overflow
  // when from_chars reports the value out of range.
  std::int64_t magnitude = 0;
  bool seenNonZero = false;
  int digits = 0;
  while (pos < n && IsDigit(text[pos])) {
    if (text[pos] != '0') seenNonZero = true;
    if (seenNonZero) ++magnitude;
    *out++ = text[pos++];
    ++digits;
  }
  if (pos < n && text[pos] == decimalSeparator) {
    *out++ = '.';
    ++pos;
    while (pos < n && IsDigit(text[pos])) {
      if (!seenNonZero) {
        if (text[pos] == '0') {
          --magnitude;
        } else {
          seenNonZero = true;
        }
      }
      *out++ = text[pos++];
      ++digits;
    }
  }
  if (digits == 0) FailFloat(text);
  if (pos < n && (text[pos] == 'E' || text[pos] == 'e')) {
    *out++ = 'e';
    ++pos;
    bool negativeExponent = false;
    if (pos < n && (text[pos] == '+' || text[pos] == '-')) {
      negativeExponent = text[pos] == '-';
      *out++ = text[pos++];
    }
    if (pos == n || !IsDigit(text[pos])) FailFloat(text);
    std::int64_t exponent = 0;
    while (pos < n && IsDigit(text[pos])) {
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[pos] - '0');
      *out++ = text[pos++];
    }
    magnitude += negativeExponent ? -exponent : exponent;
  }
  while (pos < n && text[pos] == ' ') ++pos;
  if (pos != n) FailFloat(text);

  if (!seenNonZero) return begin[0] == '-' ? -0.0 : 0.0;

  double value = 0;
  const auto [end, ec] = std::from_chars(begin, out, value);
  if (end != out) FailFloat(text);
  if (ec == std::errc::result_out_of_range) {
    // Out of range on the small side rounds to zero silently; on the large side it fails.
    if (magnitude > 0) FailFloat(text);
    value = begin[0] == '-' ? -0.0 : 0.0;
  } else if (ec != std::errc()) {
    FailFloat(text);
  }
  return value;
}

std::string FormatGeneral(long double value, char decimalSeparator) {
  if (std::isnan(value)) throw FloatError::Invalid();
  if (std::isinf(value)) throw FloatError::Overflow();
  if (value == 0) return "0";

  // d.dddddddddddddde±X: 15 significant digits, correctly rounded, locale-free.
  std::array<char, 64> buffer;
  auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                              std::chars_format::scientific, 14);
  if (RoundsOutOfRange(buffer.data(), result.ptr, value)) {
    // Rounded up past the largest double, the text would not read back: cut the digits
    // after the fifteenth instead. More digits than a double holds, so that no rounding of
    // the last one carries into the fifteenth.
    result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                           std::chars_format::scientific, 24);
    char* const exponentMark = std::find(buffer.data(), result.ptr, 'e');
    result.ptr = std::copy(exponentMark, result.ptr, buffer.data() + (*buffer.data() == '-') + 16);
  }
  const char* p = buffer.data();
  std::string out;
  if (*p == '-') {
    out += '-';
    ++p;
  }
  std::array<char, 15> digits;
  int count = 0;
  digits[count++] = *p++;
  if (*p == '.') {
    ++p;
    while (IsDigit(*p)) digits[count++] = *p++;
  }
  while (count > 1 && digits[count - 1] == '0') --count;
  ++p;  // 'e'
  int exponent = 0;
  std::from_chars(*p == '+' ? p + 1 : p, result.ptr, exponent);

  // With the value written 0.d1d2... x 10^E, E = exponent + 1.
  const int e = exponent + 1;
  if (e >= -3 && e <= 15) {
    if (e <= 0) {
      out += '0';
      out += decimalSeparator;
      out.append(static_cast<std::size_t>(-e), '0');
      out.append(digits.data(), static_cast<std::size_t>(count));
    } else {
      for (int k = 0; k < e; ++k) out += k < count ? digits[k] : '0';
      if (count > e) {
        out += decimalSeparator;
        out.append(digits.data() + e, static_cast<std::size_t>(count - e));
      }
    }
  } else {
    out += digits[0];
    if (count > 1) {
      out += decimalSeparator;
      out.append(digits.data() + 1, static_cast<std::size_t>(count - 1));
    }
    out += 'E';
    out += std::to_string(exponent);
  }
  return out;
}

std::string RoundTripNumber(double value) {
  std::array<char, 32> buffer;
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::general, 17);
  return std::string(buffer.data(), result.ptr);
}

}  // namespace torvik
