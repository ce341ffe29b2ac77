#pragma once
// The one family of failures that the program reports to the user. Each carries the
// text the user sees (UTF-8); the window shows it in the error box and goes on.

#include <stdexcept>
#include <string>
#include <string_view>

namespace torvik {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A text that is not a number. text() is the offending text as the program holds it
// (single-byte Windows-1251), so the window can decode it for display; what() is the
// message with those bytes in place.
class ConversionError : public Error {
 public:
  enum class Kind { Integer, Float };
  ConversionError(Kind kind, std::string_view text)
      : Error(Format(kind, text)), kind_(kind), text_(text) {}

  Kind kind() const { return kind_; }
  const std::string& text() const { return text_; }

  static std::string Format(Kind kind, std::string_view text) {
    return "'" + std::string(text) +
           (kind == Kind::Integer ? "' is not a valid integer value"
                                  : "' is not a valid floating point value");
  }

 private:
  Kind kind_;
  std::string text_;
};

class FloatError : public Error {
 public:
  using Error::Error;
  static FloatError Overflow() { return FloatError("Floating point overflow"); }
  static FloatError Invalid() { return FloatError("Invalid floating point operation"); }
  static FloatError DivisionByZero() { return FloatError("Floating point division by zero"); }
};

// A file that cannot be opened, read, created or written; the message names the path
// and the system's reason.
class FileError : public Error {
 public:
  using Error::Error;
};

}  // namespace torvik
