// The real TorvikDos program, typed at through a pseudo-terminal or fed through pipes.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <csignal>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "case_name.h"
#include "child_process.h"
#include "test_support.h"

namespace torvikdos::testing {
namespace {

using torvik::test::ChildProcess;
using torvik::test::Launch;
using torvik::test::SameSettings;
using Streams = Launch::Streams;

// Written on a line of its own before the third prompt; it is all that tells the question for the
// velocity from the one for the position, since both use the same prompt text.
const std::string kDots = "                            .";
const std::string kPeriodPrompt = " Enter diskretization period: ";
const std::string kPositionPrompt = " Enter initial condition to x: ";
const std::string kPathPrompt = " Enter path to your graphics driver: ";
// ANSI sequences that erase the screen and move the cursor to the top left corner.
const std::string kClear = "\x1b[2J\x1b[H";
const std::string kBgiError = "BGI Error: Graphics not initialized (use InitGraph)";
const std::string kEndOfInput = "TorvikDos: the input ended before all answers were given.";
// Contents of display.drv that select the image device; the tests look for curve.bmp in the
// working folder through Picture().
const char* const kImageDriver = "device=image\nfile=curve.bmp\n";

// What the program writes before reading answer k: the six numbers, then the driver path.
std::string PromptBefore(std::size_t k, const std::string& lineEnd) {
  // Index k is the number of answers already given, from 0 to 6; at() throws for a larger k, so a
  // dialogue can hold at most seven lines.
  static const std::array<std::string, 7> prompts = {
      kPeriodPrompt, kPositionPrompt, kPositionPrompt, " Enter the left side of equation: ",
      " Enter b: ",  " Enter c: ",    kPathPrompt};
  return (k == 2 ? kDots + lineEnd : std::string()) + prompts.at(k);
}

// The screen after typing `lines` on a terminal: each prompt, the echo (a tab shows as a
// blank) and the line end.
std::string TerminalDialogue(const std::vector<std::string>& lines) {
  std::string screen;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    std::string echo = lines[k];
    std::replace(echo.begin(), echo.end(), '\t', ' ');
    screen += PromptBefore(k, "\r\n") + echo + "\r\n";
  }
  return screen;
}

// The output when answers come from a pipe: the prompts only.
std::string PipeDialogue(std::size_t prompts) {
  std::string output;
  for (std::size_t k = 0; k < prompts; ++k) output += PromptBefore(k, "\n");
  return output;
}

// Ends each line as the Enter key does when lineEnd is "\r", which is what a terminal in raw mode
// delivers.
std::string Typed(const std::vector<std::string>& lines, const std::string& lineEnd) {
  std::string typed;
  for (const std::string& line : lines) typed += line + lineEnd;
  return typed;
}

void ExpectRuntimeErrorAtEnd(const std::string& output, const std::string& before, int code) {
  // Checked first because substr() below throws when the start position lies beyond the end of the
  // output.
  ASSERT_GE(output.size(), before.size());
  EXPECT_EQ(output.substr(0, before.size()), before);
  // The address may be any pair of four-digit hex groups. regex_match must consume the whole rest
  // of the output, so nothing may follow the message.
  const std::regex line("Runtime error " + std::to_string(code) +
                        " at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n");
  EXPECT_TRUE(std::regex_match(output.substr(before.size()), line)) << output.substr(before.size());
}

struct Numbers {
  double period, x0, v0, leftSide, b, c;
};

// The rows the curve must pass through: index 0 is the start point, 1 to 640 the columns.
// A copy of the program's arithmetic, kept here so that the test does not trust it.
std::array<int, 641> ExpectedRows(const Numbers& n) {
  using Extended = long double;
  std::array<double, 641> peak{};
  double overall = 0.0;
  double x = n.x0;
  double v = n.v0;
  // Captures by reference, so each call uses the current x and v. The two products are summed in
  // extended precision before the left side is added, and the result is rounded to double once;
  // another order can change the last bits and with them a row.
  const auto derivative = [&] {
    return static_cast<double>((static_cast<Extended>(v) * -n.b + static_cast<Extended>(x) * -n.c) +
                               n.leftSide);
  };
  double a = derivative();
  for (int i = 1; i <= 100000; ++i) {
    // The order matters: x advances with the old v, then v with the old a, and only then is a
    // computed from the new state. Moving v first would be a different integration method.
    x = static_cast<double>(static_cast<Extended>(v) * n.period + x);
    v = static_cast<double>(static_cast<Extended>(a) * n.period + v);
    a = derivative();
    const int j = static_cast<int>(std::lrint(static_cast<Extended>(i) / 100000.0L * 640.0L));
    // The strict comparison keeps the earlier of two equal magnitudes, sign included. Steps 1 to
    // 78 round to column 0 and are left out here, but they still count towards the overall peak
    // below.
    if (j >= 1 && std::fabs(x) > std::fabs(peak[j])) peak[j] = x;
    if (std::fabs(x) > std::fabs(overall)) overall = x;
  }
  std::array<int, 641> rows{};
  // The start point lies one row below the centre line, which is row 239.
  rows[0] = 240;
  for (int i = 1; i <= 640; ++i) {
    // Dividing by |overall| keeps the sign of the peak; a zero overall is handled apart because 0
    // / 0 has no row. For a peak equal to a positive overall, 479 / 2 = 239.5 rounds to 240 and
    // the row is -1, just off the screen.
    rows[i] =
        overall == 0.0
            ? 239
            : 239 - static_cast<int>(std::lrint(
                        479.0L * (static_cast<Extended>(peak[i]) / std::fabs(overall)) / 2.0L));
  }
  return rows;
}

// The picture must be the line through the expected points: each column lights one run of
// rows that holds its own point and stays between its neighbours, and every row between two
// neighbouring points on the screen is lit in one of their columns.
void ExpectCurve(const LitPixels& picture, const std::array<int, 641>& rows) {
  // The sizes come first because the loops below use fixed bounds for columns and rows.
  ASSERT_EQ(picture.Width(), 640);
  ASSERT_EQ(picture.Height(), 480);
  for (int x = 0; x < 640; ++x) {
    const std::vector<int> lit = picture.RowsOfColumn(x);
    // Column 0 has no left neighbour and uses itself. rows[x + 1] stays in range for x = 639
    // because the array has 641 entries.
    const int low = std::min({rows[std::max(x - 1, 0)], rows[x], rows[x + 1]});
    const int high = std::max({rows[std::max(x - 1, 0)], rows[x], rows[x + 1]});
    for (std::size_t k = 0; k < lit.size(); ++k) {
      ASSERT_TRUE(lit[k] >= low && lit[k] <= high) << "column " << x << " row " << lit[k];
      if (k > 0) {
        ASSERT_EQ(lit[k], lit[k - 1] + 1) << "gap in column " << x;
      }
    }
    // A point at row -1 has no pixel, so only points on the screen must be lit.
    if (rows[x] >= 0 && rows[x] <= 479) {
      ASSERT_TRUE(picture.At(x, rows[x])) << "point of column " << x << " at row " << rows[x];
    }
  }
  for (int i = 1; i < 640; ++i) {  // the last segment ends beyond the right edge
    // The range of rows is clipped to the screen. A row may be lit in either column, since where a
    // steep line changes column depends on how it is drawn.
    for (int y = std::max(0, std::min(rows[i - 1], rows[i]));
         y <= std::min(479, std::max(rows[i - 1], rows[i])); ++y) {
      ASSERT_TRUE(picture.At(i - 1, y) || picture.At(i, y)) << "segment " << i << " row " << y;
    }
  }
}

// Common base of the program tests. Every test gets a new fixture and so its own folder_, which is
// both the working folder of the started program and the place of its driver file and picture.
class TorvikDosProgram : public ::testing::Test {
 protected:
  // Starts the program in folder_. On a terminal it returns after the first prompt has appeared,
  // so that keys typed by the test reach the program's own line editor and are not echoed by the
  // terminal. With pipes there is no such wait, and the caller may type at once.
  std::unique_ptr<ChildProcess> Start(Streams streams = Streams::kTerminal,
                                      const char* videoDriver = "x11", bool inputClosed = false) {
    Launch launch;
    launch.streams = streams;
    launch.inputClosed = inputClosed;
    launch.folder = folder_.Path();
    // No display: a window cannot open, and the image device must not need one.
    launch.environment = {{"DISPLAY", std::nullopt},
                          {"WAYLAND_DISPLAY", std::nullopt},
                          {"SDL_VIDEODRIVER", videoDriver}};
    auto program = std::make_unique<ChildProcess>(TORVIKDOS_PROGRAM, launch);
    if (streams == Streams::kTerminal) {
      // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
      // value.
      EXPECT_TRUE(program->WaitForOutput(kPeriodPrompt)) << program->Output();
    }
    return program;
  }

