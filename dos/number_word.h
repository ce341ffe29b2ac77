// How a numeric answer is taken from a typed line.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace torvikdos {

inline constexpr std::size_t kMaxWordLength = 64;

// The first word of `line`: leading blanks, tabs and other control characters skipped, then
// every character up to the next one of those. Empty when the line is blank.
std::string_view FirstWord(std::string_view line);

// The value of a decimal number word: an optional sign, digits with an optional fraction after
// ".", and an optional exponent ("E" or "e", an optional sign, digits). Nothing else is a
// number, a comma included; nor is a value too large for a double, nor a word longer than
// kMaxWordLength (read whole rather than cut, which would change its value).
std::optional<double> ParseNumberWord(std::string_view word);

}  // namespace torvikdos
