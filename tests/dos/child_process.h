// Runs a program with its standard streams on a fresh pseudo-terminal or on pipes, types
// bytes into it and collects what it writes. Every wait is bounded, so a program that hangs
// fails the test instead of stalling it.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace torvikdos::testing {

struct Launch {
  enum class Streams { kTerminal, kPipes };
  Streams streams = Streams::kTerminal;
  std::filesystem::path folder;     // the working folder
  bool inputClosed = false;         // pipes only: the program starts with no standard input at all
  std::vector<int> ignoredSignals;  // ignored when the program starts, as under nohup
  // Terminal only: the program as a shell's job, in a process group of its own within the
  // test's session, so that a stop signal stops it (in a session of its own its group would
  // be orphaned, and the kernel discards stops there). The terminal is then not its
  // controlling one: typed Ctrl-C and Ctrl-Z raise nothing.
  bool stoppable = false;
  // Environment changes: a value sets the variable, nullopt removes it.
  std::vector<std::pair<std::string, std::optional<std::string>>> environment;
};

class ChildProcess {
 public:
  static constexpr int kWaitMs = 10000;

  ChildProcess(const std::string& program, const Launch& launch);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  void Type(std::string_view bytes);
  void CloseInput();  // pipes only: the end of input
  // Collects output until it contains `text`; false after kWaitMs without it.
  bool WaitForOutput(std::string_view text);
  // Collects output until the program ends. The exit status, or 128 + the signal that ended
  // it; -1 when it did not end within kWaitMs (it is then killed).
  int WaitForExit();
  void Signal(int signalNumber);
  // Waits until the program has stopped; false when it did not within kWaitMs.
  bool WaitForStop();

  // Standard output (and, on a terminal, standard error) as written so far.
  const std::string& Output() const { return output_; }
  const std::string& Errors() const { return errors_; }
  // The terminal's settings as seen from outside, now.
  termios TerminalSettings() const;
  // The terminal's settings before the program started, to compare the restored ones with.
  const termios& InitialSettings() const { return initialSettings_; }

 private:
  // Reads what is there within `timeoutMs`; false when nothing more can come.
  bool Collect(int timeoutMs);

  pid_t pid_ = -1;
  int input_ = -1;
  int outputFd_ = -1;
  int errorsFd_ = -1;
  int terminal_ = -1;  // the program's side of the pseudo-terminal, kept open by the test
  std::string output_;
  std::string errors_;
  std::optional<int> status_;
  termios initialSettings_{};
};

// True when the fields of two terminal settings that a program can change are all equal.
bool SameSettings(const termios& a, const termios& b);

}  // namespace torvikdos::testing