  // Compares the terminal as it is now with its settings from before the start, so it is
  // meaningful only once the program has ended or stopped.
  void ExpectTerminalRestored(const ChildProcess& program) {
    EXPECT_TRUE(SameSettings(program.TerminalSettings(), program.InitialSettings()));
  }

  std::filesystem::path Picture() const { return folder_.Path() / "curve.bmp"; }

  ScratchFolder folder_;
};

// Period 0.001, position 1 and zeros: x stays at 1 for the whole run. The path line is missing, so
// tests append it or type it separately.
const std::vector<std::string> kConstantOne = {"0.001", "1", "0", "0", "0", "0"};

TEST_F(TorvikDosProgram, TerminalDialogueEchoesAnswersAndClearsAtTheEnd) {
  folder_.Write("display.drv", kImageDriver);
  auto program = Start();
  // The empty seventh line is the driver path and means the current folder. The extra "\r" typed
  // below ends the wait after drawing.
  std::vector<std::string> lines = {"0.001", "1", "0", "0", "0", "1", ""};
  program->Type(Typed(lines, "\r") + "\r");
  EXPECT_EQ(program->WaitForExit(), 0);
  EXPECT_EQ(program->Output(), TerminalDialogue(lines) + "\r\n" + kClear);
  ExpectTerminalRestored(*program);
  EXPECT_TRUE(std::filesystem::exists(Picture()));
}

TEST_F(TorvikDosProgram, BlankLinesAtPromptWaitOnTheNextLineWithoutNewPrompt) {
  auto program = Start();
  program->Type("\r");
  ASSERT_TRUE(program->WaitForOutput(kPeriodPrompt + "\r\n"));
  program->Type(" \t \r0.001\r");  // a tab is echoed as a blank
  ASSERT_TRUE(program->WaitForOutput(kPositionPrompt));
  // The blank lines are echoed, the tab as one blank, but the prompt appears only once.
  EXPECT_EQ(program->Output(), kPeriodPrompt + "\r\n   \r\n0.001\r\n" + kPositionPrompt);
  // A path without a driver ends the program with status 1, which spares this test the drawing.
  program->Type(Typed({"1", "0", "0", "0", "0", "no-driver-here"}, "\r"));
  EXPECT_EQ(program->WaitForExit(), 1);
}

struct BadAnswer {
  const char* name;
  std::vector<std::string> lines;  // the last one holds the bad word
  friend void PrintTo(const BadAnswer& c, std::ostream* out) { *out << c.name; }
};

class NotANumber : public TorvikDosProgram, public ::testing::WithParamInterface<BadAnswer> {};

// The exit status equals the error number. The expected dialogue stops at the bad answer, so a
// further prompt would fail the test too.
TEST_P(NotANumber, EndsWithRuntimeError106) {
  auto program = Start();
  // Nothing is typed beyond the bad word: once the terminal is restored it would echo that.
  program->Type(Typed(GetParam().lines, "\r"));
  EXPECT_EQ(program->WaitForExit(), 106);
  ExpectRuntimeErrorAtEnd(program->Output(), TerminalDialogue(GetParam().lines), 106);
  ExpectTerminalRestored(*program);
}

// The last case shows that only the first word counts: the good "2" after "1,5" does not rescue
// the answer.
INSTANTIATE_TEST_SUITE_P(
    Answers, NotANumber,
    ::testing::Values(BadAnswer{"CommaAtPeriod", {"1,5"}},
                      BadAnswer{"LettersAtPosition", {"0.1", "abc"}},
                      BadAnswer{"NumberThenLettersAtVelocity", {"0.1", "1", "2x"}},
                      BadAnswer{"TrailingPointAtB", {"0.1", "1", "0", "0", "5."}},
                      BadAnswer{"CommaBeforeGoodWordAtC", {"0.1", "1", "0", "0", "0", "1,5 2"}}),
    torvik::test::CaseName());

// The typed text is split into several literals because a hex escape takes every hex digit after
// it: "\x7f" directly followed by "0.001" would be read as another, longer escape.
TEST_F(TorvikDosProgram, BackspaceAndEscEditTheLine) {
  folder_.Write("display.drv", kImageDriver);
  auto program = Start();
  // "9", then a two-byte character, each taken back; "abc" cleared by Esc.
  program->Type(
      "9\x7f\xc3\xa9\x7f"
      "0.001\r"
      "abc\x1b"
      "1\r" +
      Typed({"0", "0", "0", "0", ""}, "\r") + "\r");
  EXPECT_EQ(program->WaitForExit(), 0);
  // Each character taken back is rubbed out by "\b \b", once for the two-byte character as well,
  // since it fills one screen column. Esc does the same three times for "abc". The rest of the
  // dialogue is the usual one with its first two prompts cut off by substr.
  const std::string expected = kPeriodPrompt + "9\b \b\xc3\xa9\b \b0.001\r\n" + kPositionPrompt +
                               "abc\b \b\b \b\b \b1\r\n" +
                               TerminalDialogue({"0.001", "1", "0", "0", "0", "0", ""})
                                   .substr(TerminalDialogue({"0.001", "1"}).size()) +
                               "\r\n" + kClear;
  EXPECT_EQ(program->Output(), expected);
  // The picture shows that the edited lines were also read as 0.001 and 1, not just displayed that
  // way.
  ExpectCurve(LitPixels::Load(Picture()), ExpectedRows({0.001, 1, 0, 0, 0, 0}));
}

TEST_F(TorvikDosProgram, CursorKeySplitAcrossReadsIsNotText) {
  auto program = Start();
  // The echo shows that the first part has been read; the rest follows at once.
  program->Type("0.5\x1b");
  ASSERT_TRUE(program->WaitForOutput(kPeriodPrompt + "0.5"));
  program->Type("[D\r");
  ASSERT_TRUE(program->WaitForOutput(kPositionPrompt));
  // Had Esc been taken on its own, "0.5" would have been rubbed out and "[D" entered as text. The
  // output shows neither.
  EXPECT_EQ(program->Output(), TerminalDialogue({"0.5"}) + kPositionPrompt);
  program->Type("\x04");
  EXPECT_EQ(program->WaitForExit(), 2);
}

TEST_F(TorvikDosProgram, LineHoldsAtMost126Characters) {
  auto program = Start();
  // A full line rings the bell; its word, 60 characters, is a number.
  const std::string line = std::string(60, '1') + std::string(66, ' ');
  program->Type(line + "1\r");
  ASSERT_TRUE(program->WaitForOutput(kPositionPrompt));
  // The 127th character leaves only the bell and no echo. The bell is what proves the refusal: an
  // accepted "1" would be a second word and would not change the number.
  EXPECT_EQ(program->Output(), kPeriodPrompt + line + "\a\r\n" + kPositionPrompt);
  program->Type("\x04");
  EXPECT_EQ(program->WaitForExit(), 2);
}

TEST_F(TorvikDosProgram, CtrlCEndsWith255AndRestoresTerminal) {
  auto program = Start();
  program->Type("0.001\r12");
  // Waiting for the echo makes sure that Ctrl-C arrives in the middle of a line.
  ASSERT_TRUE(program->WaitForOutput(kPositionPrompt + "12"));
  program->Type("\x03");
  EXPECT_EQ(program->WaitForExit(), 255);
  EXPECT_EQ(program->Output(), TerminalDialogue({"0.001"}) + kPositionPrompt + "12^C\r\n");
  ExpectTerminalRestored(*program);
}

TEST_F(TorvikDosProgram, EndingSignalsRestoreTerminal) {
  for (const int signalNumber : {SIGTERM, SIGHUP, SIGUSR1, SIGALRM, SIGRTMIN + 1}) {
    auto program = Start();
    program->Signal(signalNumber);
    // The status follows the shell convention, for example 128 + 15 = 143 for SIGTERM. Each signal
    // ends its program, so the loop starts a new one every time.
    EXPECT_EQ(program->WaitForExit(), 128 + signalNumber);
    ExpectTerminalRestored(*program);
  }
}

// Ctrl-Z: while stopped the program leaves the terminal as it found it; on continue raw
// mode comes back and the dialogue goes on where it was.
TEST_F(TorvikDosProgram, StopRestoresTerminalAndContinueBringsRawModeBack) {
  // Start() has no parameter for stoppable, so the launch is set up by hand.
  Launch launch;
  launch.folder = folder_.Path();
  launch.stoppable = true;
  ChildProcess program(TORVIKDOS_PROGRAM, launch);
  ASSERT_TRUE(program.WaitForOutput(kPeriodPrompt));
  const termios raw = program.TerminalSettings();
  // Makes sure that raw mode differs from the initial settings; otherwise the comparisons below
  // would prove nothing.
  ASSERT_FALSE(SameSettings(raw, program.InitialSettings()));
  // The second round shows that stopping still works after the program has been continued once.
  for (int time = 0; time < 2; ++time) {
    program.Signal(SIGTSTP);
    ASSERT_TRUE(program.WaitForStop());
    ExpectTerminalRestored(program);
    program.Signal(SIGCONT);
    // The signal is only sent here, and the program restores raw mode in its own time, so the
    // settings are polled every 5 ms for up to 10 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!SameSettings(program.TerminalSettings(), raw) &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(SameSettings(program.TerminalSettings(), raw));
  }
  program.Type("0.5\r");
  ASSERT_TRUE(program.WaitForOutput(kPositionPrompt));
  program.Type("\x04");
  EXPECT_EQ(program.WaitForExit(), 2);
  // The first prompt occurs once: continuing does not write it again.
  EXPECT_EQ(program.Output(),
            TerminalDialogue({"0.5"}) + kPositionPrompt + "\r\n" + kEndOfInput + "\r\n");
  ExpectTerminalRestored(program);
}

// A signal ignored at start (nohup; a shell without job control, which could not continue
// a stopped program) stays ignored: the program goes on reading.
TEST_F(TorvikDosProgram, SignalIgnoredAtStartStaysIgnored) {
  struct IgnoredCase {
    const char* name;
    std::vector<int> signals;
    bool stoppable;
  };
  for (const IgnoredCase& c : {IgnoredCase{"ending signals", {SIGUSR1, SIGHUP}, false},
                               IgnoredCase{"stop signal", {SIGTSTP}, true}}) {
    SCOPED_TRACE(c.name);
    Launch launch;
    launch.folder = folder_.Path();
    launch.stoppable = c.stoppable;
    launch.ignoredSignals = c.signals;
    ChildProcess program(TORVIKDOS_PROGRAM, launch);
    ASSERT_TRUE(program.WaitForOutput(kPeriodPrompt));
    // The signals go out before the answer is typed, so the next prompt shows that the program
    // neither ended nor stopped.
    for (const int number : c.signals) program.Signal(number);
    program.Type("0.5\r");  // still running and reading
    ASSERT_TRUE(program.WaitForOutput(kPositionPrompt));
    program.Type("\x04");
    EXPECT_EQ(program.WaitForExit(), 2);
    ExpectTerminalRestored(program);
  }
}

TEST_F(TorvikDosProgram, CtrlDOnEmptyLineEndsInputWithMessage) {
  auto program = Start();
  program->Type("0.5\r\x04");
  EXPECT_EQ(program->WaitForExit(), 2);
  // On a terminal the message appears in the same output as the prompts, after a line end that
  // closes the open prompt line.
  EXPECT_EQ(program->Output(),
            TerminalDialogue({"0.5"}) + kPositionPrompt + "\r\n" + kEndOfInput + "\r\n");
  ExpectTerminalRestored(*program);
}

// The integration runs before the path is asked for, so an overflow ends the dialogue after the
// sixth answer, and no driver file is needed. With these numbers x grows by a factor of about
// 2.414 per step.
TEST_F(TorvikDosProgram, GrowingSolutionEndsWithRuntimeError205BeforePathPrompt) {
  auto program = Start();
  const std::vector<std::string> lines = {"1", "1", "0", "0", "0", "-2"};
  program->Type(Typed(lines, "\r"));
  EXPECT_EQ(program->WaitForExit(), 205);
  ExpectRuntimeErrorAtEnd(program->Output(), TerminalDialogue(lines), 205);
  ExpectTerminalRestored(*program);
}

struct NoGraphics {
  const char* name;
  const char* driver;  // contents of display.drv in the working folder; nullptr for none
  const char* path;    // typed at the path prompt
  friend void PrintTo(const NoGraphics& c, std::ostream* out) { *out << c.name; }
};

class GraphicsCannotOpen : public TorvikDosProgram,
                           public ::testing::WithParamInterface<NoGraphics> {};

TEST_P(GraphicsCannotOpen, FirstDrawingWritesBgiErrorAndExits1) {
  if (GetParam().driver != nullptr) folder_.Write("display.drv", GetParam().driver);
  auto program = Start();
  std::vector<std::string> lines = kConstantOne;
  lines.push_back(GetParam().path);
  program->Type(Typed(lines, "\r"));
  EXPECT_EQ(program->WaitForExit(), 1);
  EXPECT_EQ(program->Output(), TerminalDialogue(lines) + kBgiError + "\r\n");
  ExpectTerminalRestored(*program);
}

// An empty path means the current folder. The path is not cut to its first word as numbers are: ".
// " keeps its blank and names no folder, although the folder itself has a valid driver file. The
// last case fails because Start() asks for x11 but removes the display.
INSTANTIATE_TEST_SUITE_P(
    Drivers, GraphicsCannotOpen,
    ::testing::Values(NoGraphics{"NoDriverInCurrentFolder", nullptr, ""},
                      NoGraphics{"NoSuchFolder", kImageDriver, "/no/such/folder"},
                      NoGraphics{"PathWithTrailingBlank", kImageDriver, ". "},
                      NoGraphics{"BadDriverFile", "device=plotter\n", ""},
                      NoGraphics{"WindowWithoutDisplay", "device=window\n", ""}),
    torvik::test::CaseName());

// Pairs what is typed with the numbers the program must understand from it; the two differ in the
// cases where a second word is dropped. The path line is added by the test.
struct PlotCase {
  const char* name;
  std::vector<std::string> lines;
  Numbers numbers;
  friend void PrintTo(const PlotCase& c, std::ostream* out) { *out << c.name; }
};

class ImagePlot : public TorvikDosProgram, public ::testing::WithParamInterface<PlotCase> {};

TEST_P(ImagePlot, PictureFollowsFormulaRows) {
  folder_.Write("display.drv", kImageDriver);
  auto program = Start();
  std::vector<std::string> lines = GetParam().lines;
  lines.push_back(folder_.Path().string());  // the driver folder typed in full
  program->Type(Typed(lines, "\r") + "\r");
  ASSERT_EQ(program->WaitForExit(), 0) << program->Output();
  EXPECT_EQ(program->Output(), TerminalDialogue(lines) + "\r\n" + kClear);
  ExpectCurve(LitPixels::Load(Picture()), ExpectedRows(GetParam().numbers));
}

// The damped case from -1 has the overall peak -1, so its start lies at the bottom: rows are
// scaled by the magnitude of the peak, not by its signed value. The step response settles at
// leftSide / c = 4 / 4 = 1.
INSTANTIATE_TEST_SUITE_P(
    Solutions, ImagePlot,
    ::testing::Values(
        PlotCase{"ConstantOne", kConstantOne, {0.001, 1, 0, 0, 0, 0}},
        PlotCase{"ConstantMinusOne", {"0.001", "-1", "0", "0", "0", "0"}, {0.001, -1, 0, 0, 0, 0}},
        PlotCase{"DampedOscillatorSecondWordDropped",
                 {"0.001 7", "1", "0", "0", "0.05", "4"},
                 {0.001, 1, 0, 0, 0.05, 4}},
        PlotCase{"DampedOscillatorTabEndsFirstWord",
                 {"0.001\t7", "1", "0", "0", "0.05", "4"},
                 {0.001, 1, 0, 0, 0.05, 4}},
        PlotCase{"DampedOscillatorFromMinusOneBelow",
                 {"0.001", "-1", "0", "0", "0.05", "4"},
                 {0.001, -1, 0, 0, 0.05, 4}},
        PlotCase{"StepResponse", {"1e-3", "0", "0", "4", "0.5", "4"}, {0.001, 0, 0, 4, 0.5, 4}},
        PlotCase{"AllZeroOnCentreLine", {"0.01", "0", "0", "0", "0", "0"}, {0.01, 0, 0, 0, 0, 0}}),
    torvik::test::CaseName());

TEST_F(TorvikDosProgram, ConstantOneShowsOnlyTheFirstSegment) {
  folder_.Write("display.drv", kImageDriver);
  auto program = Start();
  // The first extra "\r" is the empty path, the second ends the wait after drawing.
  program->Type(Typed(kConstantOne, "\r") + "\r\r");
  ASSERT_EQ(program->WaitForExit(), 0);
  const LitPixels picture = LitPixels::Load(Picture());
  // From (0, 240) up to (1, -1): one pixel in each of the rows 0 to 240, in columns 0 and 1.
  EXPECT_EQ(picture.Count(), 241);
  // The two columns together hold as many pixels as the whole picture, so no other column has one.
  // The remaining points all lie on row -1, above the screen.
  EXPECT_EQ(picture.RowsOfColumn(0).size() + picture.RowsOfColumn(1).size(), 241u);
  EXPECT_TRUE(picture.At(0, 240));
}

struct WindowWait {
  const char* name;
  const char* key;  // typed while the curve is shown
  int status;
  const char* lastLine;  // what the program writes after the path line
  friend void PrintTo(const WindowWait& c, std::ostream* out) { *out << c.name; }
};

// Uses SDL's dummy video driver, which opens a window without a display, so the wait for a key can
// be tested on the terminal alone.
class WindowOnDummyVideo : public TorvikDosProgram,
                           public ::testing::WithParamInterface<WindowWait> {};

TEST_P(WindowOnDummyVideo, WaitsForTerminalKey) {
  folder_.Write("display.drv", "device=window\n");
  auto program = Start(Streams::kTerminal, "dummy");
  std::vector<std::string> lines = kConstantOne;
  lines.push_back("");
  program->Type(Typed(lines, "\r"));
  // The key is held back until the path line has been echoed, so it cannot be taken as part of an
  // answer.
  ASSERT_TRUE(program->WaitForOutput(kPathPrompt + "\r\n"));
  program->Type(GetParam().key);  // the program must still be waiting for it
  EXPECT_EQ(program->WaitForExit(), GetParam().status);
  EXPECT_EQ(program->Output(), TerminalDialogue(lines) + GetParam().lastLine);
  ExpectTerminalRestored(*program);
}

// Ctrl-D followed by Enter ends like Enter alone, not with the status 2 it has at a prompt. Ctrl-C
// ends with 255 and leaves the screen uncleared.
INSTANTIATE_TEST_SUITE_P(Keys, WindowOnDummyVideo,
                         ::testing::Values(WindowWait{"Enter", "\r", 0, "\r\n\x1b[2J\x1b[H"},
                                           WindowWait{"CtrlDThenEnter", "\x04\r", 0,
                                                      "\r\n\x1b[2J\x1b[H"},
                                           WindowWait{"CtrlC", "\x03", 255, "^C\r\n"}),
                         torvik::test::CaseName());

std::string Repeated(std::string_view text, int times) {
  std::string repeated;
  for (int k = 0; k < times; ++k) repeated += text;
  return repeated;
}

struct PipedInput {
  const char* name;
  std::string input;
  friend void PrintTo(const PipedInput& c, std::ostream* out) { *out << c.name; }
};

class PipedAnswers : public TorvikDosProgram, public ::testing::WithParamInterface<PipedInput> {};

// Every input of the table must give the same numbers, 0.001, 1 and zeros, so one expected curve
// serves them all.
TEST_P(PipedAnswers, ReadPlainLinesAndWriteTheImage) {
  folder_.Write("display.drv", kImageDriver);
  auto program = Start(Streams::kPipes);
  program->Type(GetParam().input);
  // Closing the input delivers the end of file on which the cases without a final line end depend.
  program->CloseInput();
  EXPECT_EQ(program->WaitForExit(), 0) << program->Errors();
  EXPECT_EQ(program->Output(), PipeDialogue(7));  // no echo, and no clearing of a pipe
  EXPECT_EQ(program->Errors(), "");
  ExpectCurve(LitPixels::Load(Picture()), ExpectedRows({0.001, 1, 0, 0, 0, 0}));
}

// End of input can stand for the last Enter and can also end the path line. Blank lines and second
// words are skipped as on a terminal, but the limit of 126 characters does not apply: one line
// starts with 130 blanks.
INSTANTIATE_TEST_SUITE_P(
    Inputs, PipedAnswers,
    ::testing::Values(PipedInput{"LfLines", "0.001\n1\n0\n0\n0\n0\n\n\n"},
                      PipedInput{"CrLfLines", "0.001\r\n1\r\n0\r\n0\r\n0\r\n0\r\n\r\n\r\n"},
                      PipedInput{"EndOfInputEndsFinalWait", "0.001\n1\n0\n0\n0\n0\n\n"},
                      PipedInput{"PathWithoutLineEnd", "\n0.001\n\n1 2\n0\n0\n0\n0\n."},
                      PipedInput{"LineLongerThanTerminalLineReadWhole",
                                 std::string(130, ' ') + "0.001\n1\n0\n0\n0\n0\n\n\n"},
                      // "./" 127 times and "." make 255 characters naming the working folder.
                      PipedInput{"PathOf255Characters",
                                 "0.001\n1\n0\n0\n0\n0\n" + Repeated("./", 127) + ".\n\n"}),
    torvik::test::CaseName());

TEST_F(TorvikDosProgram, InterruptWithPipedInputEndsWith255) {
  auto program = Start(Streams::kPipes);
  ASSERT_TRUE(program->WaitForOutput(kPeriodPrompt));
  program->Signal(SIGINT);
  EXPECT_EQ(program->WaitForExit(), 255);
  // On a pipe the line end is "\n" alone, where the terminal gets "\r\n".
  EXPECT_EQ(program->Output(), kPeriodPrompt + "^C\n");
}

struct ShortInput {
  const char* name;
  std::string input;
  // One more than the number of answers given, because the prompt for the missing answer has
  // already been written: two answers make three prompts.
  std::size_t prompts;  // written before the input ran out
  friend void PrintTo(const ShortInput& c, std::ostream* out) { *out << c.name; }
};

class InputEndsEarly : public TorvikDosProgram, public ::testing::WithParamInterface<ShortInput> {};

TEST_P(InputEndsEarly, EndsWithMessageAndStatus2) {
  auto program = Start(Streams::kPipes);
  program->Type(GetParam().input);
  program->CloseInput();
  EXPECT_EQ(program->WaitForExit(), 2);
  EXPECT_EQ(program->Output(), PipeDialogue(GetParam().prompts));
  // With pipes the message goes to the error stream, so the output holds nothing but prompts.
  EXPECT_EQ(program->Errors(), kEndOfInput + "\n");
}

// Blank lines are not answers, so the third case stays at its second prompt. In the last case x
// grows to about 1e216 over the 100000 steps, which still fits a double, so the run succeeds and
// the path prompt is reached.
INSTANTIATE_TEST_SUITE_P(
    Inputs, InputEndsEarly,
    ::testing::Values(ShortInput{"Nothing", "", 1}, ShortInput{"AfterTwoAnswers", "0.1\n1\n", 3},
                      ShortInput{"BlankLinesOnly", "0.1\n\n  \n\t\n", 2},
                      ShortInput{"BeforeDriverPath", "0.1\n1\n0\n0\n0\n1\n", 7}),
    torvik::test::CaseName());

// With no standard input at all the result is the same as for an empty one: the first prompt is
// written, then the message.
TEST_F(TorvikDosProgram, ClosedStandardInputEndsWithMessageAndStatus2) {
  auto program = Start(Streams::kPipes, "x11", /*inputClosed=*/true);
  EXPECT_EQ(program->WaitForExit(), 2);
  EXPECT_EQ(program->Output(), PipeDialogue(1));
  EXPECT_EQ(program->Errors(), kEndOfInput + "\n");
}

}  // namespace
}  // namespace torvikdos::testing
