/*
 * Runs the integrator against in-memory equation rows and a fake host, then compares the numbers
 * it leaves behind. A test fills the rows and the host settings, calls Run or a button handler,
 * and reads the state, the handed-over result and the host's record of calls, statuses and
 * messages. The engine keeps its state from one run to the next within a test, which the tests on
 * overlay, summator and failures depend on. Step 1 of a first-order equation with a zero summator
 * repeats the initial value, so y after step i belongs to time (i - 1) * h.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "engine/errors.h"
#include "engine/integrator.h"
#include "engine_fakes.h"
#include "expect_throw_msg.h"

namespace torvik {
namespace {

using testing::FakeHost;
using testing::FakeRows;

// GoogleTest builds a new fixture for each test, so summator, range and plot flag carry over
// between the runs of one test but not between tests.
class IntegrationRunTest : public ::testing::Test {
 protected:
  // y'' = -y, y(0) = 1, y'(0) = 0.
  void UseOscillator() { rows.rows_ = {{"0", "-1", "1"}, {"1", "0", "0"}}; }

  // Calls Calculate directly, past the status texts that BitBtn1Click writes. Both numbers go in
  // as text with a decimal comma, because the engine converts them itself, and a failed conversion
  // or an overflow is thrown through to the test.
  void Run(const std::string& period, const std::string& steps) {
    host.step = period;
    host.stepCount = steps;
    engine.Calculate();
  }

  IntegrationState& state() { return engine.State(); }

  // Keep rows and host above engine: members are built in declaration order, and the engine is
  // constructed from both. It sees later changes to them, so tests can swap the equation between
  // runs.
  FakeRows rows;
  FakeHost host;
  Integrator engine{rows, host};
};

// Expected y, y' and summator after exactly `steps` steps of 0.5. method goes to the host as it
// is: 0 selects the rectangle rule, 1 the trapezoid rule.
struct OscillatorCase {
  int method;
  const char* steps;
  double y, dy, summator;
};

class OscillatorTest : public IntegrationRunTest,
                       public ::testing::WithParamInterface<OscillatorCase> {};

// Intermediate steps are observed by running anew with 1, 2 and 3 steps, as the state shows just
// the end of a run.
TEST_P(OscillatorTest, HalfStepValuesAfterEachStep) {
  const OscillatorCase& c = GetParam();
  UseOscillator();
  host.method = c.method;
  Run("0,5", c.steps);
  // Exact comparison works because a step of 0.5 keeps these values short binary fractions, with
  // nothing to round.
  EXPECT_EQ(state().LvlValue[0], c.y);
  EXPECT_EQ(state().LvlValue[1], c.dy);
  EXPECT_EQ(state().Summator, c.summator);
  EXPECT_EQ(state().MaxLvl, 1);
}

// Each integrator adds h times its input from before the step. Step 2 gives y' = 0 + 0.5 * -1 =
// -0.5 while y still adds 0.5 * 0; step 3 gives y = 1 + 0.5 * -0.5 = 0.75 and y' = -0.5 + 0.5 * -1
// = -1.
INSTANTIATE_TEST_SUITE_P(Rectangle, OscillatorTest,
                         ::testing::Values(OscillatorCase{0, "1", 1, 0, -1},
                                           OscillatorCase{0, "2", 1, -0.5, -1},
                                           OscillatorCase{0, "3", 0.75, -1, -0.75}));
// Each integrator adds h / 2 times the sum of its previous and current input. Step 2 gives y' =
// 0.25 * (0 - 1) = -0.25; step 3 gives y = 1 + 0.25 * (0 - 0.25) = 0.9375 and y' = -0.25 + 0.25 *
// (-1 - 1) = -0.75.
INSTANTIATE_TEST_SUITE_P(Trapezoid, OscillatorTest,
                         ::testing::Values(OscillatorCase{1, "1", 1, 0, -1},
                                           OscillatorCase{1, "2", 1, -0.25, -1},
                                           OscillatorCase{1, "3", 0.9375, -0.75, -0.9375}));

// The second run reloads the initial values but feeds the old summator into its first step: y' = 0
// + 0.5 * -0.75 = -0.375. y stays 1, since its own input y' was still 0.
TEST_F(IntegrationRunTest, RectangleWithoutAutoResetStartsFromLastSummator) {
  UseOscillator();
  host.autoReset = false;
  Run("0,5", "3");
  ASSERT_EQ(state().Summator, -0.75);
  Run("0,5", "1");
  EXPECT_EQ(state().LvlValue[0], 1);
  EXPECT_EQ(state().LvlValue[1], -0.375);
}

// With the rectangle rule the same setup gives y' = -0.375; here the leftover summator must have
// no effect even though the automatic reset is off.
TEST_F(IntegrationRunTest, TrapezoidAlwaysStartsFromZeroSummator) {
  UseOscillator();
  host.autoReset = false;
  host.method = 1;
  Run("0,5", "3");
  Run("0,5", "1");
  EXPECT_EQ(state().LvlValue[0], 1);
  EXPECT_EQ(state().LvlValue[1], 0);
  EXPECT_EQ(state().Summator, -1);
}

// Index k of y holds the value after step k + 1, so the list's length also sets how many runs the
// test makes.
struct ConstantSlopeCase {
  int method;
  std::vector<double> y;  // after steps 1, 2, ...
};

class ConstantSlopeTest : public IntegrationRunTest,
                          public ::testing::WithParamInterface<ConstantSlopeCase> {};

// The only row has order -1, the right side. The engine must still integrate at order 0, with a
// zero coefficient and a zero initial value that no row supplies.
TEST_P(ConstantSlopeTest, RightSideOnlyIntegratesAConstant) {
  rows.rows_ = {{"-1", "5", "0"}};
  host.method = GetParam().method;
  const std::vector<double>& y = GetParam().y;
  // Every pass restarts from the beginning with one step more, so a wrong value points to the step
  // that produced it.
  for (std::size_t k = 0; k < y.size(); ++k) {
    Run("0,5", std::to_string(k + 1));
    EXPECT_EQ(state().MaxLvl, 0);
    EXPECT_EQ(state().LvlCoef[0], 0);
    EXPECT_EQ(state().RightSide, 5);
    EXPECT_EQ(state().LvlValue[0], y[k]) << "after step " << k + 1;
  }
}

// The rectangle rule adds 0.5 * 5 = 2.5 from step 2 on. The trapezoid rule adds 0.25 * (0 + 5) =
// 1.25 at step 2 and then 0.25 * (5 + 5) = 2.5, so it stays 1.25 behind.
INSTANTIATE_TEST_SUITE_P(Methods, ConstantSlopeTest,
                         ::testing::Values(ConstantSlopeCase{0, {0, 2.5, 5, 7.5}},
                                           ConstantSlopeCase{1, {0, 1.25, 3.75, 6.25}}));

TEST_F(IntegrationRunTest, RectangleRuleKeepsExtendedPrecisionWithinOneExpression) {
  // x * h = 1 + 2^-29 + 2^-60 is exact in 64 mantissa bits but not in 53; adding -1 in
  // the same expression keeps the 2^-60.
  rows.rows_ = {{"0", "0", "-1"}};
  // Without this the run would zero the summator that is set by hand below, and the first step
  // would have nothing to multiply.
  host.autoReset = false;
  const double x = 1 + std::ldexp(1.0, -30);
  state().Summator = x;
  // The text is 1 + 2^-30 written out in full, so it converts to x exactly; the check of Period
  // confirms that before the result is judged.
  Run("1,000000000931322574615478515625", "1");
  EXPECT_EQ(state().Period, x);
  EXPECT_EQ(state().LvlValue[0], std::ldexp(1.0, -29) + std::ldexp(1.0, -60));
}

// A step of 0 holds y at 2, so the summator is -3 * 2 + 1 = -5 whatever the integration rule does.
TEST_F(IntegrationRunTest, SummatorAddsTheConstantLast) {
  rows.rows_ = {{"0", "-3", "2"}, {"-1", "1", "0"}};
  Run("0", "1");
  EXPECT_EQ(state().Summator, -5);
}

struct ColumnCase {
  std::int32_t step, stepCount, column;
};

class ColumnIndexTest : public ::testing::TestWithParam<ColumnCase> {};

// A step's column is step * 494 / stepCount, rounded to the nearest integer, with exact halves
// going to the even neighbour.
TEST_P(ColumnIndexTest, RoundsTheExtendedQuotientHalfToEven) {
  const ColumnCase& c = GetParam();
  EXPECT_EQ(ColumnIndex(c.step, c.stepCount, 494), c.column);
}

// With 988 steps the quotient is step / 2, so odd steps are ties: 1 gives 0.5 and column 0, 3
// gives 1.5 and 2, 5 gives 2.5 and 2, 987 gives 493.5 and 494. The rows with 100000 steps sit on
// both sides of a half: 101 gives 0.49894 and column 0, 102 gives 0.50388 and column 1.
INSTANTIATE_TEST_SUITE_P(
    Table, ColumnIndexTest,
    ::testing::Values(ColumnCase{1, 100000, 0}, ColumnCase{101, 100000, 0},
                      ColumnCase{102, 100000, 1}, ColumnCase{99898, 100000, 493},
                      ColumnCase{99899, 100000, 494}, ColumnCase{100000, 100000, 494},
                      ColumnCase{1, 988, 0}, ColumnCase{2, 988, 1}, ColumnCase{3, 988, 2},
                      ColumnCase{4, 988, 2}, ColumnCase{5, 988, 2}, ColumnCase{6, 988, 3},
                      ColumnCase{987, 988, 494}, ColumnCase{1, 100, 5}, ColumnCase{9, 100, 44},
                      ColumnCase{100, 100, 494}));

class EnvelopeColumnsTest : public IntegrationRunTest,
                            public ::testing::WithParamInterface<std::tuple<int, std::int32_t>> {};

TEST_P(EnvelopeColumnsTest, EachColumnHoldsItsLastStep) {
  // y' = 1 with step 1 gives y = i - 1 after step i, so each column's peak names the
  // last step that fell into it.
  const auto [width, n] = GetParam();
  // y also grows in magnitude with each step, so the peak rule, which keeps the larger magnitude,
  // leaves the last step's value in a column.
  rows.rows_ = {{"-1", "1", "0"}};
  host.width = width;
  Run("1", std::to_string(n));
  // Columns that no step reaches stay at 0, the value the engine clears them to, so gaps between
  // columns are checked as well.
  std::vector<double> expected(kClearedColumns + 1, 0.0);
  for (std::int32_t i = 1; i <= n; ++i) expected[ColumnIndex(i, n, width)] = i - 1;
  // The check starts at column 1 because column 0 is not cleared before a run. Every cleared
  // column is compared, also those to the right of a narrow picture.
  for (int c = 1; c <= kClearedColumns; ++c) {
    ASSERT_EQ(state().ColumnPeak[c], expected[c]) << "column " << c;
  }
}

// These counts lie below, at and just above the width of 494 and its double, where columns change
// from skipped to shared.
INSTANTIATE_TEST_SUITE_P(StepCounts, EnvelopeColumnsTest,
                         ::testing::Combine(::testing::Values(494),
                                            ::testing::Values(1, 2, 7, 100, 493, 494, 495, 988, 989,
                                                              9999, 100000, 1000003)));
// Width 0 sends every step to column 0, so all the compared columns must stay 0.
INSTANTIATE_TEST_SUITE_P(Widths, EnvelopeColumnsTest,
                         ::testing::Combine(::testing::Values(0, 1, 3, 599, 600),
                                            ::testing::Values(1, 2, 599, 1200, 100001)));

// A constant y of 1 marks each column a step falls into, since an untouched column reads 0.
TEST_F(IntegrationRunTest, HundredStepsReachOnlyTheirColumns) {
  rows.rows_ = {{"0", "0", "1"}};  // y = 1 throughout
  Run("0,0001", "100");
  std::vector<int> reached;
  for (int c = 1; c <= 494; ++c) {
    if (state().ColumnPeak[c] != 0) reached.push_back(c);
  }
  ASSERT_EQ(reached.size(), 100u);
  // Steps lie 4.94 columns apart, so the spacing is not always 5: step 8 gives 39.52 and column
  // 40, step 9 gives 44.46 and column 44.
  EXPECT_EQ(std::vector<int>(reached.begin(), reached.begin() + 10),
            (std::vector<int>{5, 10, 15, 20, 25, 30, 35, 40, 44, 49}));
  EXPECT_EQ(reached.back(), 494);
}

// y' = c0 y + C with step 1: y(i+1) = y(i) + c0 y(i) + C after the first step, which
// keeps y(0); steps 2 and 3 of a 3-step run share column 1 of a 1-pixel picture.
struct EnvelopeCase {
  const char* c0;
  const char* C;
  const char* y0;
  double peak;
  double range;
};

// Column peak and scale are tested together because they see different steps: the scale covers all
// three, the shared column just steps 2 and 3.
class EnvelopeRuleTest : public IntegrationRunTest,
                         public ::testing::WithParamInterface<EnvelopeCase> {};

TEST_P(EnvelopeRuleTest, LargerMagnitudeWinsAndTiesKeepTheFirst) {
  const EnvelopeCase& c = GetParam();
  rows.rows_ = {{"0", c.c0, c.y0}, {"-1", c.C, "0"}};
  // One pixel of width puts step 1 (1/3) in column 0 and steps 2 (2/3) and 3 in column 1. The
  // assertions below stop the test if that sharing no longer holds, as the table would then mean
  // nothing.
  host.width = 1;
  ASSERT_EQ(ColumnIndex(1, 3, 1), 0);
  ASSERT_EQ(ColumnIndex(2, 3, 1), 1);
  ASSERT_EQ(ColumnIndex(3, 3, 1), 1);
  Run("1", "3");
  EXPECT_EQ(state().ColumnPeak[1], c.peak);
  EXPECT_EQ(state().YRange, c.range);
}

// In the first row the range is 2 and the peak -2: step 1 sets the range before -2 ties with it,
// while the column first sees -2 and keeps it against the later 2.
INSTANTIATE_TEST_SUITE_P(Table, EnvelopeRuleTest,
                         ::testing::Values(
                             // y = 2, -2, 2 and then 2, -2 in the shared column.
                             EnvelopeCase{"-2", "0", "2", -2, 2},
                             // y = -2, 2, -2: the column keeps 2, the scale -2.
                             EnvelopeCase{"-2", "0", "-2", 2, -2},
                             // y = 3, -2, 3: -2 then 3 ends at 3.
                             EnvelopeCase{"-2", "1", "3", 3, 3},
                             // y = 3, -4, 3: -4 then 3 keeps -4; the scale is -4 too.
                             EnvelopeCase{"-2", "-1", "3", -4, -4}));

// Overlay draws on the scale of the plot already there, so a curve of height 5 is recorded in the
// columns while YRange stays 1.
TEST_F(IntegrationRunTest, OverlayKeepsTheEstablishedRange) {
  rows.rows_ = {{"0", "0", "1"}};
  Run("0,0001", "100");
  ASSERT_EQ(state().YRange, 1);
  ASSERT_TRUE(state().HasPlot);
  rows.rows_ = {{"0", "0", "5"}};
  host.displayMode = 1;
  Run("0,0001", "100");
  EXPECT_EQ(state().YRange, 1);
  EXPECT_EQ(state().ColumnPeak[494], 5);
  host.displayMode = -1;  // a typed text is Overlay too
  Run("0,0001", "100");
  EXPECT_EQ(state().YRange, 1);
}

// A range of 0 gives no scale to keep, so Overlay follows the curve in that case although a plot
// exists. The range keeps its sign and becomes -5.
TEST_F(IntegrationRunTest, OverlayTracksAZeroRange) {
  rows.rows_ = {{"0", "0", "0"}};
  Run("0,0001", "100");
  ASSERT_EQ(state().YRange, 0);
  ASSERT_TRUE(state().HasPlot);
  rows.rows_ = {{"0", "0", "-5"}};
  host.displayMode = 1;
  Run("0,0001", "100");
  EXPECT_EQ(state().YRange, -5);
}

TEST_F(IntegrationRunTest, HandOverCarriesTheFinishedRun) {
  UseOscillator();
  std::vector<bool> hasPlot;
  // The flag is sampled inside the callback, because a check after the run could not tell whether
  // it was already set when the result was handed over.
  host.onHandOver = [&](const RunResult&) { hasPlot.push_back(state().HasPlot); };
  state().HasPlot = true;
  host.displayMode = 0;
  Run("0,0001", "1000");
  EXPECT_EQ(host.calls, (std::vector<std::string>{"HandOver"}));
  EXPECT_EQ(hasPlot, (std::vector<bool>{true}));
  // The result must carry all that describes the run, including the equation and the summator it
  // started from, not just the curve.
  const RunResult& r = host.handedOver;
  EXPECT_EQ(r.ColumnPeak, state().ColumnPeak);
  EXPECT_EQ(r.YRange, state().YRange);
  EXPECT_EQ(r.Period, 0.0001);
  EXPECT_EQ(r.StepCount, 1000);
  EXPECT_EQ(r.method, Method::Rectangle);
  EXPECT_EQ(r.mode, DisplayMode::Redraw);
  EXPECT_EQ(r.Width, 494);
  EXPECT_TRUE(r.HasPlot);
  EXPECT_EQ(r.equation.MaxLvl, 1);
  EXPECT_EQ(r.equation.Coef[0], -1);
  EXPECT_EQ(r.equation.Coef[1], 0);
  EXPECT_EQ(r.equation.Initial[0], 1);
  EXPECT_EQ(r.equation.Initial[1], 0);
  EXPECT_EQ(r.StartSummator, 0);
  EXPECT_TRUE(r.phase.empty());
  // The engine also keeps the result itself, with the same columns as the one the host received.
  EXPECT_TRUE(engine.HasResult());
  EXPECT_EQ(engine.LastResult().ColumnPeak, r.ColumnPeak);
}

class NoStepsTest : public IntegrationRunTest, public ::testing::WithParamInterface<const char*> {};

// A count of zero or less takes no step, yet the run counts as done: the equation is loaded,
// columns and range are cleared, the result is handed over and HasPlot is set.
TEST_P(NoStepsTest, HandsOverTheClearedEnvelope) {
  UseOscillator();
  // The sevens show exactly which columns get cleared: 1 to kClearedColumns become 0, while the
  // neighbours on both sides keep 7.
  state().ColumnPeak.fill(7);
  state().YRange = 3;
  Run("0,5", GetParam());
  EXPECT_EQ(state().ColumnPeak[0], 7);  // never cleared
  for (int c = 1; c <= kClearedColumns; ++c) ASSERT_EQ(state().ColumnPeak[c], 0) << c;
  EXPECT_EQ(state().ColumnPeak[kClearedColumns + 1], 7);
  EXPECT_EQ(state().YRange, 0);
  EXPECT_EQ(state().LvlValue[0], 1);
  EXPECT_EQ(host.calls.size(), 1u);
  EXPECT_TRUE(state().HasPlot);
}

INSTANTIATE_TEST_SUITE_P(Counts, NoStepsTest, ::testing::Values("0", "-5"));

// A step of 0 freezes the initial values for all 100 steps. A step of -1 runs backwards: y' = 1
// gives 0, -1, -2 after steps 1 to 3.
TEST_F(IntegrationRunTest, ZeroOrNegativeStepIsAccepted) {
  UseOscillator();
  Run("0", "100");
  EXPECT_EQ(state().LvlValue[0], 1);
  EXPECT_EQ(state().LvlValue[1], 0);
  rows.rows_ = {{"-1", "1", "0"}};
  Run("-1", "3");
  EXPECT_EQ(state().LvlValue[0], -2);
}

// Every field of the integration state, compared whole.
void ExpectSameState(const IntegrationState& a, const IntegrationState& b) {
  // Nothing compares the structure as a whole, so a new field of IntegrationState needs its own
  // line here or changes to it go unnoticed.
  EXPECT_EQ(a.LvlValue, b.LvlValue);
  EXPECT_EQ(a.LvlCoef, b.LvlCoef);
  EXPECT_EQ(a.ColumnPeak, b.ColumnPeak);
  EXPECT_EQ(a.LvlPrev, b.LvlPrev);
  EXPECT_EQ(a.YRange, b.YRange);
  EXPECT_EQ(a.Summator, b.Summator);
  EXPECT_EQ(a.RightSide, b.RightSide);
  EXPECT_EQ(a.MaxLvl, b.MaxLvl);
  EXPECT_EQ(a.StepCount, b.StepCount);
  EXPECT_EQ(a.HasPlot, b.HasPlot);
  EXPECT_EQ(a.Period, b.Period);
  EXPECT_EQ(a.HalfPeriod, b.HalfPeriod);
}

// Running on what the previous run left would draw a curve of no equation: after the
// message nothing happens, and no field of the state changes.
TEST_F(IntegrationRunTest, EmptyTableShowsMessageAndChangesNothing) {
  UseOscillator();
  host.autoReset = false;
  Run("0,5", "3");
  // Taken as a copy; a reference would change along with the engine and compare equal to itself.
  const IntegrationState before = state();
  const RunResult last = engine.LastResult();
  rows.rows_.clear();
  host.calls.clear();
  host.statuses.clear();
  // Both inputs differ from the previous run, so storing either of them before the empty table is
  // noticed would show up in Period, HalfPeriod or StepCount.
  host.step = "0,25";
  host.stepCount = "7";
  engine.BitBtn1Click();
  EXPECT_EQ(host.messages, (std::vector<std::string>{std::string(kEmptyEquationMessage)}));
  // Refusing the equation is not an exception, so BitBtn1Click still reaches its closing status
  // text.
  EXPECT_EQ(host.statuses, (std::vector<std::string>{"Интегрирование...", "Готово"}));
  EXPECT_TRUE(host.calls.empty());
  ExpectSameState(state(), before);
  EXPECT_EQ(engine.LastResult().ColumnPeak, last.ColumnPeak);
}

// With no earlier run there is no result to fall back on: HasResult must stay false, and the state
// must equal the one the engine was built with.
TEST_F(IntegrationRunTest, FirstRunOnEmptyTableLeavesTheFreshState) {
  const IntegrationState fresh = state();
  engine.BitBtn1Click();
  EXPECT_EQ(host.messages.size(), 1u);
  EXPECT_TRUE(host.calls.empty());
  EXPECT_FALSE(engine.HasResult());
  ExpectSameState(state(), fresh);
  EXPECT_EQ(host.statuses, (std::vector<std::string>{"Интегрирование...", "Готово"}));
}

TEST_F(IntegrationRunTest, OrderAbove699IsRefusedAndChangesNothing) {
  UseOscillator();
  Run("0,5", "3");
  const IntegrationState before = state();
  // The two valid rows stay in place, so the test also shows that no part of the table is loaded
  // once one order is too high.
  rows.rows_.push_back({"700", "1", "1"});
  host.calls.clear();
  engine.BitBtn1Click();
  EXPECT_EQ(host.messages, (std::vector<std::string>{std::string(kOrderTooHighMessage)}));
  EXPECT_EQ(host.statuses, (std::vector<std::string>{"Интегрирование...", "Готово"}));
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(state().MaxLvl, before.MaxLvl);
  EXPECT_EQ(state().LvlValue, before.LvlValue);
  EXPECT_EQ(state().LvlCoef, before.LvlCoef);
  EXPECT_EQ(state().ColumnPeak, before.ColumnPeak);
  EXPECT_EQ(state().Summator, before.Summator);
  EXPECT_EQ(state().Period, before.Period);
}

// 699 is the last order accepted. The single step moves its initial 1 one order down: order 698
// becomes 0 + 0.5 * 1 = 0.5, while order 0 keeps 2 because its input, order 1, is 0.
TEST_F(IntegrationRunTest, Order699IsTheHighestLoaded) {
  rows.rows_ = {{"699", "0", "1"}, {"0", "0", "2"}};
  Run("0,5", "1");
  EXPECT_EQ(state().MaxLvl, 699);
  EXPECT_EQ(state().LvlValue[699], 1);
  EXPECT_EQ(state().LvlValue[698], 0.5);
  EXPECT_EQ(state().LvlValue[0], 2);
  EXPECT_EQ(host.calls.size(), 1u);
}

// LvlPrev[k] is the previous input of integrator k, which is the initial value of order k + 1: 2
// for k = 0 and 3 for k = 1. The highest order is fed by the summator, so its entry starts at 0.
// RightSide takes the coefficient of the row of order -1.
TEST_F(IntegrationRunTest, LoadSetsTrapezoidMemoryToTheFirstInputs) {
  rows.rows_ = {{"2", "1", "3"}, {"1", "1", "2"}, {"0", "1", "1"}, {"-1", "4", "0"}};
  ASSERT_TRUE(engine.LoadEquation());
  EXPECT_EQ(state().LvlPrev[0], 2);
  EXPECT_EQ(state().LvlPrev[1], 3);
  EXPECT_EQ(state().LvlPrev[2], 0);
  EXPECT_EQ(state().RightSide, 4);
}

TEST_F(IntegrationRunTest, OrdersWithoutRowsGetZeros) {
  // Order 1 and order 0 have no row. The row of order -4 has its order text converted, but its x
  // texts must stay unread, or loading would throw.
  rows.rows_ = {{"2", "1,5", "3"}, {"-4", "x", "x"}};
  // Nines from an earlier equation would survive if loading merely skipped the orders without
  // rows.
  state().LvlCoef.fill(9);
  state().LvlValue.fill(9);
  ASSERT_TRUE(engine.LoadEquation());
  EXPECT_EQ(state().MaxLvl, 2);
  EXPECT_EQ(state().LvlCoef[0], 0);
  EXPECT_EQ(state().LvlValue[1], 0);
  EXPECT_EQ(state().LvlCoef[2], 1.5);
  EXPECT_EQ(state().RightSide, 0);
}

// These rows are no part of the equation, but they make the table non-empty, so loading succeeds
// with order 0 and zeros instead of reporting an empty equation.
TEST_F(IntegrationRunTest, OnlyOrdersBelowMinusOneGiveOrderZero) {
  rows.rows_ = {{"-2", "x", "x"}, {"-7", "x", "x"}};
  ASSERT_TRUE(engine.LoadEquation());
  EXPECT_EQ(state().MaxLvl, 0);
  EXPECT_EQ(state().LvlCoef[0], 0);
  EXPECT_EQ(state().LvlValue[0], 0);
  EXPECT_EQ(state().RightSide, 0);
}

// Where a run stops on a text that does not convert, and what it has stored by then.
struct ConversionFailureCase {
  std::vector<testing::Row> rows;
  const char* period;
  const char* steps;
  const char* message;
  // -1 is what a fresh state holds, expected when an order text fails before the highest order is
  // stored.
  std::int32_t maxLvl;  // as stored when the run stopped
  double coef0, value0, rightSide, periodAfter;
};

class ConversionFailureTest : public IntegrationRunTest,
                              public ::testing::WithParamInterface<ConversionFailureCase> {};

// Pins the order of conversion: all order texts, then coefficient and initial value of each order
// from 0 up, then the right side, the step and the step count. Each number is stored once
// converted, so a failure leaves the earlier ones new and the later ones old.
TEST_P(ConversionFailureTest, StopsAtTheTextWithWhatWasStored) {
  const ConversionFailureCase& c = GetParam();
  // Nine marks a field that was not written; it appears in the table wherever the run stopped
  // before reaching that field.
  state().LvlCoef.fill(9);
  state().LvlValue.fill(9);
  state().RightSide = 9;
  state().Period = 9;
  state().Summator = 9;
  rows.rows_ = c.rows;
  host.step = c.period;
  host.stepCount = c.steps;
  EXPECT_THROW_MSG(engine.BitBtn1Click(), ConversionError, c.message);
  // The exception leaves BitBtn1Click before the closing status text, so the first text is the
  // only one written.
  EXPECT_EQ(host.statuses, (std::vector<std::string>{"Интегрирование..."}));
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(state().MaxLvl, c.maxLvl);
  EXPECT_EQ(state().LvlCoef[0], c.coef0);
  EXPECT_EQ(state().LvlValue[0], c.value0);
  EXPECT_EQ(state().RightSide, c.rightSide);
  EXPECT_EQ(state().Period, c.periodAfter);
  // The step count is converted last, so in every case it keeps the value of the fresh state.
  EXPECT_EQ(state().StepCount, 10000);
  // The running flag must be dropped on the way out, or every later command would be ignored as if
  // a run were still active.
  EXPECT_FALSE(engine.Running());
}

// Follow the nines from case to case: a bad i0 leaves coefficient 2 but value 9, a bad right-side
// initial text leaves RightSide 5 but Period 9, and a bad step count leaves Period 0.5.
INSTANTIATE_TEST_SUITE_P(
    Points, ConversionFailureTest,
    ::testing::Values(ConversionFailureCase{{{"0", "1", "1"}, {"1x", "1", "1"}},
                                            "0,5",
                                            "3",
                                            "'1x' is not a valid integer value",
                                            -1,
                                            9,
                                            9,
                                            9,
                                            9},
                      // Order 0 is read before order 1, whatever the row order.
                      ConversionFailureCase{{{"1", "c1", "0"}, {"0", "c0", "0"}},
                                            "0,5",
                                            "3",
                                            "'c0' is not a valid floating point value",
                                            1,
                                            9,
                                            9,
                                            9,
                                            9},
                      ConversionFailureCase{{{"1", "c1", "0"}, {"0", "2", "i0"}},
                                            "0,5",
                                            "3",
                                            "'i0' is not a valid floating point value",
                                            1,
                                            2,
                                            9,
                                            9,
                                            9},
                      // The right side's initial text is converted although it is never used.
                      ConversionFailureCase{{{"-1", "5", "1.5"}, {"0", "2", "3"}},
                                            "0,5",
                                            "3",
                                            "'1.5' is not a valid floating point value",
                                            0,
                                            2,
                                            3,
                                            5,
                                            9},
                      ConversionFailureCase{{{"0", "2", "3"}},
                                            "0.5",
                                            "3",
                                            "'0.5' is not a valid floating point value",
                                            0,
                                            2,
                                            3,
                                            0,
                                            9},
                      ConversionFailureCase{{{"0", "2", "3"}},
                                            "0,5",
                                            "3,0",
                                            "'3,0' is not a valid integer value",
                                            0,
                                            2,
                                            3,
                                            0,
                                            0.5}));

// The step count is read after the automatic reset. Its failure therefore leaves the new equation,
// the new period and a zero summator behind; unlike after an overflow, the old summator of 4 does
// not come back.
TEST_F(IntegrationRunTest, FailedStepCountKeepsLoadPeriodAndReset) {
  UseOscillator();
  state().Summator = 4;
  host.stepCount = "many";
  host.step = "0,25";
  EXPECT_THROW(engine.Calculate(), ConversionError);
  EXPECT_EQ(state().Period, 0.25);
  EXPECT_EQ(state().HalfPeriod, 0.125);
  EXPECT_EQ(state().Summator, 0);
  EXPECT_EQ(state().LvlCoef[0], -1);
}

// The first row of an order wins, and the bad texts of its repeats are skipped. The order text of
// every row is still converted.
TEST_F(IntegrationRunTest, LaterRowsOfAnOrderAreNeverConverted) {
  rows.rows_ = {{"0", "-1", "1"}, {"0", "bad", "bad"}, {"1", "0", "0"}, {"1", "bad", "bad"}};
  Run("0,5", "3");
  EXPECT_EQ(state().LvlValue[0], 0.75);
}

TEST_F(IntegrationRunTest, OverflowStopsTheRunWithoutHandOver) {
  rows.rows_ = {{"0", "100", "1"}};  // y' = 100 y leaves the double range before t = 10
  EXPECT_THROW_MSG(engine.BitBtn1Click(), FloatError, "Floating point overflow");
  EXPECT_EQ(host.statuses, (std::vector<std::string>{"Интегрирование..."}));
  EXPECT_TRUE(host.calls.empty());
  EXPECT_FALSE(state().HasPlot);
  EXPECT_FALSE(engine.Running());
  // The host gets a yield after every 10000 steps. y grows by the factor 1.01 per step and
  // overflows after some 71300 steps, so about seven yields come first.
  EXPECT_GT(host.yields, 5);
  EXPECT_LT(host.yields, 10);
  // The range must hold the last finite value; an infinity stored before the overflow is noticed
  // would spoil it.
  EXPECT_TRUE(std::isfinite(state().YRange));
  EXPECT_GT(state().YRange, 1e300);
}

// The trapezoid rule must detect overflow as well, and again no result reaches the host.
TEST_F(IntegrationRunTest, TrapezoidOverflowStopsTheRunToo) {
  rows.rows_ = {{"0", "100", "1"}};
  host.method = 1;
  EXPECT_THROW(engine.Calculate(), FloatError);
  EXPECT_TRUE(host.calls.empty());
}

// A failed run gives the summator back: with the automatic reset off, the next run of
// y'' = -y starts from the summator of the run before the failure, not from near 1E303.
TEST_F(IntegrationRunTest, OverflowLeavesTheSummatorOfTheRunBefore) {
  UseOscillator();
  host.autoReset = false;
  Run("0,5", "3");
  ASSERT_EQ(state().Summator, -0.75);
  // A copy of the whole table, put back after the failing equation so that the last run integrates
  // the oscillator again.
  const FakeRows oscillator = rows;
  rows.rows_ = {{"0", "100", "1"}};
  EXPECT_THROW(Run("0,0001", "100000"), FloatError);
  EXPECT_EQ(state().Summator, -0.75);
  rows = oscillator;
  Run("0,5", "1");
  EXPECT_EQ(state().LvlValue[0], 1);
  // The first step adds 0.5 * -0.75, the summator of the successful run, exactly as if the failed
  // run had not taken place.
  EXPECT_EQ(state().LvlValue[1], -0.375);
}

// A failed run tells what it was; the next run that starts forgets it.
TEST_F(IntegrationRunTest, FailedRunIsToldUntilTheNextRun) {
  rows.rows_ = {{"0", "100", "1"}, {"-1", "2", "0"}};
  host.method = 1;
  // Before any run there is no failure to tell.
  EXPECT_FALSE(engine.LastFailure().has_value());
  EXPECT_THROW(Run("0,0001", "100000"), FloatError);
  ASSERT_TRUE(engine.LastFailure().has_value());
  // All fields are read before the next run, because that run clears the failure.
  const FailedRun& failure = *engine.LastFailure();
  EXPECT_EQ(failure.method, Method::Trapezoid);
  EXPECT_EQ(failure.kind, FloatErrorKind::Overflow);
  EXPECT_EQ(failure.Period, 0.0001);
  EXPECT_EQ(failure.StepCount, 100000);
  EXPECT_EQ(failure.StartSummator, 0);
  EXPECT_EQ(failure.equation.MaxLvl, 0);
  EXPECT_EQ(failure.equation.Coef[0], 100);
  EXPECT_EQ(failure.equation.Initial[0], 1);
  EXPECT_EQ(failure.equation.RightSide, 2);
  // y grows by 1 + 0.01 per step and leaves the double range a little after step 71300.
  EXPECT_GT(failure.failedAtStep, 71000);
  EXPECT_LT(failure.failedAtStep, 71600);
  UseOscillator();
  // A run that succeeds must not leave the old failure behind.
  Run("0,5", "3");
  EXPECT_FALSE(engine.LastFailure().has_value());
}

// Yielding lets the host handle input in the middle of a run, so a command can re-enter the
// engine. Each entry point called here must see that a run is active and return without touching
// step, range, statuses or result.
TEST_F(IntegrationRunTest, CommandsDuringAYieldAreIgnored) {
  UseOscillator();
  Run("0,0001", "100");  // establishes a plot
  host.calls.clear();
  // Overlay on an established plot leaves YRange alone, so the outer run gives no reason for the
  // range to change.
  host.displayMode = 1;
  const double range = state().YRange;
  int seen = 0;
  host.onYield = [&] {
    ++seen;
    EXPECT_TRUE(engine.Running());
    engine.BitBtn1Click();
    engine.SpeedButton1Click();
    engine.SpeedButton2Click();
    engine.SpeedButton3Click();
    engine.SpeedButton4Click();
    engine.Calculate();
  };
  host.stepCount = "100000";
  engine.BitBtn1Click();
  // 100000 steps with a yield after every 10000 make ten; a nested run that got through would add
  // its own.
  EXPECT_EQ(seen, 10);
  EXPECT_EQ(host.statuses, (std::vector<std::string>{"Интегрирование...", "Готово"}));
  EXPECT_EQ(host.step, "0,0001");
  EXPECT_EQ(state().YRange, range);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"HandOver"}));
  EXPECT_FALSE(engine.Running());
}

// The engine looks at the closing flag after a yield, so the run ends at the first of ten. An
// unfinished curve is not handed over, and the running flag is cleared all the same.
TEST_F(IntegrationRunTest, ClosingDuringAYieldEndsTheRun) {
  UseOscillator();
  host.onYield = [&] { host.closing = true; };
  Run("0,0001", "100000");
  EXPECT_EQ(host.yields, 1);
  EXPECT_TRUE(host.calls.empty());
  EXPECT_FALSE(engine.Running());
}

// 2147483647 is the largest 32-bit signed integer and must be accepted as a count. Closing at the
// first yield ends the test after 10000 steps instead of two billion.
TEST_F(IntegrationRunTest, LargestStepCountRunsUntilClosed) {
  UseOscillator();
  host.onYield = [&] { host.closing = true; };
  Run("0,0001", "2147483647");
  EXPECT_EQ(state().StepCount, 2147483647);
  EXPECT_EQ(host.yields, 1);
  EXPECT_TRUE(host.calls.empty());
}

// The reset comes after step 10000, so step 10001 adds 0 instead of 1. The end value is 19999 - 1
// = 19998, and the summator then fills again by itself.
TEST_F(IntegrationRunTest, ManualResetDuringAYieldFeedsZeroNext) {
  rows.rows_ = {{"-1", "1", "0"}};  // y' = 1, step 1: y = i - 1
  host.onYield = [&] {
    if (host.yields == 1) engine.Button1Click();
  };
  Run("1", "20000");
  EXPECT_EQ(state().LvlValue[0], 19998);
  EXPECT_EQ(state().ColumnPeak[494], 19998);
}

// The display mode is read during the run, not once at its start. Steps up to 10000 run in Overlay
// and keep the range at 1; the yield then switches to Redraw, and the one step left, with y =
// 10000, sets the range.
TEST_F(IntegrationRunTest, ModeChangeDuringAYieldIsSeenNextStep) {
  rows.rows_ = {{"0", "0", "1"}};
  Run("1", "100");
  ASSERT_EQ(state().YRange, 1);
  rows.rows_ = {{"-1", "1", "0"}};
  host.displayMode = 1;
  host.onYield = [&] {
    if (host.yields == 1) host.displayMode = 0;
  };
  Run("1", "10001");
  EXPECT_EQ(state().YRange, 10000);  // step 10001 is tracked
}

// The scale buttons.
TEST_F(IntegrationRunTest, StepButtonsWithoutPlotOnlyRewriteTheStep) {
  // SpeedButton1 halves the step and SpeedButton2 doubles it: 0.0001 becomes 5E-5, and two
  // doublings give 0.0002. The text is written back with a decimal comma, and without a plot no
  // run follows.
  engine.SpeedButton1Click();
  EXPECT_EQ(host.step, "5E-5");
  engine.SpeedButton2Click();
  engine.SpeedButton2Click();
  EXPECT_EQ(host.step, "0,0002");
  EXPECT_TRUE(host.calls.empty());
  EXPECT_FALSE(state().HasPlot);
  // Negative steps are doubled like any other and keep their sign.
  host.step = "-2,5";
  engine.SpeedButton2Click();
  EXPECT_EQ(host.step, "-5");
}

TEST_F(IntegrationRunTest, StepButtonWithPlotRunsAgainWithoutStatus) {
  UseOscillator();
  Run("0,5", "3");
  host.calls.clear();
  host.displayMode = 1;
  // A range well above the curve tells tracking from starting over: a cleared range would end at 1
  // or less.
  state().YRange = 100;
  engine.SpeedButton1Click();
  EXPECT_EQ(host.step, "0,25");
  EXPECT_EQ(state().Period, 0.25);
  EXPECT_EQ(host.calls.size(), 1u);
  // The button starts the calculation without going through BitBtn1Click, so no status text
  // appears.
  EXPECT_TRUE(host.statuses.empty());
  EXPECT_TRUE(state().HasPlot);
  // The re-run tracked the range from 100 (HasPlot was false), and |y| <= 1 stays below.
  EXPECT_EQ(state().YRange, 100);
}

// Conversion and doubling come before any change, so a failure in either leaves the step text and
// HasPlot as they were and starts no run.
TEST_F(IntegrationRunTest, StepButtonFailuresChangeNothing) {
  UseOscillator();
  Run("0,5", "3");
  host.calls.clear();
  host.step = "abc";
  EXPECT_THROW_MSG(engine.SpeedButton1Click(), ConversionError,
                   "'abc' is not a valid floating point value");
  // The text itself converts; it is the doubling to 2E308 that exceeds the largest double, about
  // 1.8E308.
  host.step = "1E308";
  EXPECT_THROW_MSG(engine.SpeedButton2Click(), FloatError, "Floating point overflow");
  EXPECT_EQ(host.step, "1E308");
  EXPECT_TRUE(state().HasPlot);
  EXPECT_TRUE(host.calls.empty());
}

// With no plot there is nothing to rescale, so a leftover range of 3 must stay.
TEST_F(IntegrationRunTest, RangeButtonsWithoutPlotDoNothing) {
  state().YRange = 3;
  engine.SpeedButton3Click();
  engine.SpeedButton4Click();
  EXPECT_EQ(state().YRange, 3);
  EXPECT_TRUE(host.calls.empty());
}

// SpeedButton3 doubles the range and SpeedButton4 halves it, each followed by a new run. Overlay
// keeps the changed range: 3 becomes 6, then 3, then 1.5. HasPlot has to stay set, or the new run
// would track the range again.
TEST_F(IntegrationRunTest, RangeButtonsInOverlayRescaleTheRerun) {
  rows.rows_ = {{"0", "0", "3"}};
  Run("0,5", "10");
  host.displayMode = 1;
  engine.SpeedButton3Click();
  EXPECT_EQ(state().YRange, 6);
  EXPECT_TRUE(state().HasPlot);
  EXPECT_EQ(host.calls.size(), 2u);
  engine.SpeedButton4Click();
  engine.SpeedButton4Click();
  EXPECT_EQ(state().YRange, 1.5);
}

// In Redraw the new run works the range out afresh, so the doubled -6 is replaced by the curve's
// own -3.
TEST_F(IntegrationRunTest, RangeButtonInRedrawEndsWithThePlainRange) {
  rows.rows_ = {{"0", "0", "-3"}};
  Run("0,5", "10");
  engine.SpeedButton3Click();
  EXPECT_EQ(state().YRange, -3);
}

TEST_F(IntegrationRunTest, RangeOverflowChangesNothing) {
  rows.rows_ = {{"0", "0", "1E308"}};
  Run("0,5", "10");
  host.calls.clear();
  // Doubling 1E308 overflows before the new range is stored, so the old range stays and no run is
  // started.
  EXPECT_THROW_MSG(engine.SpeedButton3Click(), FloatError, "Floating point overflow");
  EXPECT_EQ(state().YRange, 1E308);
  EXPECT_TRUE(host.calls.empty());
}

}  // namespace
}  // namespace torvik
