// torvik-batch's whole run in-process, on real files, in the locale this program runs in
// (CTest runs it in a Russian and in the C one): what it prints and writes, checked against
// exact values of small runs.

#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "batch/batch_tool.h"
#include "batch_files.h"
#include "case_name.h"
#include "engine/errors.h"
#include "equations/locale_numbers.h"
#include "plot/picture.h"
#include "plot/plot.h"

namespace torvik::batch {
namespace {

using equations::LocaleDecimalSeparator;

// A text written with decimal commas, in this locale's form.
std::string InLocale(std::string text) {
  std::replace(text.begin(), text.end(), ',', LocaleDecimalSeparator());
  return text;
}

QString LocalNumber(const char* text) {
  return QString::fromStdString(InLocale(text));
}

// Placeholders in a table of cases that is made before the locale is known: "{wrong}" a
// step written with the other locale's separator, "{ENOENT}" the system's reason for a
// missing file (this program runs under ru_RU, whose messages are Russian, or C).
std::string Expand(std::string text) {
  const bool comma = LocaleDecimalSeparator() == ',';
  for (const auto& [token, value] :
       {std::pair<std::string, std::string>{"{wrong}", comma ? "0.5" : "0,5"},
        {"{ENOENT}", comma ? "Нет такого файла или каталога" : "No such file or directory"}}) {
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at))
      text.replace(at, token.size(), value);
  }
  return text;
}

// Each test runs in its own folder as the working one, so that names are given, and
// quoted in messages, as a user in that folder would type them.
class BatchTool : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.Root().toStdString());
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  Result Run(const QStringList& arguments) const {
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunBatchTool(arguments, out, err);
    return {status, out.str(), err.str()};
  }

  QString Path(const QString& name) const { return folder_.Path(name); }
  void Write(const QString& name, const std::string& bytes) const { folder_.Write(name, bytes); }
  std::string Read(const QString& name) const { return folder_.Read(name); }
  QStringList Files() const { return folder_.Files(); }

  BatchFolder folder_;
  std::filesystem::path previous_;
};

