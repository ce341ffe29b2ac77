/*
 * Starts a program in a forked child, joined to the test by a pseudo-terminal or by three pipes,
 * and drives it from outside. The constructor does the wiring; afterwards Type feeds the program,
 * and the waiting methods loop over Collect, which moves what has arrived into output_ and
 * errors_. On a terminal input_ and outputFd_ hold the same descriptor, and that equality tells
 * CloseInput, Collect and the destructor which mode they are in. status_ is set when the program
 * is reaped and keeps the destructor and WaitForExit from waiting for its pid again.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace torvikdos::testing {

namespace {

// Called in the forked child, so the test's own environment stays as it is.
void ApplyEnvironment(const Launch& launch) {
  for (const auto& [name, value] : launch.environment) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
}

// Ignored signals stay ignored across exec. A relative program path is resolved after the change
// of folder. Failures reach the test as exit codes, 126 for the folder and 127 for exec; _exit
// skips the exit handlers and buffered output copied from the test.
[[noreturn]] void StartProgram(const std::string& program, const Launch& launch) {
  ApplyEnvironment(launch);
  for (const int signalNumber : launch.ignoredSignals) ::signal(signalNumber, SIG_IGN);
  if (!launch.folder.empty() && ::chdir(launch.folder.c_str()) != 0) ::_exit(126);
  ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
  ::_exit(127);
}

// Not negative, because poll takes a negative timeout as no limit; the waiting loops read 0 as
// time being up.
int Milliseconds(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const Launch& launch) {
  if (launch.streams == Launch::Streams::kTerminal) {
    int master = -1;
    if (::openpty(&master, &terminal_, nullptr, nullptr, nullptr) != 0) {
      throw std::runtime_error("openpty failed");
    }
    // Taken before the program runs: once it does, it may switch to raw mode at any moment.
    ::tcgetattr(terminal_, &initialSettings_);
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      ::close(master);
      // setsid has to come before the ioctl: only a session leader can claim a controlling
      // terminal, which typed Ctrl-C needs to raise SIGINT.
      if (launch.stoppable) {
        ::setpgid(0, 0);
      } else {
        ::setsid();
        ::ioctl(terminal_, TIOCSCTTY, 0);
      }
      for (int fd = 0; fd <= 2; ++fd) ::dup2(terminal_, fd);
      if (terminal_ > 2) ::close(terminal_);
      StartProgram(program, launch);
    }
    input_ = master;
    outputFd_ = master;
  } else {
    int in[2];
    int out[2];
    int err[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) {
      throw std::runtime_error("pipe failed");
    }
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::dup2(err[1], 2);
      // A copy of in[1] left open in the child would keep its standard input from ever ending.
      for (const int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
      if (launch.inputClosed) ::close(0);
      StartProgram(program, launch);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    input_ = in[1];
    outputFd_ = out[0];
    errorsFd_ = err[0];
    ::signal(SIGPIPE, SIG_IGN);  // a program that ended early must not kill the test
  }
}

ChildProcess::~ChildProcess() {
  if (!status_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  for (const int fd : {input_, outputFd_ == input_ ? -1 : outputFd_, errorsFd_, terminal_}) {
    if (fd >= 0) ::close(fd);
  }
}

void ChildProcess::Type(std::string_view bytes) {
  // write may take only part of the bytes. An error other than EINTR, such as EPIPE, silently
  // drops the rest.
  while (!bytes.empty()) {
    const ssize_t written = ::write(input_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void ChildProcess::CloseInput() {
  if (input_ >= 0 && input_ != outputFd_) {
    ::close(input_);
    input_ = -1;
  }
}

// Ended streams are skipped and the three arrays share an index, so with standard output closed
// errors_ sits at 0. True means that bytes came or a pipe ended; a timeout also gives false.
bool ChildProcess::Collect(int timeoutMs) {
  pollfd watched[2];
  std::string* sinks[2];
  int* fds[2];
  int count = 0;
  for (auto [fd, sink] : {std::pair{&outputFd_, &output_}, std::pair{&errorsFd_, &errors_}}) {
    if (*fd < 0) continue;
    watched[count] = {*fd, POLLIN, 0};
    sinks[count] = sink;
    fds[count++] = fd;
  }
  if (count == 0 || ::poll(watched, count, timeoutMs) <= 0) return false;
  bool progress = false;
  for (int i = 0; i < count; ++i) {
    // A pipe without writers can report POLLHUP alone; the read that then returns 0 closes it.
    if ((watched[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    char buffer[4096];
    const ssize_t got = ::read(watched[i].fd, buffer, sizeof buffer);
    if (got > 0) {
      sinks[i]->append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 && *fds[i] != input_) {
      ::close(*fds[i]);  // the end of a pipe
      *fds[i] = -1;
    } else {
      continue;
    }
    progress = true;
  }
  return progress;
}

bool ChildProcess::WaitForOutput(std::string_view text) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  // Searches everything since the start, so text that came earlier counts at once.
  while (output_.find(text) == std::string::npos) {
    const int left = Milliseconds(deadline);
    if (left == 0 || (outputFd_ < 0 && errorsFd_ < 0)) return false;
    Collect(left);
  }
  return true;
}

int ChildProcess::WaitForExit() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (!status_) {
    int raw = 0;
    if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
      // Exit code 3 gives 3; an end by SIGKILL (9) gives 137.
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      break;
    }
    const int left = Milliseconds(deadline);
    if (left == 0) return -1;
    // The program's end need not wake poll, so waitpid is asked again after at most 20 ms of
    // polling. Collecting meanwhile keeps the program from blocking on a full pipe.
    Collect(std::min(left, 20));
  }
  while (Collect(0)) {
  }  // what the program wrote just before it ended
  return *status_;
}

void ChildProcess::Signal(int signalNumber) {
  ::kill(pid_, signalNumber);
}

bool ChildProcess::WaitForStop() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  for (;;) {
    int raw = 0;
    const pid_t changed = ::waitpid(pid_, &raw, WNOHANG | WUNTRACED);
    if (changed == pid_) {
      if (WIFSTOPPED(raw)) return true;
      // The program has been reaped here, so its status is kept for a later WaitForExit.
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      return false;
    }
    const int left = Milliseconds(deadline);
    if (left == 0) return false;
    Collect(std::min(left, 20));
  }
}

termios ChildProcess::TerminalSettings() const {
  termios settings{};
  if (terminal_ >= 0) ::tcgetattr(terminal_, &settings);
  return settings;
}

bool SameSettings(const termios& a, const termios& b) {
  // c_cc also holds VMIN and VTIME, so read settings left over from raw mode count as a
  // difference.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace torvikdos::testing
