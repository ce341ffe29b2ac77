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
volatile std::sig_atomic_t g_break = 0;
volatile std::sig_atomic_t g_terminal_saved = 0;
termios g_saved_terminal;
termios g_raw_terminal;
int g_wake_pipe[2] = {-1, -1};

bool g_interactive = false;
std::string g_pending;  // bytes read but not yet taken into a line
std::size_t g_pending_at = 0;
bool g_input_ended = false;
std::string g_line;  // the line being typed
// Piped lines: the longest one held, and whether the line's text is dropped as it comes
// (a line that is only waited for).
std::size_t g_line_limit = kMaxPipedLineLength;
bool g_drop_text = false;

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
  if (g_terminal_saved) ::tcsetattr(kInput, TCSANOW, &g_saved_terminal);
}

void EnterRawMode() {
  if (g_terminal_saved) ::tcsetattr(kInput, TCSANOW, &g_raw_terminal);
}

void OnBreak(int) {
  const int saved_errno = errno;
  g_break = 1;
  if (g_wake_pipe[1] >= 0) {
    [[maybe_unused]] const ssize_t ignored = ::write(g_wake_pipe[1], "", 1);
  }
  errno = saved_errno;
}

// Fatal signals: put the terminal back, then die of the same signal.
void OnFatalSignal(int signal_number) {
  RestoreTerminal();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// Ctrl-Z: a stopped program must leave a usable terminal; raw mode comes back with SIGCONT.
void OnStop(int signal_number) {
  const int saved_errno = errno;
  RestoreTerminal();
  std::signal(signal_number, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  std::raise(signal_number);
  // Running again.
  struct sigaction action {};
  action.sa_handler = OnStop;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal_number, &action, nullptr);
  EnterRawMode();
  errno = saved_errno;
}

void Handle(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a break must wake a blocked read
  ::sigaction(signal_number, &action, nullptr);
}

// Whether a signal would, by default, end the program with the terminal left raw. One that
// was ignored at start (nohup, a background job) stays ignored.
bool EndsProgram(int signal_number) {
  switch (signal_number) {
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
  struct sigaction current {};
  // Numbers the C library keeps for itself cannot be queried, and are left alone.
  if (::sigaction(signal_number, nullptr, &current) != 0) return false;
  return current.sa_handler != SIG_IGN;
}

[[noreturn]] void Break() {
  WriteAll(kOutput, "^C\n");
  std::exit(kBreakStatus);
}

void CheckBreak() {
  if (g_break) Break();
}

[[noreturn]] void EndOfInput() {
  if (g_interactive) WriteAll(kOutput, "\n");
  RestoreTerminal();
  WriteAll(STDERR_FILENO, "TorvikDos: the input ended before all answers were given.\n");
  std::exit(kEndOfInputStatus);
}

bool IsContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

void EraseLastCharacter() {
  if (g_line.empty()) return;
  while (g_line.size() > 1 && IsContinuationByte(g_line.back())) g_line.pop_back();
  g_line.pop_back();
  WriteAll(kOutput, "\b \b");
}

void EraseLine() {
  while (!g_line.empty()) EraseLastCharacter();
}

// True when a byte is pending, waiting briefly for one: a key's escape sequence can arrive
// in more than one read (a slow or remote line), and its rest must not become text.
bool AwaitPending() {
  if (g_pending_at < g_pending.size()) return true;
  constexpr int kEscapeRestWaitMs = 100;
  pollfd watched{kInput, POLLIN, 0};
  if (::poll(&watched, 1, kEscapeRestWaitMs) <= 0 || (watched.revents & POLLIN) == 0) {
    return false;
  }
  char buffer[256];
  const ssize_t got = ::read(kInput, buffer, sizeof buffer);
  if (got <= 0) return false;  // the line's own reading notes an end
  g_pending.append(buffer, static_cast<std::size_t>(got));
  return true;
}

// Skips the rest of a terminal escape sequence (cursor keys and the like) whose introducer
// ESC [ or ESC O has been taken.
void SkipEscapeSequence(char introducer) {
  if (introducer == 'O') {
    if (AwaitPending()) ++g_pending_at;
    return;
  }
  while (AwaitPending()) {
    const unsigned char c = static_cast<unsigned char>(g_pending[g_pending_at++]);
    if (c >= 0x40 && c <= 0x7E) return;
  }
}

// kTooLong: a piped line passed g_line_limit; the rest of it stays unread.
enum class LineState { kTyping, kComplete, kEnded, kTooLong };

void Append(char c) {
  // The bound is the line editor's; a line from a file or pipe is taken whole.
  if (g_interactive && g_line.size() >= kMaxLineLength) {
    WriteAll(kOutput, "\a");
    return;
  }
  g_line.push_back(c);
  // A tab separates words like a blank and takes one column, so Backspace stays in step.
  const char echo = c == '\t' ? ' ' : c;
  if (g_interactive) WriteAll(kOutput, std::string_view(&echo, 1));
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
      if (AwaitPending() && (g_pending[g_pending_at] == '[' || g_pending[g_pending_at] == 'O')) {
        SkipEscapeSequence(g_pending[g_pending_at++]);
      } else {
        EraseLine();
      }
      return LineState::kTyping;
    case '\x03':  // arrives as a byte only when the terminal does not turn it into SIGINT
      Break();
    case '\x04':
      return g_line.empty() ? LineState::kEnded : LineState::kTyping;
    default:
      if (static_cast<unsigned char>(c) >= ' ' || c == '\t') Append(c);
      return LineState::kTyping;
  }
}

LineState TakePlain(char c) {
  if (c == '\n') return LineState::kComplete;
  if (c == '\r' || g_drop_text) return LineState::kTyping;
  // Known at once, without reading on: /dev/zero has no line end.
  if (g_line.size() >= g_line_limit) return LineState::kTooLong;
  Append(c);
  return LineState::kTyping;
}

// Reads until a line is complete, the input ends or `timeout_ms` passes (-1: no limit).
LineState PumpLine(int timeout_ms) {
  for (;;) {
    while (g_pending_at < g_pending.size()) {
      const char c = g_pending[g_pending_at++];
      const LineState state = g_interactive ? TakeInteractive(c) : TakePlain(c);
      if (state != LineState::kTyping) return state;
    }
    g_pending.clear();
    g_pending_at = 0;
    CheckBreak();
    if (g_input_ended) return g_line.empty() ? LineState::kEnded : LineState::kComplete;

    pollfd watched[2] = {{kInput, POLLIN, 0}, {g_wake_pipe[0], POLLIN, 0}};
    const int ready = ::poll(watched, 2, timeout_ms);
    if (ready < 0 && errno != EINTR) {
      g_input_ended = true;
      continue;
    }
    CheckBreak();
    if (ready == 0) return LineState::kTyping;
    if (ready < 0) continue;
    if ((watched[0].revents & POLLIN) == 0 && (watched[0].revents & (POLLNVAL | POLLERR)) != 0) {
      g_input_ended = true;  // an input that cannot be read will never give a line
      continue;
    }
    if ((watched[0].revents & (POLLIN | POLLHUP)) == 0) continue;

    char buffer[256];
    const ssize_t got = ::read(kInput, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      g_input_ended = true;  // end of file, or a terminal that hung up
      continue;
    }
    g_pending.assign(buffer, static_cast<std::size_t>(got));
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
  g_line_limit = limit;
  const LineState state = PumpLine(-1);
  line.clear();
  line.swap(g_line);
  return state;
}

}  // namespace

void Start() {
  FillClosedStandardStreams();
  if (::pipe(g_wake_pipe) == 0) {
    for (const int fd : g_wake_pipe) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
      ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  Handle(SIGINT, OnBreak);
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (EndsProgram(signal_number)) Handle(signal_number, OnFatalSignal);
  }

  g_interactive = ::isatty(kInput) == 1 && ::tcgetattr(kInput, &g_saved_terminal) == 0;
  if (!g_interactive) return;
  g_raw_terminal = g_saved_terminal;
  // Keep ISIG so that Ctrl-C still raises SIGINT, also while no answer is being read.
  g_raw_terminal.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  g_raw_terminal.c_cc[VMIN] = 1;
  g_raw_terminal.c_cc[VTIME] = 0;
  g_terminal_saved = 1;
  std::atexit(RestoreTerminal);
  Handle(SIGTSTP, OnStop);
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

std::optional<std::string> ReadLine(std::size_t max_length) {
  std::string line;
  const LineState state = NextLine(max_length, line);
  if (state == LineState::kEnded) EndOfInput();
  if (state == LineState::kTooLong) return std::nullopt;
  return line;
}

void WaitForEnter(const WaitElsewhere& elsewhere) {
  g_drop_text = true;
  if (!elsewhere) {
    std::string line;
    NextLine(kMaxPipedLineLength, line);
    g_drop_text = false;
    return;
  }
  constexpr int kSliceMs = 15;
  for (;;) {
    CheckBreak();
    if (g_input_ended && g_line.empty() && g_pending_at >= g_pending.size()) {
      if (elsewhere(kSliceMs)) break;
      continue;
    }
    // The end of piped input is noted by PumpLine; Ctrl-D in a terminal is no reason to stop
    // listening to it.
    if (PumpLine(kSliceMs) == LineState::kComplete) break;
    if (elsewhere(0)) break;
  }
  g_line.clear();
  g_drop_text = false;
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
