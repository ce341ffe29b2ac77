/*
 * Forks a child on a pseudo-terminal or on three pipes and pumps its output while waiting for
 * text, an exit or a stop. Fork returns true in the parent and false in the child, where Start
 * applies the launch, runs the program or function and never returns. The waits in the parent go
 * through Collect, which fills output_ and errors_ and sends what SendAndClose left. A descriptor
 * of -1 is closed or was never opened, and status_ is set once the child has been reaped.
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

namespace torvik::test {

namespace {

void ApplyEnvironment(const Launch& launch) {
  for (const auto& [name, value] : launch.environment) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
}

// In the child: ends it with `status`, first telling the test through `failed` (when open)
// that the program did not start.
[[noreturn]] void Fail(int status, int failed) {
  // The byte makes the read in Started return 1 where a successful exec gives 0. The _exit below
  // skips the exit handlers and buffered output that the fork copied from the test.
  if (failed >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(failed, &byte, 1);
  }
  ::_exit(status);
}

// In the child: the launch's environment, signals and folder, then `run`.
[[noreturn]] void Start(const Launch& launch, const std::function<void()>& run, int failed = -1) {
  ApplyEnvironment(launch);
  // What the test ignores (a broken pipe) is not inherited by what it starts.
  ::signal(SIGPIPE, SIG_DFL);
  // Ignored signals stay ignored across an exec. This comes after the reset of SIGPIPE, so a
  // launch may still list that signal.
  for (const int signalNumber : launch.ignoredSignals) ::signal(signalNumber, SIG_IGN);
  if (!launch.folder.empty() && ::chdir(launch.folder.c_str()) != 0) Fail(126, failed);
  if (launch.beforeStart) launch.beforeStart();
  run();
  // Reached only when run returns, which for a program means that the exec failed.
  Fail(127, failed);
}

void Exec(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  // execv finds the end of the list by this null pointer.
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
}

int Milliseconds(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  // Clamped because poll takes a negative timeout as no limit at all.
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const Launch& launch)
    : timeLimitMs_(launch.timeLimitMs) {
  // Closed by a successful exec, written to by a failed start.
  int started[2];
  if (::pipe2(started, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  if (!Fork(launch)) {
    ::close(started[0]);
    Start(
        launch, [&] { Exec(program, launch.arguments); }, started[1]);
  }
  ::close(started[1]);
  // With the write end still open in the parent, the pipe would never report its end and Started
  // would wait out the time limit.
  startedFd_ = started[0];
}

ChildProcess::ChildProcess(const std::function<int()>& body, const Launch& launch)
    : timeLimitMs_(launch.timeLimitMs) {
  if (!Fork(launch)) Start(launch, [&] { ::_exit(body()); });
}

bool ChildProcess::Fork(const Launch& launch) {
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
      // Without stoppable, the child leads a new session with this terminal as its controlling
      // one, so a typed Ctrl-C reaches it as a signal.
      if (launch.stoppable) {
        ::setpgid(0, 0);
      } else {
        ::setsid();
        ::ioctl(terminal_, TIOCSCTTY, 0);
      }
      for (int fd = 0; fd <= 2; ++fd) ::dup2(terminal_, fd);
      // A descriptor of 0 to 2 is itself one of the standard streams and must stay open.
      if (terminal_ > 2) ::close(terminal_);
      return false;
    }
    // One descriptor serves both directions. Other methods recognise a terminal by input_ being
    // equal to outputFd_.
    input_ = master;
    outputFd_ = master;
    return true;
  }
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
    // A child that kept in[1] would hold its own standard input open and never see the end of it.
    for (const int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    if (launch.inputClosed) ::close(0);
    return false;
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  input_ = in[1];
  outputFd_ = out[0];
  errorsFd_ = err[0];
  ::signal(SIGPIPE, SIG_IGN);  // a child that ended early must not kill the test
  return true;
}

ChildProcess::~ChildProcess() {
  // An empty status_ means the child has not been reaped, so its pid still belongs to it.
  if (!status_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  // The shared descriptor of a terminal is listed once, so it is not closed twice.
  for (const int fd :
       {input_, outputFd_ == input_ ? -1 : outputFd_, errorsFd_, terminal_, startedFd_}) {
    if (fd >= 0) ::close(fd);
  }
}

bool ChildProcess::Started() {
  // The pipe is looked at once; later calls return the stored answer.
  if (startedFd_ >= 0) {
    pollfd watched{startedFd_, POLLIN, 0};
    char byte = 0;
    // The end of the pipe with nothing in it: the exec closed it.
    int polled = 0;
    do {
      polled = ::poll(&watched, 1, timeLimitMs_);
    } while (polled < 0 && errno == EINTR);
    started_ = polled > 0 && ::read(startedFd_, &byte, 1) == 0;
    ::close(startedFd_);
    startedFd_ = -1;
  }
  return started_;
}

void ChildProcess::Type(std::string_view bytes) {
  // write may take only part of the bytes, so the rest is offered again.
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
  // On a terminal, closing this descriptor would cut off the output as well.
  if (input_ >= 0 && input_ != outputFd_) {
    ::close(input_);
    input_ = -1;
  }
}

void ChildProcess::SendAndClose(std::string bytes) {
  if (input_ < 0 || input_ == outputFd_) return;
  ::fcntl(input_, F_SETFL, ::fcntl(input_, F_GETFL) | O_NONBLOCK);
  // Non-blocking from here on: a full pipe gives EAGAIN, and Collect can go on reading while the
  // child is not.
  unsent_ = std::move(bytes);
  closeWhenSent_ = true;
  if (unsent_.empty()) CloseInput();
}

bool ChildProcess::Collect(int timeoutMs) {
  pollfd watched[3];
  std::string* sinks[2];
  int* fds[2];
  int count = 0;
  for (auto [fd, sink] : {std::pair{&outputFd_, &output_}, std::pair{&errorsFd_, &errors_}}) {
    if (*fd < 0) continue;
    watched[count] = {*fd, POLLIN, 0};
    sinks[count] = sink;
    fds[count++] = fd;
  }
  const bool sending = closeWhenSent_ && input_ >= 0;
  // The input takes the slot after the outputs: with both open, count is 2 and this is watched[2].
  // The read loop below stops at count and so leaves it out.
  if (sending) watched[count] = {input_, POLLOUT, 0};
  const int polled = count + (sending ? 1 : 0);
  if (polled == 0 || ::poll(watched, static_cast<nfds_t>(polled), timeoutMs) <= 0) return false;
  bool progress = false;
  // Any event counts, since a closed reading end reports POLLERR and the write must then fail for
  // the input to be closed.
  if (sending && watched[count].revents != 0) {
    const ssize_t written = ::write(input_, unsent_.data(), unsent_.size());
    if (written > 0) unsent_.erase(0, static_cast<std::size_t>(written));
    // Sent, or refused for good (the child closed its end).
    if (unsent_.empty() || (written < 0 && errno != EAGAIN && errno != EINTR)) CloseInput();
    progress = true;
  }
  for (int i = 0; i < count; ++i) {
    if ((watched[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    char buffer[4096];
    const ssize_t got = ::read(watched[i].fd, buffer, sizeof buffer);
    if (got > 0) {
      sinks[i]->append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 && *fds[i] != input_) {
      ::close(*fds[i]);  // the end of a pipe
      *fds[i] = -1;
    } else {
      // A failed read is not progress; otherwise the draining loop in WaitForExit might not end.
      continue;
    }
    progress = true;
  }
  return progress;
}

bool ChildProcess::WaitForOutput(std::string_view text) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeLimitMs_);
  // The whole output is searched, so text split over two reads, or collected earlier, is found.
  while (output_.find(text) == std::string::npos) {
    const int left = Milliseconds(deadline);
    if (left == 0 || (outputFd_ < 0 && errorsFd_ < 0)) return false;
    Collect(left);
  }
  return true;
}

int ChildProcess::WaitForExit() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeLimitMs_);
  while (!status_) {
    int raw = 0;
    if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
      // A child ended by SIGKILL, signal 9, gives 137.
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      break;
    }
    const int left = Milliseconds(deadline);
    if (left == 0) return -1;
    // An exit need not wake poll, because the test keeps the terminal open, so the wait is cut
    // into slices of 20 ms at most.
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
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeLimitMs_);
  for (;;) {
    int raw = 0;
    const pid_t changed = ::waitpid(pid_, &raw, WNOHANG | WUNTRACED);
    if (changed == pid_) {
      if (WIFSTOPPED(raw)) return true;
      // waitpid reports an exit only once, so it is stored here for WaitForExit and the
      // destructor.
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
  // Read through the child's side, which stays open after the child ends. On pipes the settings
  // are all zero.
  if (terminal_ >= 0) ::tcgetattr(terminal_, &settings);
  return settings;
}

Outcome RunToEnd(const std::string& program, Launch launch, std::string input) {
  // SendAndClose does nothing on a terminal, so the default of the launch is overridden.
  launch.streams = Launch::Streams::kPipes;
  ChildProcess child(program, launch);
  child.SendAndClose(std::move(input));
  Outcome outcome;
  outcome.status = child.WaitForExit();
  outcome.out = child.Output();
  outcome.err = child.Errors();
  return outcome;
}

bool SameSettings(const termios& a, const termios& b) {
  // Compared member by member, because padding in the structure could differ between equal
  // settings.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace torvik::test