// y' = 5, step 0,5, 4 steps: y = 0, 2.5, 5, 7.5 in the columns 124, 247, 370 and 494.
TEST_F(BatchTool, ConstantRightSideRectangle) {
  Write("five.edf", kConstantFive);
  const Result r =
      Run({"five.edf", "--step", LocalNumber("0,5"), "--steps", "4", "--csv", "five.csv"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(
      r.out,
      InLocale(Lines({"7,5", "6", "4,5", "3", "1,5", "0", "-1,5", "-3", "-4,5", "-6", "-7,5"})));
  EXPECT_EQ(Read("five.csv"), Csv({{247, "2.5"}, {370, "5"}, {494, "7.5"}}, "7.5"));
}

TEST_F(BatchTool, ConstantRightSideTrapezoid) {
  Write("five.edf", kConstantFive);
  const Result r = Run({"five.edf", "--step=" + LocalNumber("0,5"), "--steps=4", "--method",
                        "trapezoid", "--csv", "five.csv"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Read("five.csv"), Csv({{247, "1.25"}, {370, "3.75"}, {494, "6.25"}}, "6.25"));
}

struct MethodCase {
  const char* name;  // --method
  std::map<int, std::string> peaks;
  std::string yRange;
};

class BatchToolMethod : public BatchTool, public ::testing::WithParamInterface<MethodCase> {};

// y'' = -y at h = 0,5, 3 steps, columns 165, 329 and 494: the worked values of each method.
// Semi-implicit Euler is dyadic; the implicit trapezoid turns (y, y') by the rotation
// c = 15/17, s = 8/17 (y = c, c^2 - s^2 = 161/289, c (c^2 - 3 s^2) = 495/4913); Runge-Kutta 4
// by a = 337/384, b = 23/48 (a, a^2 - b^2 = 79713/147456, a (a^2 - 3 b^2)).
TEST_P(BatchToolMethod, OscillatorByEachMethod) {
  const MethodCase& c = GetParam();
  Write("osc.edf", kOscillator);
  const Result r = Run({"osc.edf", "--step", LocalNumber("0,5"), "--steps", "3", "--method", c.name,
                        "--csv", "osc.csv"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Read("osc.csv"), Csv(c.peaks, c.yRange));
}

INSTANTIATE_TEST_SUITE_P(
    Methods, BatchToolMethod,
    ::testing::Values(
        MethodCase{"rectangle", {{165, "1"}, {329, "1"}, {494, "0.75"}}, "1"},
        MethodCase{"trapezoid", {{165, "1"}, {329, "1"}, {494, "0.9375"}}, "1"},
        MethodCase{"semi-implicit", {{165, "0.75"}, {329, "0.3125"}, {494, "-0.203125"}}, "0.75"},
        MethodCase{"implicit-trapezoid",
                   {{165, "0.88235294117647056"},
                    {329, "0.55709342560553632"},
                    {494, "0.10075310400977004"}},
                   "0.88235294117647056"},
        MethodCase{
            "rk4",
            {{165, "0.87760416666666663"}, {329, "0.54058837890625"}, {494, "0.07142556155169455"}},
            "0.87760416666666663"}),
    [](const auto& row) {
      std::string name = row.param.name;
      std::replace(name.begin(), name.end(), '-', '_');
      return name;
    });

// y'' = -y, y(0) = 1: y = 1, 1, 0.75 in the columns 165, 329 and 494, in the C locale.
TEST_F(BatchTool, OscillatorInTheCLocale) {
  if (LocaleDecimalSeparator() != '.') GTEST_SKIP() << "the C locale's decimal point only";
  Write("osc.edf", kOscillator);
  const Result r = Run({"osc.edf", "--step", "0.5", "--steps", "3", "--csv", "osc.csv"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            Lines({"1", "0.8", "0.6", "0.4", "0.2", "0", "-0.2", "-0.4", "-0.6", "-0.8", "-1"}));
  EXPECT_EQ(Read("osc.csv"), Csv({{165, "1"}, {329, "1"}, {494, "0.75"}}, "1"));
}

// 0.1 and 0.1 + 0.1 need 17 digits to read back exactly; the point stays "." in Russian.
TEST_F(BatchTool, CsvValuesRoundTripWithAPoint) {
  Write("tenth.edf", InLocale(EdfFile({{"-1", "0,1", "0"}})));
  const Result r = Run({"tenth.edf", "--step", "1", "--steps", "3", "--csv", "tenth.csv"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Read("tenth.csv"), Csv({{329, "0.10000000000000001"}, {494, "0.20000000000000001"}},
                                   "0.20000000000000001"));
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), InLocale("0,2"));
}

// The picture file is what the renderer draws for that run.
TEST_F(BatchTool, PictureIsTheRunsPlot) {
  Write("five.edf", kConstantFive);
  const Result r =
      Run({"five.edf", "--step", LocalNumber("0,5"), "--steps", "4", "--bmp", "five.bmp"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const QImage written(Path("five.bmp"), "BMP");
  ASSERT_FALSE(written.isNull());

  plot::Picture expected;
  std::array<double, 700> peaks{};
  peaks[247] = 2.5;
  peaks[370] = 5;
  peaks[494] = 7.5;
  plot::PaintGrid(expected, true);
  plot::PaintCurve(expected, peaks, 7.5);
  EXPECT_EQ(written.size(), QSize(plot::kPictureWidth, plot::kPictureHeight));
  EXPECT_TRUE(written.convertToFormat(QImage::Format_RGB32) ==
              expected.Image().convertToFormat(QImage::Format_RGB32));
}

// An empty table is reported and the run goes on over zeros, as in the window.
// An empty table is no equation: its message, exit status 1, and no output file touched.
TEST_F(BatchTool, EmptyTableFailsWithItsMessageAndTouchesNoOutput) {
  Write("empty.edf", EdfFile({}));
  Write("old.csv", "old\n");
  const Result r = Run({"empty.edf", "--steps", "10", "--csv", "old.csv", "--bmp", "empty.bmp"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "Введено некорректное дифференциальное уравнение\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Read("old.csv"), "old\n");
  EXPECT_EQ(Read("empty.bmp"), "<missing>");
}

// After "--" every argument is the equation file's name, one starting with "--" included.
TEST_F(BatchTool, DoubleDashEndsTheOptions) {
  Write("osc.edf", kOscillator);
  Write("--osc.edf", kOscillator);
  const Result plain = Run({"--steps", "3", "--csv", "a.csv", "--", "osc.edf"});
  const Result dashed = Run({"--steps", "3", "--csv", "b.csv", "--", "--osc.edf"});
  for (const Result* r : {&plain, &dashed}) {
    EXPECT_EQ(r->exitCode, 0) << r->err;
    EXPECT_EQ(r->err, "");
  }
  EXPECT_EQ(plain.out, dashed.out);
  EXPECT_EQ(Read("a.csv"), Read("b.csv"));
  EXPECT_NE(Read("a.csv"), "<missing>");
}

TEST_F(BatchTool, HelpPrintsUsage) {
  const Result r = Run({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out.rfind("Usage: torvik-batch FILE.edf [--step TEXT] [--steps N]", 0), 0u) << r.out;
  EXPECT_NE(r.out.find(InLocale("(default 0,0001)")), std::string::npos);
  EXPECT_NE(r.out.find("rectangle, trapezoid, semi-implicit, implicit-trapezoid, rk4"),
            std::string::npos);
  EXPECT_NE(r.out.find("\n  --               end of the options"), std::string::npos);
  EXPECT_EQ(r.err, "");
}

TEST_F(BatchTool, VersionPrintsTheProgramVersion) {
  // Answered like --help, before the equation file would be asked for.
  for (const QStringList& arguments :
       {QStringList{"--version"}, QStringList{"--version", "missing.edf"}}) {
    const Result r = Run(arguments);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "torvik-batch " TORVIK_VERSION "\n");
    EXPECT_EQ(r.err, "");
  }
}

struct ExampleCase {
  const char* file;
  double peak;  // the largest |y| of the exact solution over t from 0 to 10
};

void PrintTo(const ExampleCase& c, std::ostream* os) {
  *os << c.file;
}

class ShippedExample : public BatchTool, public testing::WithParamInterface<ExampleCase> {};

// The installed examples run with the defaults (t from 0 to 10) in either locale, their
// texts being integers, and peak where the exact solution does; the rectangle rule's
// error over 100000 steps stays within 1e-3.
TEST_P(ShippedExample, RunsInEitherLocaleToTheExactPeak) {
  const ExampleCase& c = GetParam();
  const QString file = QDir(TORVIK_EXAMPLES_DIR).filePath(c.file);
  const Result r = Run({file, "--csv", "out.csv"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string csv = Read("out.csv");
  const std::size_t at = csv.rfind("yrange,");
  ASSERT_NE(at, std::string::npos) << csv;
  const double yRange = QByteArray::fromStdString(csv.substr(at + 7)).trimmed().toDouble();
  EXPECT_NEAR(std::abs(yRange), c.peak, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    BatchTool, ShippedExample,
    testing::Values(
        // y'' = -y, y(0) = 1: cos t.
        ExampleCase{"oscillator.edf", 1},
        // y'' = -4y - y', y(0) = 1: decays from its start.
        ExampleCase{"damped_oscillator.edf", 1},
        // y'' = 1 - y - y' from rest: damping ratio 1/2, overshoot exp(-pi/sqrt(3)).
        ExampleCase{"step_response.edf", 1.1630335},
        // (D + 1)^10 y = 0, y(0) = 1, the other nine at 0: e^-t times a sum of t^k/k!.
        ExampleCase{"order10.edf", 1}),
    [](const testing::TestParamInfo<ExampleCase>& row) {
      std::string name = row.param.file;
      name.resize(name.find('.'));
      name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
      return name;
    });

struct FailureCase {
  const char* name;
  std::string edf;  // written as "in.edf" unless empty
  QStringList arguments;
  int exitCode;
  std::string err;  // the whole of standard error, or its first line for usage errors
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class BatchFailure : public BatchTool, public testing::WithParamInterface<FailureCase> {};

// A failure says why on standard error and writes nothing: no output file, no labels.
TEST_P(BatchFailure, ReportsAndWritesNothing) {
  const FailureCase& c = GetParam();
  if (!c.edf.empty()) Write("in.edf", c.edf);
  const QStringList before = Files();
  // The case's own options come last and win.
  QStringList arguments{"--csv", "out.csv", "--bmp", "out.bmp"};
  for (const QString& argument : c.arguments)
    arguments << QString::fromStdString(Expand(argument.toStdString()));
  const Result r = Run(arguments);
  const std::string expected = Expand(c.err);
  EXPECT_EQ(r.exitCode, c.exitCode);
  if (c.exitCode == 2) {
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), expected);
    EXPECT_NE(r.err.find("Usage: torvik-batch"), std::string::npos);
  } else {
    EXPECT_EQ(r.err, expected);
  }
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Files().join(' ').toStdString(), before.join(' ').toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    BatchTool, BatchFailure,
    testing::Values(
        FailureCase{
            "MissingFile", "", {"none.edf"}, 1, "Cannot open file \"none.edf\". {ENOENT}\n"},
        FailureCase{"NotAnEquationFile",
                    "DEQ V7.S DEF \r\n",
                    {"in.edf"},
                    1,
                    "Файл \"in.edf\" не является определением уравнения\n"},
        FailureCase{"BadData",
                    "DEQ V7.S DEF\r\n[section 1]\r\n0\r\n[section 2]\r\n[section 3]\r\n"
                    "[end]\r\n",
                    {"in.edf"},
                    1,
                    "Ошибка загрузки файла - неверные данные\n"},
        FailureCase{"StepWithTheWrongSeparator",
                    kConstantFive,
                    {"in.edf", "--step", "{wrong}"},
                    1,
                    "'{wrong}' is not a valid floating point value\n"},
        FailureCase{"StepCountNotANumber",
                    kConstantFive,
                    {"in.edf", "--steps", "1e3"},
                    1,
                    "'1e3' is not a valid integer value\n"},
        FailureCase{"CyrillicCoefficient",
                    EdfFile({{"0", "\xE0", "0"}}),
                    {"in.edf"},
                    1,
                    "'а' is not a valid floating point value\n"},
        FailureCase{"OrderTooHigh",
                    EdfFile({{"700", "0", "0"}}),
                    {"in.edf"},
                    1,
                    "Порядок производной не может быть больше 699\n"},
        FailureCase{
            "Overflow", EdfFile({{"0", "100", "1"}}), {"in.edf"}, 1, "Floating point overflow\n"},
        FailureCase{"CsvCannotBeCreated",
                    kConstantFive,
                    {"in.edf", "--steps", "4", "--csv", "missing/out.csv"},
                    1,
                    "Cannot create file \"missing/out.csv\". {ENOENT}\n"},
        FailureCase{"UnknownOption",
                    kConstantFive,
                    {"in.edf", "--stpe", "1"},
                    2,
                    "Unknown option \"--stpe\".\n"},
        FailureCase{"UnknownMethod",
                    kConstantFive,
                    {"in.edf", "--method", "euler"},
                    2,
                    "Unknown method \"euler\"; the methods are rectangle, trapezoid, "
                    "semi-implicit, implicit-trapezoid, rk4.\n"},
        FailureCase{"NoEquationFile", "", {"--steps", "4"}, 2, "No equation file given.\n"},
        FailureCase{"OptionAfterDoubleDash",
                    kConstantFive,
                    {"--", "in.edf", "--steps", "4"},
                    2,
                    "Only one equation file can be given.\n"},
        FailureCase{"NothingAfterDoubleDash", "", {"--"}, 2, "No equation file given.\n"},
        FailureCase{"OptionWithoutValue",
                    kConstantFive,
                    {"in.edf", "--steps"},
                    2,
                    "Option \"--steps\" needs a value.\n"}),
    torvik::test::CaseName());

// The picture's file is made before the CSV's, so a picture that cannot be created
// stops the run before any CSV file exists.
TEST_F(BatchTool, PictureFailureLeavesNoCsv) {
  Write("five.edf", kConstantFive);
  const Result r =
      Run({"five.edf", "--steps", "4", "--csv", "out.csv", "--bmp", "missing/out.bmp"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, Expand("Cannot create file \"missing/out.bmp\". {ENOENT}\n"));
  EXPECT_EQ(Files().join(' ').toStdString(), "five.edf");
}

// A file that was there before a failed run keeps its old content, whichever output failed.
TEST_F(BatchTool, FailedOutputLeavesTheOtherOldFileAsItWas) {
  Write("five.edf", kConstantFive);
  Write("old.csv", "old csv\n");
  Write("old.bmp", "old bmp");
  const Result badPicture =
      Run({"five.edf", "--steps", "4", "--csv", "old.csv", "--bmp", "missing/out.bmp"});
  EXPECT_EQ(badPicture.exitCode, 1);
  EXPECT_EQ(badPicture.err, Expand("Cannot create file \"missing/out.bmp\". {ENOENT}\n"));
  const Result badCsv =
      Run({"five.edf", "--steps", "4", "--bmp", "old.bmp", "--csv", "missing/out.csv"});
  EXPECT_EQ(badCsv.exitCode, 1);
  EXPECT_EQ(badCsv.err, Expand("Cannot create file \"missing/out.csv\". {ENOENT}\n"));
  EXPECT_EQ(Read("old.csv"), "old csv\n");
  EXPECT_EQ(Read("old.bmp"), "old bmp");
  EXPECT_EQ(Files().join(' ').toStdString(), "five.edf old.bmp old.csv");
}

// The CSV's lines split at their commas.
std::vector<QStringList> CsvRows(const std::string& text) {
  std::vector<QStringList> rows;
  for (const QString& line : QString::fromStdString(text).split('\n', Qt::SkipEmptyParts))
    rows.push_back(line.split(','));
  return rows;
}

// y' = 5, step 0,5, 4 steps: the run's 0, 2.5, 5, 7.5 beside the exact 2.5, 5, 7.5, 10 (the
// run's first step feeds the reset summator); the error is 2.5, a quarter of the exact 10.
TEST_F(BatchTool, ExactAddsTheExactEnvelopeAndTheError) {
  Write("five.edf", kConstantFive);
  const Result r = Run(
      {"five.edf", "--step", LocalNumber("0,5"), "--steps", "4", "--exact", "--csv", "five.csv"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(
      r.out,
      InLocale(Lines({"7,5", "6", "4,5", "3", "1,5", "0", "-1,5", "-3", "-4,5", "-6", "-7,5"})));
  const std::vector<QStringList> rows = CsvRows(Read("five.csv"));
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kColumns + 2));
  const std::map<int, std::pair<double, double>> drawn{
      {124, {0, 2.5}}, {247, {2.5, 5}}, {370, {5, 7.5}}, {494, {7.5, 10}}};
  for (int column = 1; column <= kColumns; ++column) {
    const QStringList& row = rows[static_cast<std::size_t>(column - 1)];
    ASSERT_EQ(row.size(), 3);
    EXPECT_EQ(row[0].toInt(), column);
    const auto found = drawn.find(column);
    const auto [peak, exact] = found == drawn.end() ? std::pair{0.0, 0.0} : found->second;
    EXPECT_EQ(row[1].toDouble(), peak) << column;
    EXPECT_NEAR(row[2].toDouble(), exact, 1e-14) << column;
  }
  EXPECT_EQ(rows[kColumns], QStringList({"yrange", "7.5"}));
  ASSERT_EQ(rows[kColumns + 1].size(), 3);
  EXPECT_EQ(rows[kColumns + 1][0], "error");
  EXPECT_NEAR(rows[kColumns + 1][1].toDouble(), 2.5, 1e-14);
  EXPECT_NEAR(rows[kColumns + 1][2].toDouble(), 0.25, 1e-15);
}

// y' = 75 y over t = 10: the run's (1 + 7.5)^100 stays a double, e^750 does not.
TEST_F(BatchTool, ExactThatCannotBeTrustedFailsAndWritesNothing) {
  Write("grow.edf", EdfFile({{"0", "75", "1"}}));
  const Result r = Run({"grow.edf", "--step", LocalNumber("0,1"), "--steps", "100", "--exact",
                        "--csv", "grow.csv", "--bmp", "grow.bmp"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Точное решение недоступно: значения вне диапазона чисел double\n");
  EXPECT_EQ(Files().join(' ').toStdString(), "grow.edf");
}

TEST_F(BatchTool, AnalysisPrintsOneJsonDocument) {
  Write("osc.edf", kOscillator);
  const Result r = Run({"osc.edf", "--step", LocalNumber("0,01"), "--steps", "1000", "--analysis"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(r.out), &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out;
  const QJsonObject json = document.object();
  EXPECT_EQ(json["trustedOrder"].toInt(), analysis::kTrustedOrder);
  const QJsonObject stability = json["stability"].toObject();
  EXPECT_EQ(stability["verdict"].toString(),
            "Численная неустойчивость: метод растёт быстрее решения");
  EXPECT_NEAR(stability["spectralRadius"].toDouble(), std::sqrt(1 + 1e-4), 1e-12);
  EXPECT_EQ(stability["trueGrowth"].toDouble(), 1);
  EXPECT_FALSE(stability.contains("largestStableStep"));
  const QJsonArray roots = stability["roots"].toArray();
  ASSERT_EQ(roots.size(), 2);
  for (const QJsonValue root : roots) {
    EXPECT_NEAR(root["re"].toDouble(), 0, 1e-12);
    EXPECT_NEAR(std::fabs(root["im"].toDouble()), 1, 1e-12);
  }
  EXPECT_TRUE(json["exact"].toObject()["trusted"].toBool());
  EXPECT_GT(json["error"].toObject()["absolute"].toDouble(), 0);
  // The rectangle rule grows on the undamped oscillator: no order to read.
  const QJsonObject order = json["measuredOrder"].toObject();
  EXPECT_TRUE(order["order"].isNull());
  EXPECT_EQ(order["reasonCode"].toString(), "unstable-step");
  EXPECT_EQ(order["errorStep"].toDouble(), json["error"].toObject()["absolute"].toDouble());
  EXPECT_EQ(json["run"].toObject()["steps"].toInt(), 1000);
  EXPECT_EQ(json["equation"].toString(), QStringLiteral("y″ + y = 0,  y(0) = 1, y′(0) = 0"));
  EXPECT_EQ(json["run"].toObject()["outcome"].toString(), "finished");
  EXPECT_EQ(stability["verdictCode"].toString(), "grows");
}

// The document still comes, with the reason in place of the error figures.
TEST_F(BatchTool, AnalysisWithoutATrustedExactSolution) {
  Write("grow.edf", EdfFile({{"0", "75", "1"}}));
  const Result r = Run({"grow.edf", "--step", LocalNumber("0,1"), "--steps", "100", "--analysis"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
  const QJsonObject exact = json["exact"].toObject();
  EXPECT_FALSE(exact["trusted"].toBool());
  const QString reason = "Точное решение недоступно: значения вне диапазона чисел double";
  EXPECT_EQ(exact["reason"].toString(), reason);
  EXPECT_EQ(exact["reasonCode"].toString(), "out-of-double-range");
  EXPECT_FALSE(json.contains("error"));
  EXPECT_TRUE(json["measuredOrder"].toObject()["order"].isNull());
  EXPECT_EQ(json["measuredOrder"].toObject()["reason"].toString(), reason);
  EXPECT_EQ(json["measuredOrder"].toObject()["reasonCode"].toString(), "exact-unavailable");
  EXPECT_EQ(json["stability"].toObject()["verdictCode"].toString(), "stable");
}

TEST_F(BatchTool, AnalysisGivesTheLargestStableStepInTheLocalesForm) {
  Write("stiff.edf", EdfFile({{"0", "-100", "1"}}));
  const Result r =
      Run({"stiff.edf", "--step", LocalNumber("0,03"), "--steps", "100", "--analysis"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const QJsonObject stability =
      QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object()["stability"].toObject();
  EXPECT_EQ(
      stability["verdict"].toString(),
      QStringLiteral("Численная неустойчивость: уменьшите шаг до h < %1").arg(LocalNumber("0,02")));
  EXPECT_EQ(stability["largestStableStep"].toDouble(), 0.02);
}

// One CSV line per method on the same equation, step and count: y'' = -4y - 0,5y' is smooth
// enough for every method to show its order; on y'' = -1000y - 1001y' at h = 0,01 the
// explicit methods overflow, so they have no figures but their verdict, even where the
// run compared is one of them.
TEST_F(BatchTool, CompareRunsEveryMethod) {
  Write("damped.edf", InLocale(EdfFile({{"0", "-4", "1"}, {"1", "-0,5", "0"}})));
  Write("stiff.edf", EdfFile({{"0", "-1000", "1"}, {"1", "-1001", "0"}}));
  struct Expected {
    const char* name;
    double order;  // of the damped equation
    bool finishesStiff;
  };
  const Expected methods[] = {{"rectangle", 1, false},
                              {"trapezoid", 1, false},
                              {"semi-implicit", 1, false},
                              {"implicit-trapezoid", 2, true},
                              {"rk4", 4, false}};
  for (const char* file : {"damped.edf", "stiff.edf"}) {
    SCOPED_TRACE(file);
    const bool stiff = std::string(file) == "stiff.edf";
    const Result r = Run({file, "--step", LocalNumber("0,01"), "--steps", "1000", "--compare"});
    // The rectangle rule's own run overflows on the stiff equation: the comparison is
    // printed all the same, then the error is reported.
    ASSERT_EQ(r.exitCode, stiff ? 1 : 0) << r.err;
    EXPECT_EQ(r.err, stiff ? "Floating point overflow\n" : "");
    QStringList lines = QString::fromStdString(r.out).split('\n');
    ASSERT_EQ(lines.size(), 7) << r.out;  // the header, five methods, the end of the last line
    EXPECT_EQ(lines[0], "method,error,relative,order,verdict");
    EXPECT_EQ(lines[6], "");
    for (int k = 0; k < 5; ++k) {
      const QStringList fields = lines[k + 1].split(',');
      ASSERT_EQ(fields.size(), 5) << lines[k + 1].toStdString();
      EXPECT_EQ(fields[0], methods[k].name);
      if (stiff && !methods[k].finishesStiff) {
        EXPECT_EQ(fields.mid(1, 3).join(','), "nan,nan,nan");
        EXPECT_EQ(fields[4], "reduce-step");
        continue;
      }
      EXPECT_GT(fields[1].toDouble(), 0);
      EXPECT_EQ(fields[4], "stable");
      if (!stiff) {
        EXPECT_NEAR(fields[3].toDouble(), methods[k].order, 0.2) << methods[k].name;
      }
    }
  }
}

// y' = -1058 y by the rectangle rule: 2 / 1058 = 0.00189036, written as the three digits it
// is, not as 0.0018900000000000001.
TEST_F(BatchTool, AnalysisWritesTheLargestStableStepAsItsThreeDigits) {
  Write("stiff.edf", EdfFile({{"0", "-1058", "1"}}));
  const Result r = Run({"stiff.edf", "--step", LocalNumber("0,01"), "--steps", "10", "--analysis"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("\"largestStableStep\": 0.00189,"), std::string::npos) << r.out;
}

// y'' = -1000 y - 1001 y' at h = 0,01 overflows at step 321: the analysis still says why.
TEST_F(BatchTool, AnalysisOfARunThatOverflows) {
  Write("stiff.edf", EdfFile({{"0", "-1000", "1"}, {"1", "-1001", "0"}}));
  const Result r =
      Run({"stiff.edf", "--step", LocalNumber("0,01"), "--steps", "1000", "--analysis"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "Floating point overflow\n");
  const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
  const QJsonObject run = json["run"].toObject();
  EXPECT_EQ(run["outcome"].toString(), "overflow");
  EXPECT_EQ(json["equation"].toString(),
            QStringLiteral("y″ + 1001·y′ + 1000·y = 0,  y(0) = 1, y′(0) = 0"));
  EXPECT_GT(run["failedAtStep"].toInt(), 1);
  EXPECT_LT(run["failedAtStep"].toInt(), 1000);
  EXPECT_EQ(run["steps"].toInt(), 1000);
  const QJsonObject stability = json["stability"].toObject();
  EXPECT_EQ(stability["verdictCode"].toString(), "reduce-step");
  EXPECT_EQ(
      stability["verdict"].toString(),
      QString::fromStdString(InLocale("Численная неустойчивость: уменьшите шаг до h < 0,002")));
  EXPECT_EQ(stability["largestStableStep"].toDouble(), 0.002);
  EXPECT_TRUE(json["exact"].toObject()["trusted"].toBool());
  EXPECT_FALSE(json.contains("error"));
  EXPECT_FALSE(json.contains("measuredOrder"));
  EXPECT_EQ(Files().join(' ').toStdString(), "stiff.edf");
}

// The window's limit, 100 by default; 0 sets none.
TEST_F(BatchTool, AnalysisHonoursTheOrderLimit) {
  std::vector<std::array<std::string, 3>> rows;
  for (int level = 0; level <= 100; ++level) rows.push_back({std::to_string(level), "0", "0"});
  Write("high.edf", EdfFile(rows));
  Write("third.edf", EdfFile({{"0", "-1", "1"}, {"1", "-3", "0"}, {"2", "-3", "0"}}));
  for (const auto& [arguments, limited] :
       {std::pair{QStringList{"high.edf", "--steps", "10", "--analysis"}, "101"},
        {QStringList{"third.edf", "--steps", "10", "--analysis", "--order-limit", "2"}, "2"},
        {QStringList{"third.edf", "--steps", "10", "--analysis", "--order-limit=0"}, ""}}) {
    const Result r = Run(arguments);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
    const QJsonObject exact = json["exact"].toObject();
    const QJsonObject stability = json["stability"].toObject();
    if (std::string(limited).empty()) {
      EXPECT_TRUE(exact["trusted"].toBool());
      continue;
    }
    const QString limit = std::string(limited) == "101" ? "100" : "2";
    EXPECT_EQ(exact["reasonCode"].toString(), "order-limit");
    EXPECT_EQ(exact["reason"].toString(),
              "Точное решение недоступно: порядок уравнения выше " + limit);
    EXPECT_EQ(stability["verdictCode"].toString(), "undecided");
    EXPECT_EQ(stability["undecidedCode"].toString(), "order-limit");
  }
  const Result bad = Run({"third.edf", "--analysis", "--order-limit", "-1"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_EQ(bad.err.substr(0, bad.err.find('\n')),
            "Option \"--order-limit\" needs a whole number 0 or above, not \"-1\".");
}

TEST_F(BatchTool, AnalysisOptionsThatClash) {
  Write("osc.edf", kOscillator);
  for (const auto& [arguments, message] :
       {std::pair{QStringList{"osc.edf", "--exact"}, "Option \"--exact\" needs \"--csv\"."},
        {QStringList{"osc.edf", "--analysis", "--csv", "-"},
         "Options \"--analysis\" and \"--csv -\" both write to standard output."},
        {QStringList{"osc.edf", "--compare", "--analysis"},
         "Option \"--compare\" and \"--analysis\" both write to standard output."},
        {QStringList{"osc.edf", "--compare", "--csv", "-"},
         "Option \"--compare\" and \"--csv -\" both write to standard output."}}) {
    const Result r = Run(arguments);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), message);
    EXPECT_EQ(Files().join(' ').toStdString(), "osc.edf");
  }
}

}  // namespace
}  // namespace torvik::batch
