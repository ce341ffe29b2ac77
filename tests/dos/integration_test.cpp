/*
 * Checks a fixed-step integration and its mapping to screen columns and rows against exact
 * expected values. Make fills an Answers; Oscillator computes the highest derivative and a single
 * Euler step from it; Integrate runs the steps and leaves signed peaks in an Envelope, per column
 * and for the whole run; PlotRow turns such a pair of peaks into a row. Nearly all comparisons are
 * exact, so a change in evaluation order, rounding or intermediate precision can make a test fail.
 * Steps count from 1, and those that map to column 0 are not plotted.
 */
#include "integration.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "case_name.h"

namespace torvikdos {
namespace {

struct ColumnCase {
  int step;
  int column;
  // GoogleTest finds PrintTo by argument-dependent lookup, so a failing case is shown as "step 79"
  // rather than as raw bytes.
  friend void PrintTo(const ColumnCase& c, std::ostream* out) { *out << "step " << c.step; }
};

class ColumnOfStepTest : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(ColumnOfStepTest, MapsStepToScreenColumn) {
  EXPECT_EQ(ColumnOfStep(GetParam().step), GetParam().column) << "step " << GetParam().step;
}

// The pairs sit on both sides of a rounding edge: 640 columns over 100000 steps is 0.0064 column
// per step, so step 78 gives 0.4992 and column 0, while step 79 gives 0.5056 and column 1.
INSTANTIATE_TEST_SUITE_P(Boundaries, ColumnOfStepTest,
                         ::testing::Values(ColumnCase{1, 0}, ColumnCase{78, 0}, ColumnCase{79, 1},
                                           ColumnCase{234, 1}, ColumnCase{235, 2},
                                           ColumnCase{50000, 320}, ColumnCase{99921, 639},
                                           ColumnCase{99922, 640}, ColumnCase{100000, 640}));

TEST(ColumnOfStep, EveryColumnTakesOneRunOfConsecutiveSteps) {
  std::map<int, int> stepsOfColumn;
  int previous = 0;
  for (int step = 1; step <= kStepCount; ++step) {
    const int column = ColumnOfStep(step);
    // Staying or moving up by one is all that is allowed, which rules out both a skipped column
    // and a return to an earlier one.
    ASSERT_TRUE(column == previous || column == previous + 1) << "step " << step;
    previous = column;
    ++stepsOfColumn[column];
  }
  // An inner column spans 156.25 steps on average; columns 0 and 640 get only the half that lies
  // inside the range.
  EXPECT_EQ(stepsOfColumn[0], 78);
  EXPECT_EQ(stepsOfColumn[1], 156);
  EXPECT_EQ(stepsOfColumn[640], 79);
  for (int column = 1; column <= 639; ++column) {
    EXPECT_TRUE(stepsOfColumn[column] == 156 || stepsOfColumn[column] == 157)
        << "column " << column << " takes " << stepsOfColumn[column];
  }
}

struct RowCase {
  const char* name;
  double peak;
  double overall;
  int maxY;
  int row;
  friend void PrintTo(const RowCase& c, std::ostream* out) { *out << c.name; }
};

class PlotRowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(PlotRowTest, ScalesPeakByOverallPeak) {
  const RowCase& c = GetParam();
  EXPECT_EQ(PlotRow(c.peak, c.overall, c.maxY), c.row);
}

// With maxY 479 the centre is row 239 and the offset is 479 * peak / |overall| / 2, rounded half
// to even: 239.5 becomes 240, so a full peak lands on 239 - 240 = -1 and its negative on 479. With
// maxY 5 the centre is 2 and 2.5 rounds to 2, giving rows 0 and 4.
INSTANTIATE_TEST_SUITE_P(
    Rows, PlotRowTest,
    ::testing::Values(RowCase{"PeakEqualsOverallOneRowAboveTop", 1.0, 1.0, 479, -1},
                      RowCase{"MinusOverallOnBottomRow", -1.0, 1.0, 479, 479},
                      RowCase{"ZeroPeakOnCentreLine", 0.0, 1.0, 479, 239},
                      RowCase{"HalfPeak", 0.5, 1.0, 479, 119},
                      RowCase{"NegativeOverallOnBottomRow", -2.0, -2.0, 479, 479},
                      RowCase{"PositivePeakAboveUnderNegativeOverall", 0.5, -1.0, 479, 119},
                      RowCase{"NegativePeakBelowUnderNegativeOverall", -0.5, -1.0, 479, 359},
                      RowCase{"ZeroOverallOnCentreLine", 0.0, 0.0, 479, 239},
                      RowCase{"HalfRoundsToEvenDown", 1.0, 1.0, 5, 0},
                      RowCase{"MinusHalfRoundsToEvenUp", -1.0, 1.0, 5, 4},
                      RowCase{"HalfOnTwoRowScreenRoundsToZero", 1.0, 1.0, 1, 0}),
    torvik::test::CaseName());

// All six parameters are doubles, so the compiler accepts them in any order; the calls below rely
// on period, x0, v0, leftSide, b, c.
Answers Make(double period, double x0, double v0, double leftSide, double b, double c) {
  Answers answers;
  answers.period = period;
  answers.x0 = x0;
  answers.v0 = v0;
  answers.leftSide = leftSide;
  answers.b = b;
  answers.c = c;
  return answers;
}

TEST(Oscillator, HighestDerivativeChangesSignsOfBAndC) {
  const Oscillator run(Make(0.5, 5.0, 7.0, 1.0, 2.0, 3.0));
  // The value is 1 - 14 - 15 = -28. Small integers are exact in a double, so rounding plays no
  // part in this test.
  EXPECT_EQ(run.HighestDerivative(), 1.0 - 2.0 * 7.0 - 3.0 * 5.0);
  double target = 1.0;
  // The step adds rate * period to the target in place: 1 + 2 * 0.5 = 2.
  run.EulerStep(target, 2.0);
  EXPECT_EQ(target, 2.0);
}

TEST(Oscillator, SumsAndProductsKeepExtendedPrecision) {
  // (2^53 + 1) + 1 is 2^53 + 2 in extended precision but 2^53 when every sum is a double.
  const double two53 = std::ldexp(1.0, 53);
  const Oscillator sum(Make(1.0, 1.0, two53, 1.0, -1.0, -1.0));
  EXPECT_EQ(sum.HighestDerivative(), two53 + 2.0);

  // The two products are added first, then the left side: 2^65 - 2^65 + 1 is 1, while adding
  // the left side to either product first loses it (2^65 + 1 needs 66 bits) and gives 0.
  const double two65 = std::ldexp(1.0, 65);
  const Oscillator order(Make(1.0, 1.0, 1.0, 1.0, -two65, two65));
  EXPECT_EQ(order.HighestDerivative(), 1.0);

  // (1 + 2^-30)^2 - (1 + 2^-29) is 2^-60; a product rounded to double first gives 0.
  const double nearOne = 1.0 + std::ldexp(1.0, -30);
  const Oscillator product(Make(nearOne, 0.0, 0.0, 0.0, 0.0, 0.0));
  double target = -(1.0 + std::ldexp(1.0, -29));
  product.EulerStep(target, nearOne);
  EXPECT_EQ(target, std::ldexp(1.0, -60));
}

TEST(Integrate, ConstantPositionFillsEveryColumnWithIt) {
  // +1 lands one row above the top, -1 on the bottom row.
  for (const auto& [x0, row] : {std::pair{1.0, -1}, std::pair{-1.0, 479}}) {
    Envelope envelope;
    // With zero velocity, left side and coefficients the derivative stays 0, so x never leaves x0.
    ASSERT_TRUE(Integrate(Make(0.001, x0, 0.0, 0.0, 0.0, 0.0), envelope));
    EXPECT_EQ(envelope.overallPeak, x0);
    for (int column = 1; column <= kColumnCount; ++column) {
      ASSERT_EQ(envelope.columnPeak[column], x0) << "column " << column;
      ASSERT_EQ(PlotRow(envelope.columnPeak[column], envelope.overallPeak, 479), row);
    }
  }
}

struct MirrorCase {
  const char* name;
  Answers up;  // its negation below integrates -x, so each row must mirror about the centre
  friend void PrintTo(const MirrorCase& c, std::ostream* out) { *out << c.name; }
};

class NegatedRunTest : public ::testing::TestWithParam<MirrorCase> {};

TEST_P(NegatedRunTest, IsDrawnMirroredAboutTheCentreLine) {
  // Only x0, v0 and leftSide change sign: the equation is linear, so with b and c kept the
  // solution is negated. Rounding to nearest is symmetric, which makes the negation exact and
  // permits ASSERT_EQ.
  Answers down = GetParam().up;
  down.x0 = -down.x0;
  down.v0 = -down.v0;
  down.leftSide = -down.leftSide;
  Envelope up;
  Envelope mirrored;
  ASSERT_TRUE(Integrate(GetParam().up, up));
  ASSERT_TRUE(Integrate(down, mirrored));
  ASSERT_EQ(mirrored.overallPeak, -up.overallPeak);
  // Round(-z) = -Round(z), so row(-p) = 2 * 239 - row(p) on a 480-row screen.
  for (int column = 1; column <= kColumnCount; ++column) {
    ASSERT_EQ(PlotRow(mirrored.columnPeak[column], mirrored.overallPeak, 479),
              478 - PlotRow(up.columnPeak[column], up.overallPeak, 479))
        << "column " << column;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, NegatedRunTest,
    ::testing::Values(MirrorCase{"CosineFromOne", Make(0.0001, 1.0, 0.0, 0.0, 0.0, 1.0)},
                      MirrorCase{"SineFromRate", Make(0.0001, 0.0, 1.0, 0.0, 0.0, 1.0)},
                      MirrorCase{"DampedFromOne", Make(0.001, 1.0, 0.0, 0.0, 0.05, 4.0)},
                      MirrorCase{"StepResponse", Make(0.001, 0.0, 0.0, 4.0, 0.5, 4.0)}),
    torvik::test::CaseName());

TEST(Integrate, OfEqualMagnitudesTheEarlierValueStays) {
  // dt 1, b 2, x0 -1, v0 2: x alternates exactly +1 (odd steps) and -1 (even steps).
  Envelope envelope;
  // Step 1 gives x = -1 + 2 = 1 and v = 2 - 4 = -2; step 2 gives x = 1 - 2 = -1 and v = -2 + 4 =
  // 2, the starting state again.
  ASSERT_TRUE(Integrate(Make(1.0, -1.0, 2.0, 0.0, 2.0, 0.0), envelope));
  EXPECT_EQ(envelope.overallPeak, 1.0);
  int firstStep = 1;
  for (int column = 1; column <= kColumnCount; ++column) {
    while (ColumnOfStep(firstStep) < column) ++firstStep;
    // A column therefore keeps the value of its first step: column 1 starts at step 79 and holds
    // +1, column 5 starts at step 704 and holds -1.
    EXPECT_EQ(envelope.columnPeak[column], firstStep % 2 == 1 ? 1.0 : -1.0)
        << "column " << column << " starts at step " << firstStep;
  }
}

TEST(Integrate, ExcursionAmongUnplottedFirstStepsSetsTheScale) {
  // Critically damped, x = t*exp(-20t): its peak near step 50 lies in no column.
  Envelope envelope;
  ASSERT_TRUE(Integrate(Make(0.001, 0.0, 1.0, 0.0, 40.0, 400.0), envelope));
  // Euler steps peak at about 0.0186 where the exact solution has 0.0184, hence the tolerance.
  EXPECT_NEAR(envelope.overallPeak, 0.05 * std::exp(-1.0), 1e-3);
  const double largestColumn =
      *std::max_element(envelope.columnPeak.begin() + 1, envelope.columnPeak.end(),
                        [](double a, double b) { return std::fabs(a) < std::fabs(b); });
  // The first plotted step is 79, where x has already dropped to about 0.0163, some 88% of the
  // peak.
  EXPECT_LT(std::fabs(largestColumn), 0.9 * envelope.overallPeak);
}

TEST(Integrate, AllZeroLeavesZeroPeaksThatPlotOnTheCentreLine) {
  Envelope envelope;
  ASSERT_TRUE(Integrate(Make(0.001, 0.0, 0.0, 0.0, 3.0, 4.0), envelope));
  EXPECT_EQ(envelope.overallPeak, 0.0);
  EXPECT_EQ(PlotRow(envelope.columnPeak[320], envelope.overallPeak, 479), 239);
}

TEST(Integrate, ValuesLeavingTheDoubleRangeFailTheRun) {
  Envelope envelope;
  // Here x grows by a factor of about 2.414 per step and passes the largest double, 1.8e308, after
  // roughly 800 steps.
  EXPECT_FALSE(Integrate(Make(1.0, 1.0, 0.0, 0.0, 0.0, -2.0), envelope)) << "growing solution";
  EXPECT_FALSE(Integrate(Make(1.0, 0.0, 1e300, 0.0, 1e300, 0.0), envelope))
      << "first highest derivative";
  EXPECT_TRUE(Integrate(Make(1e-3, 1e300, 0.0, 0.0, 0.0, 0.0), envelope)) << "large but steady";
}

}  // namespace
}  // namespace torvikdos
