#pragma once
// The one family of failures that the program reports to the user. Each carries the
// text the user sees (UTF-8); the window shows it in the error box and goes on.

#include <stdexcept>
#include <string>
#include <string_view>

namespace torvik {

// What a failed allocation shows, in the window and in the batch tool alike.
inline constexpr std::string_view kOutOfMemoryMessage = "Out of memory";

// A text taken from the user or a file into a message: after kEchoLimit characters (UTF-8
// code points) it is cut and "…" stands for the rest, so a huge text cannot flood the
// error box or a terminal.
inline constexpr std::size_t kEchoLimit = 200;
std::string EchoedText(std::string_view utf8);

// `utf8` with every control character (C0, DEL, C1) written as an escape ("\x1b",
// "\u009b"), for messages that go to a terminal or to standard error.
std::string PrintableText(std::string_view utf8);

// The C library's reason for `error` (an errno value), in the language of the program's
// locale ("Нет такого файла или каталога" in a Russian one). Every file error takes its
// reason from here, so all of them speak one language.
std::string SystemReason(int error);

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
// (UTF-8, cut as EchoedText does) and the system's reason: "Cannot open file "%s". %s".
class FileError : public Error {
 public:
  using Error::Error;
  static FileError CannotOpen(std::string_view path, std::string_view reason) {
    return Make("open", path, reason);
  }
  static FileError CannotRead(std::string_view path, std::string_view reason) {
    return Make("read", path, reason);
  }
  static FileError CannotCreate(std::string_view path, std::string_view reason) {
    return Make("create", path, reason);
  }
  static FileError CannotWrite(std::string_view path, std::string_view reason) {
    return Make("write", path, reason);
  }

 private:
  static FileError Make(std::string_view action, std::string_view path, std::string_view reason) {
    return FileError("Cannot " + std::string(action) + " file \"" + EchoedText(path) + "\". " +
                     std::string(reason));
  }
};

}  // namespace torvik
