// TorvikDos: asks for the six numbers of x'' + b*x' + c*x = L, integrates a fixed number of
// Euler steps and draws the envelope of x until Enter is pressed.
#include <unistd.h>

#include <csignal>
#include <optional>
#include <string>

#include "console.h"
#include "graphics.h"
#include "integration.h"

namespace {

double Ask(const char* prompt) {
  torvikdos::console::Write(prompt);
  return torvikdos::console::ReadNumber();
}

}  // namespace

int main() {
  namespace console = torvikdos::console;
  // Past a file size limit the picture's write then fails with its reason instead of
  // ending the program; the console leaves an ignored signal ignored.
  std::signal(SIGXFSZ, SIG_IGN);
  console::Start();

  torvikdos::Answers answers;
  answers.period = Ask(" Enter diskretization period: ");
  answers.x0 = Ask(" Enter initial condition to x: ");
  // Its full stop stands right above the "x" of the next prompt, which makes it the one for x'.
  console::WriteLine("                            .");
  answers.v0 = Ask(" Enter initial condition to x: ");
  answers.leftSide = Ask(" Enter the left side of equation: ");
  answers.b = Ask(" Enter b: ");
  answers.c = Ask(" Enter c: ");

  static torvikdos::Envelope envelope;
  if (!torvikdos::Integrate(answers, envelope)) console::RuntimeError(205);  // float overflow

  console::Write(" Enter path to your graphics driver: ");
  constexpr std::size_t kMaxPathLength = 255;  // what the path variable holds
  const std::optional<std::string> driverDirectory = console::ReadLine(kMaxPathLength);

  torvikdos::Graphics graphics;
  if (driverDirectory) {
    graphics.Open(*driverDirectory);
  } else {
    // Cut, it would name another folder.
    graphics.NoteOpenFailure("TorvikDos: the driver path is longer than " +
                             std::to_string(kMaxPathLength) + " characters.");
  }
  graphics.MoveTo(0, 240);
  for (int column = 1; column <= torvikdos::kColumnCount; ++column) {
    graphics.LineTo(column, torvikdos::PlotRow(envelope.columnPeak[column], envelope.overallPeak,
                                               graphics.MaxY()));
  }
  if (graphics.HasWindow()) {
    console::WaitForEnter([&graphics](int maxWaitMs) { return graphics.PollWindow(maxWaitMs); });
  } else {
    console::WaitForEnter();
  }
  const std::string closeError = graphics.Close();
  console::TextMode();
  if (!closeError.empty()) {
    const std::string line = closeError + "\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
    return torvikdos::Graphics::kErrorStatus;
  }
  return 0;
}
