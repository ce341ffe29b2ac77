// The window program under a file size limit: it ignores SIGXFSZ from the start, so a save
// past the limit fails with "File too large" in the error box instead of killing it.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "child_process.h"

namespace torvik::faults {
namespace {

// The signals the process ignores, from its status in /proc; 0 when it cannot be read.
unsigned long long IgnoredSignals(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("SigIgn:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
  return 0;
}

TEST(WindowFaults, IgnoresTheFileSizeSignal) {
  test::Launch launch;
  launch.streams = test::Launch::Streams::kPipes;
  launch.environment = {{"QT_QPA_PLATFORM", "offscreen"}};
  const test::ChildProcess program(TORVIK_PROGRAM, launch);  // killed when it goes
  const unsigned long long bit = 1ULL << (SIGXFSZ - 1);
  bool ignored = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!ignored && std::chrono::steady_clock::now() < deadline) {
    ignored = (IgnoredSignals(program.Pid()) & bit) != 0;
    if (!ignored) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(ignored);
}

}  // namespace
}  // namespace torvik::faults
