// The text console of TorvikDos: prompts, line-edited answers, the run-time error line, the
// keyboard break and the final text mode.
//
// When standard input is a terminal it is put into a raw mode (no echo, no line discipline,
// signals kept) for the whole run and its settings are restored on every way out: a normal
// end, an error exit, the keyboard break and fatal or stopping signals. Lines are then edited
// here: Backspace removes the last character, Esc clears the line, Enter ends it, Ctrl-D on
// an empty line ends the input; a line holds at most kMaxLineLength characters. Otherwise
// plain lines are read, whole, up to a bound: a longer line is refused as soon as it
// passes it, so an endless one (/dev/zero) neither fills the memory nor keeps the program
// reading.
//
// Ctrl-C ends the program at the next console operation with "^C", a line end and exit
// status 255. The end of input before an answer is complete ends it with a message on
// standard error and exit status kEndOfInputStatus.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace torvikdos::console {

inline constexpr std::size_t kMaxLineLength = 126;
inline constexpr std::size_t kMaxPipedLineLength = 4096;
inline constexpr int kBreakStatus = 255;
inline constexpr int kEndOfInputStatus = 2;

// Must come before every other call.
void Start();

// Writes `text` at the cursor, at once.
void Write(std::string_view text);
void WriteLine(std::string_view text);

// Skips blank lines, takes the first word of the next line and drops the rest of that line.
// A word that is not a number, or a piped line longer than kMaxPipedLineLength, ends the
// program with run-time error 106.
double ReadNumber();

// One whole line as typed, without its line end; nullopt, at once, for a line longer than
// `maxLength`.
std::optional<std::string> ReadLine(std::size_t maxLength);

// Called while waiting, with how long it may block; returns true when the wait ended there
// (for instance Enter in a graphics window).
using WaitElsewhere = std::function<bool(int maxWaitMs)>;

// Reads one line and discards it, holding none of it. The end of input also ends the wait,
// unless `elsewhere` is given: then only it can end the wait from that moment on.
void WaitForEnter(const WaitElsewhere& elsewhere = {});

// The 80 x 25 colour text mode: clears a terminal and puts the cursor at the top left.
void TextMode();

// "Runtime error NNN at SSSS:OOOO." on standard output and exit status `code`.
[[noreturn]] void RuntimeError(int code);

}  // namespace torvikdos::console
