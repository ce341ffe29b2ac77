#include "console.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "number_word.h"

namespace torvikdos::console {

namespace {

constexpr int kInput = STDIN_FILENO;
constexpr int kOutput = STDOUT_FILENO;

// Shared with the signal handlers.
volatile std::sig_atomic_t gBreak = 0;
volatile std::sig_atomic_t gTerminalSaved = 0;
termios gSavedTerminal;
termios gRawTerminal;
int gWakePipe[2] = {-1, -1};

bool gInteractive = false;
std::string gPending;  // bytes read but not yet taken into a line
std::size_t gPendingAt = 0;
bool gInputEnded = false;
std::string gLine;  // the line being typed
// Piped lines: the longest one held, and whether the line's text is dropped as it comes
// (a line that is only waited for).
std::size_t gLineLimit = kMaxPipedLineLength;
bool gDropText = false;

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // nowhere left to report to
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

void RestoreTerminal() {
  if (gTerminalSaved) ::tcsetattr(kInput, TCSANOW, &gSavedTerminal);
}

void EnterRawMode() {
  if (gTerminalSaved) ::tcsetattr(kInput, TCSANOW, &gRawTerminal);
}

void OnBreak(int) {
  const int savedErrno = errno;
  gBreak = 1;
  if (gWakePipe[1] >= 0) {
    [[maybe_unused]] const ssize_t ignored = ::write(gWakePipe[1], "", 1);
  }
  errno = savedErrno;
}

// Fatal signals: put the terminal back, then die of the same signal.
void OnFatalSignal(int signalNumber) {
  RestoreTerminal();
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

// Ctrl-Z: a stopped program must leave a usable terminal; raw mode comes back with SIGCONT.
void OnStop(int signalNumber) {
  const int savedErrno = errno;
  RestoreTerminal();
  std::signal(signalNumber, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, signalNumber);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  std::raise(signalNumber);
  // Running again.
  struct sigaction action {};
  action.sa_handler = OnStop;
  sigemptyset(&action.sa_mask);
  ::sigaction(signalNumber, &action, nullptr);
  EnterRawMode();
  errno = savedErrno;
}

void Handle(int signalNumber, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a break must wake a blocked read
  ::sigaction(signalNumber, &action, nullptr);
}

// Whether the program was started with the signal ignored (nohup, a background job, a
// shell without job control); such a signal stays ignored. Numbers the C library keeps for
// itself cannot be queried, and count as ignored so that they are left alone.
bool StartedIgnored(int signalNumber) {
  struct sigaction current {};
  return ::sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler == SIG_IGN;
}

// Whether a signal would, by default, end the program with the terminal left raw.
bool EndsProgram(int signalNumber) {
  switch (signalNumber) {
    case SIGKILL:
    case SIGSTOP:
    case SIGINT:  // the keyboard break has its own handling
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGCONT:
    case SIGCHLD:
    case SIGWINCH:
    case SIGURG:
      return false;
    default:
      break;
  }
  return !StartedIgnored(signalNumber);
}

[[noreturn]] void Break() {
  WriteAll(kOutput, "^C\n");
  std::exit(kBreakStatus);
}

void CheckBreak() {
  if (gBreak) Break();
}

[[noreturn]] void EndOfInput() {
  if (gInteractive) WriteAll(kOutput, "\n");
  RestoreTerminal();
  WriteAll(STDERR_FILENO, "TorvikDos: the input ended before all answers were given.\n");
  std::exit(kEndOfInputStatus);
}

bool IsContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

void EraseLastCharacter() {
  if (gLine.empty()) return;
  while (gLine.size() > 1 && IsContinuationByte(gLine.back())) gLine.pop_back();
  gLine.pop_back();
  WriteAll(kOutput, "\b \b");
}

void EraseLine() {
  while (!gLine.empty()) EraseLastCharacter();
}

// True when a byte is pending, waiting briefly for one: a key's escape sequence can arrive
// in more than one read (a slow or remote line), and its rest must not become text.
bool AwaitPending() {
  if (gPendingAt < gPending.size()) return true;
  constexpr int kEscapeRestWaitMs = 100;
  pollfd watched{kInput, POLLIN, 0};
  if (::poll(&watched, 1, kEscapeRestWaitMs) <= 0 || (watched.revents & POLLIN) == 0) {
    return false;
  }
  char buffer[256];
  const ssize_t got = ::read(kInput, buffer, sizeof buffer);
  if (got <= 0) return false;  // the line's own reading notes an end
  gPending.append(buffer, static_cast<std::size_t>(got));
  return true;
}

// Skips the rest of a terminal escape sequence (cursor keys and the like) whose introducer
// ESC [ or ESC O has been taken.
void SkipEscapeSequence(char introducer) {
  if (introducer == 'O') {
    if (AwaitPending()) ++gPendingAt;
    return;
  }
  while (AwaitPending()) {
    const unsigned char c = static_cast<unsigned char>(gPending[gPendingAt++]);
    if (c >= 0x40 && c <= 0x7E) return;
  }
}

// kTooLong: a piped line passed gLineLimit; the rest of it stays unread.
enum class LineState { kTyping, kComplete, kEnded, kTooLong };

void Append(char c) {
  // The bound is the line editor's; a line from a file or pipe is taken whole.
  if (gInteractive && gLine.size() >= kMaxLineLength) {
    WriteAll(kOutput, "\a");
    return;
  }
  gLine.push_back(c);
  // A tab separates words like a blank and takes one column, so Backspace stays in step.
  const char echo = c == '\t' ? ' ' : c;
  if (gInteractive) WriteAll(kOutput, std::string_view(&echo, 1));
}

LineState TakeInteractive(char c) {
  switch (c) {
    case '\r':
    case '\n':
      WriteAll(kOutput, "\n");
      return LineState::kComplete;
    case '\x7f':
    case '\b':
      EraseLastCharacter();
      return LineState::kTyping;
    case '\x1b':
      if (AwaitPending() && (gPending[gPendingAt] == '[' || gPending[gPendingAt] == 'O')) {
        SkipEscapeSequence(gPending[gPendingAt++]);
      } else {
        EraseLine();
      }
      return LineState::kTyping;
    case '\x03':  // arrives as a byte only when the terminal does not turn it into SIGINT
      Break();
    case '\x04':
      return gLine.empty() ? LineState::kEnded : LineState::kTyping;
    default:
      if (static_cast<unsigned char>(c) >= ' ' || c == '\t') Append(c);
      return LineState::kTyping;
  }
}

LineState TakePlain(char c) {
  if (c == '\n') return LineState::kComplete;
  if (c == '\r' || gDropText) return LineState::kTyping;
  // Known at once, without reading on: /dev/zero has no line end.
  if (gLine.size() >= gLineLimit) return LineState::kTooLong;
  Append(c);
  return LineState::kTyping;
}

// Reads until a line is complete, the input ends or `timeoutMs` passes (-1: no limit).
LineState PumpLine(int timeoutMs) {
  for (;;) {
    while (gPendingAt < gPending.size()) {
      const char c = gPending[gPendingAt++];
      const LineState state = gInteractive ? TakeInteractive(c) : TakePlain(c);
      if (state != LineState::kTyping) return state;
    }
    gPending.clear();
    gPendingAt = 0;
    CheckBreak();
    if (gInputEnded) return gLine.empty() ? LineState::kEnded : LineState::kComplete;

    pollfd watched[2] = {{kInput, POLLIN, 0}, {gWakePipe[0], POLLIN, 0}};
    const int ready = ::poll(watched, 2, timeoutMs);
    if (ready < 0 && errno != EINTR) {
      gInputEnded = true;
      continue;
    }
    CheckBreak();
    if (ready == 0) return LineState::kTyping;
    if (ready < 0) continue;
    if ((watched[0].revents & POLLIN) == 0 && (watched[0].revents & (POLLNVAL | POLLERR)) != 0) {
      gInputEnded = true;  // an input that cannot be read will never give a line
      continue;
    }
    if ((watched[0].revents & (POLLIN | POLLHUP)) == 0) continue;

    char buffer[256];
    const ssize_t got = ::read(kInput, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      gInputEnded = true;  // end of file, or a terminal that hung up
      continue;
    }
    gPending.assign(buffer, static_cast<std::size_t>(got));
  }
}

// A standard stream that was closed at start would be taken by the next file opened (the wake
// pipe, the driver file); /dev/null keeps its place, so a closed input reads as its end.
void FillClosedStandardStreams() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

// The next line into `line`; kComplete, kEnded or kTooLong (a piped line longer than
// `limit`).
LineState NextLine(std::size_t limit, std::string& line) {
  gLineLimit = limit;
  const LineState state = PumpLine(-1);
  line.clear();
  line.swap(gLine);
  return state;
}

}  // namespace

void Start() {
  FillClosedStandardStreams();
  if (::pipe(gWakePipe) == 0) {
    for (const int fd : gWakePipe) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
      ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  Handle(SIGINT, OnBreak);
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    if (EndsProgram(signalNumber)) Handle(signalNumber, OnFatalSignal);
  }

  gInteractive = ::isatty(kInput) == 1 && ::tcgetattr(kInput, &gSavedTerminal) == 0;
  if (!gInteractive) return;
  gRawTerminal = gSavedTerminal;
  // Keep ISIG so that Ctrl-C still raises SIGINT, also while no answer is being read.
  gRawTerminal.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  gRawTerminal.c_cc[VMIN] = 1;
  gRawTerminal.c_cc[VTIME] = 0;
  gTerminalSaved = 1;
  std::atexit(RestoreTerminal);
  if (!StartedIgnored(SIGTSTP)) Handle(SIGTSTP, OnStop);
  EnterRawMode();
}

void Write(std::string_view text) {
  CheckBreak();
  WriteAll(kOutput, text);
}

void WriteLine(std::string_view text) {
  CheckBreak();
  std::string line(text);
  line += '\n';
  WriteAll(kOutput, line);
}

double ReadNumber() {
  std::string line;
  for (;;) {
    const LineState state = NextLine(kMaxPipedLineLength, line);
    if (state == LineState::kEnded) EndOfInput();
    if (state == LineState::kTooLong) RuntimeError(106);
    const std::string_view word = FirstWord(line);
    if (word.empty()) continue;  // a blank line takes no value
    const std::optional<double> value = ParseNumberWord(word);
    if (!value) RuntimeError(106);
    return *value;
  }
}

std::optional<std::string> ReadLine(std::size_t maxLength) {
  std::string line;
  const LineState state = NextLine(maxLength, line);
  if (state == LineState::kEnded) EndOfInput();
  if (state == LineState::kTooLong) return std::nullopt;
  return line;
}

void WaitForEnter(const WaitElsewhere& elsewhere) {
  gDropText = true;
  if (!elsewhere) {
    std::string line;
    NextLine(kMaxPipedLineLength, line);
    gDropText = false;
    return;
  }
  constexpr int kSliceMs = 15;
  for (;;) {
    CheckBreak();
    if (gInputEnded && gLine.empty() && gPendingAt >= gPending.size()) {
      if (elsewhere(kSliceMs)) break;
      continue;
    }
    // The end of piped input is noted by PumpLine; Ctrl-D in a terminal is no reason to stop
    // listening to it.
    if (PumpLine(kSliceMs) == LineState::kComplete) break;
    if (elsewhere(0)) break;
  }
  gLine.clear();
  gDropText = false;
}

void TextMode() {
  CheckBreak();
  if (::isatty(kOutput) == 1) WriteAll(kOutput, "\x1b[2J\x1b[H");
}

void RuntimeError(int code) {
  // The place stands for the spot in the program that failed; it is fixed per error.
  char text[64];
  std::snprintf(text, sizeof text, "Runtime error %03d at 0001:%04X.\n", code, code);
  WriteAll(kOutput, text);
  std::exit(code);
}

}  // namespace torvikdos::console
