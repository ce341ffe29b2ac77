#include "number_word.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace torvikdos {

namespace {

bool IsSeparator(char c) {
  return static_cast<unsigned char>(c) <= ' ' || c == '\x7f';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Advances `at` over digits; true when there was at least one.
bool SkipDigits(std::string_view text, std::size_t& at) {
  const std::size_t start = at;
  while (at < text.size() && IsDigit(text[at])) ++at;
  return at > start;
}

bool IsDecimalNumber(std::string_view word) {
  std::size_t at = 0;
  if (at < word.size() && (word[at] == '+' || word[at] == '-')) ++at;
  if (!SkipDigits(word, at)) return false;
  if (at < word.size() && word[at] == '.') {
    ++at;
    if (!SkipDigits(word, at)) return false;
  }
  if (at < word.size() && (word[at] == 'E' || word[at] == 'e')) {
    ++at;
    if (at < word.size() && (word[at] == '+' || word[at] == '-')) ++at;
    if (!SkipDigits(word, at)) return false;
  }
  return at == word.size();
}

}  // namespace

std::string_view FirstWord(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && IsSeparator(line[start])) ++start;
  std::size_t end = start;
  while (end < line.size() && !IsSeparator(line[end])) ++end;
  return line.substr(start, end - start);
}

std::optional<double> ParseNumberWord(std::string_view word) {
  if (word.size() > kMaxWordLength || !IsDecimalNumber(word)) return std::nullopt;
  // The grammar above leaves strtod no room for its locale, hex or "inf" forms.
  const std::string text(word);
  errno = 0;
  const double value = std::strtod(text.c_str(), nullptr);
  // ERANGE also flags underflow, which yields a tiny or zero value and is fine.
  if (errno == ERANGE && std::isinf(value)) return std::nullopt;
  return value;
}

}  // namespace torvikdos
