// Runs a program, or a function in a forked copy of the test, with its standard streams on
// a fresh pseudo-terminal or on pipes, types bytes into it and collects what it writes.
// Every wait is bounded by the launch's time limit, so a child that hangs fails the test
// instead of stalling it. The one way the tests start a child process.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace torvik::test {

struct Launch {
  enum class Streams { kTerminal, kPipes };
  Streams streams = Streams::kTerminal;
  std::vector<std::string> arguments;  // after the program's name
  std::filesystem::path folder;        // the working folder; empty: this one
  bool inputClosed = false;         // pipes only: the program starts with no standard input at all
  std::vector<int> ignoredSignals;  // ignored when the program starts, as under nohup
  // Terminal only: the program as a shell's job, in a process group of its own within the
  // test's session, so that a stop signal stops it (in a session of its own its group would
  // be orphaned, and the kernel discards stops there). The terminal is then not its
  // controlling one: typed Ctrl-C and Ctrl-Z raise nothing.
  bool stoppable = false;
  // Environment changes: a value sets the variable, nullopt removes it.
  std::vector<std::pair<std::string, std::optional<std::string>>> environment;
  // Runs in the child just before the program starts (limits, another user).
  std::function<void()> beforeStart;
  int timeLimitMs = 10000;  // of every wait
};

class ChildProcess {
 public:
  ChildProcess(const std::string& program, const Launch& launch);
  // `body` in a forked copy of the test; what it returns is the exit status.
  ChildProcess(const std::function<int()>& body, const Launch& launch);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // A program only: true once it runs; false when it could not be started (not found, the
  // folder missing) or had not within the time limit.
  bool Started();

  void Type(std::string_view bytes);
  void CloseInput();  // pipes only: the end of input
  // Pipes only: `bytes` are written as the child reads them, while the waits collect its
  // output, and then the input is closed; so a child that writes much before it reads all
  // its input cannot block the test.
  void SendAndClose(std::string bytes);
  // Collects output until it contains `text`; false after the time limit without it.
  bool WaitForOutput(std::string_view text);
  // Collects output until the child ends. The exit status, or 128 + the signal that ended
  // it; -1 when it did not end within the time limit (it is then killed).
  int WaitForExit();
  void Signal(int signalNumber);
  // Waits until the child has stopped; false when it did not within the time limit.
  bool WaitForStop();
  pid_t Pid() const { return pid_; }

  // Standard output (and, on a terminal, standard error) as written so far.
  const std::string& Output() const { return output_; }
  const std::string& Errors() const { return errors_; }
  // The terminal's settings as seen from outside, now.
  termios TerminalSettings() const;
  // The terminal's settings before the program started, to compare the restored ones with.
  const termios& InitialSettings() const { return initialSettings_; }

 private:
  // Forks with the launch's streams; in the child, returns after setting them up.
  bool Fork(const Launch& launch);
  // Reads what is there within `timeoutMs` (and writes what SendAndClose left); false when
  // nothing more can come.
  bool Collect(int timeoutMs);

  int timeLimitMs_;
  pid_t pid_ = -1;
  int input_ = -1;
  int outputFd_ = -1;
  int errorsFd_ = -1;
  int terminal_ = -1;  // the child's side of the pseudo-terminal, kept open by the test
  std::string output_;
  std::string errors_;
  std::string unsent_;  // of SendAndClose
  bool closeWhenSent_ = false;
  std::optional<int> status_;
  int startedFd_ = -1;  // of Started, until it has looked
  bool started_ = false;
  termios initialSettings_{};
};

// A child run to its end on pipes, `input` sent to it: the exit status as WaitForExit gives
// it and what it wrote.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};
Outcome RunToEnd(const std::string& program, Launch launch, std::string input = {});

// True when the fields of two terminal settings that a program can change are all equal.
bool SameSettings(const termios& a, const termios& b);

}  // namespace torvik::test
