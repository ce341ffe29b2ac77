// The analysis of real engine runs: the run's error and its measured order, the rerun
// against the engine's own run at h/2, and that analysing leaves the run as it was.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/columns.h"
#include "analysis/measured_order.h"
#include "analysis_texts/analysis_texts.h"
#include "case_name.h"
#include "engine/integrator.h"
#include "engine_fakes.h"

namespace torvik::analysis {
namespace {

using torvik::testing::FakeHost;
using torvik::testing::FakeRows;

const FakeRows kOscillator{{"0", "-1", "1"}, {"1", "0", "0"}};
const FakeRows kDampedOscillator{{"0", "-1", "1"}, {"1", "-0,5", "0"}};
const FakeRows kDampedOscillatorQuarter{{"0", "-4", "1"}, {"1", "-0,5", "0"}};
const FakeRows kDecay{{"0", "-2", "0"}, {"-1", "4", "0"}};  // y' = -2y + 4, y = 2 - 2 exp(-2t)

struct EngineRun {
  FakeHost host;
  Integrator integrator;

  EngineRun(const FakeRows& rows, const std::string& step, const std::string& steps, int method)
      : integrator(rows, host) {
    host.step = step;
    host.stepCount = steps;
    host.method = method;
    host.recordPhase = true;
    EXPECT_EQ(integrator.Calculate(), RunOutcome::Finished);
  }
  const RunResult& Result() const { return integrator.LastResult(); }
};

// The envelope of the run replayed from its start with `period` over `stepCount` steps, by
// the run's own columns. Nothing when a value leaves the double range.
std::optional<std::array<double, kLevelCount>> ReplayEnvelope(const RunResult& run, double period,
                                                              std::int32_t stepCount) {
  RunReplay replay(run);
  std::array<double, kLevelCount> envelope{};
  const std::vector<std::int64_t> starts = ColumnStarts(stepCount, run.Width);
  std::size_t column = 0;
  for (std::int64_t i = 1; i <= stepCount; ++i) {
    if (!replay.Step(period)) return std::nullopt;
    while (starts[column + 1] <= i) ++column;
    if (std::fabs(envelope[column]) < std::fabs(replay.Y())) envelope[column] = replay.Y();
  }
  return envelope;
}

TEST(RunAnalysis, LeavesRunAndStateUntouched) {
  EngineRun run(kOscillator, "0,001", "10000", 1);
  const IntegrationState state = run.integrator.State();
  const RunResult result = run.Result();
  const RunAnalysis analysis = AnalyseRun(run.Result(), {.measureOrder = true});
  ASSERT_TRUE(analysis.exact.Trusted());
  EXPECT_EQ(std::memcmp(&state, &run.integrator.State(), sizeof state), 0);
  const RunResult& after = run.Result();
  EXPECT_EQ(after.ColumnPeak, result.ColumnPeak);
  EXPECT_EQ(std::memcmp(&after.equation, &result.equation, sizeof result.equation), 0);
  EXPECT_EQ(after.YRange, result.YRange);
  EXPECT_EQ(after.StartSummator, result.StartSummator);
  ASSERT_EQ(after.phase.size(), result.phase.size());
  EXPECT_EQ(std::memcmp(after.phase.data(), result.phase.data(),
                        result.phase.size() * sizeof(PhasePoint)),
            0);
}

TEST(RunAnalysis, OrderAboveTheLimitIsRefusedWithItsReason) {
  const FakeRows third{{"0", "-1", "1"}, {"1", "-3", "0"}, {"2", "-3", "0"}};
  EngineRun run(third, "0,001", "1000", 0);
  const RunAnalysis within = AnalyseRun(run.Result(), {.orderLimit = 3});
  EXPECT_TRUE(within.exact.Trusted());
  EXPECT_EQ(within.stability.verdict, Verdict::Stable);
  const RunAnalysis above = AnalyseRun(run.Result(), {.measureOrder = true, .orderLimit = 2});
  EXPECT_FALSE(above.exact.Trusted());
  EXPECT_FALSE(above.error);
  EXPECT_EQ(analysis_texts::ExactText(above.exact, ','),
            "Точное решение недоступно: порядок уравнения выше 2");
  EXPECT_EQ(above.stability.verdict, Verdict::Undecided);
  EXPECT_EQ(analysis_texts::VerdictText(above.stability, ','),
            "Устойчивость не определена: порядок уравнения выше 2");
  EXPECT_EQ(above.measuredOrder.status, OrderStatus::ExactUnavailable);
  EXPECT_FALSE(above.measuredOrder.order);
}

TEST(RunAnalysis, ReplayMatchesEngineRunBitForBit) {
  for (const int method : {0, 1}) {
    EngineRun run(kOscillator, "0,0005", "20000", method);
    const auto replay = ReplayEnvelope(run.Result(), 0.0005, 20000);
    ASSERT_TRUE(replay);
    EXPECT_EQ(*replay, run.Result().ColumnPeak);
  }
}

// The replay that the run's error reads advances several steps at once, as the run does,
// with the bits of one step at a time.
TEST(RunAnalysis, ReplayInBatchesMatchesStepByStep) {
  const FakeRows third{{"-1", "0,5", "0"}, {"0", "-1", "1"}, {"1", "-3", "0"}, {"2", "-3", "0"}};
  const FakeRows thirdHomogeneous{{"0", "-1", "1"}, {"1", "-3", "0"}, {"2", "-3", "0"}};
  for (const FakeRows& rows : {kDecay, kOscillator, third, thirdHomogeneous}) {
    for (const int method : {0, 1}) {
      EngineRun run(rows, "0,01", "3000", method);
      RunReplay batched(run.Result());
      RunReplay single(run.Result());
      std::vector<double> ys(3000);
      ASSERT_EQ(batched.Advance(0.01, 3000, ys.data()), 3000);
      for (const double y : ys) {
        ASSERT_TRUE(single.Step(0.01));
        ASSERT_EQ(y, single.Y());
      }
    }
  }
}

// Only the row (-1, 5, 0): y' = 5. The run's 0, 2.5, 5, 7.5 (its first step feeds the
// reset summator) against the exact 2.5, 5, 7.5, 10.
TEST(RunAnalysis, RightSideOnlyRun) {
  EngineRun run(FakeRows{{"-1", "5", "0"}}, "0,5", "4", 0);
  const RunAnalysis analysis = AnalyseRun(run.Result());
  EXPECT_EQ(analysis.order, 1);
  ASSERT_TRUE(analysis.exact.Trusted()) << analysis_texts::ExactText(analysis.exact, ',');
  ASSERT_TRUE(analysis.error);
  EXPECT_NEAR(analysis.error->absolute, 2.5, 1e-14);
  EXPECT_NEAR(analysis.error->relative.value_or(0), 0.25, 1e-15);
  EXPECT_EQ(analysis.measuredOrder.status, OrderStatus::NotAsked);
  EXPECT_EQ(analysis_texts::VerdictText(analysis.stability, ','), "Шаг устойчив");
  ASSERT_EQ(analysis.stability.roots.size(), 1u);
  EXPECT_EQ(analysis.stability.roots[0].value, 0.0);
}

// With the automatic reset off, a second rectangle run's first step feeds the summator the
// first run left; the replay starts from it too.
TEST(RunAnalysis, ReplayStartsFromTheSummatorThePreviousRunLeft) {
  FakeHost host;
  host.step = "0,001";
  host.stepCount = "3000";
  host.autoReset = false;
  Integrator integrator(kOscillator, host);
  ASSERT_EQ(integrator.Calculate(), RunOutcome::Finished);
  ASSERT_EQ(integrator.Calculate(), RunOutcome::Finished);
  const RunResult& run = integrator.LastResult();
  ASSERT_NE(run.StartSummator, 0);
  const auto replay = ReplayEnvelope(run, 0.001, 3000);
  ASSERT_TRUE(replay);
  EXPECT_EQ(*replay, run.ColumnPeak);
}

struct OrderCase {
  const char* name;
  FakeRows rows;
  int method;
  double order;  // as measured
  // The envelope's error falls at the same order only where y keeps its sign: in a
  // column where y changes sign, the signed peak may come from either end.
  bool envelopeFalls;
};

class MeasuredRunOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(MeasuredRunOrder, ErrorFallsWithStepAtMeasuredOrder) {
  const OrderCase& c = GetParam();
  double previous = 0;
  double previousEnvelope = 0;
  for (const auto& [step, steps] :
       {std::pair{"0,004", "2500"}, {"0,002", "5000"}, {"0,001", "10000"}}) {
    SCOPED_TRACE(step);
    EngineRun run(c.rows, step, steps, c.method);
    const RunAnalysis analysis = AnalyseRun(run.Result(), {.measureOrder = true});
    ASSERT_TRUE(analysis.error);
    ASSERT_TRUE(analysis.envelopeError);
    const MeasuredOrder& measured = analysis.measuredOrder;
    ASSERT_TRUE(measured.order) << analysis_texts::OrderText(analysis, ',');
    EXPECT_NEAR(*measured.order, c.order, 0.05);
    // The error at h is the run's own error, from the same replay.
    EXPECT_EQ(measured.errorStep, analysis.error->absolute);
    if (previous > 0) {
      EXPECT_NEAR(std::log2(previous / *measured.errorStep), c.order, 0.05);
    }
    if (c.envelopeFalls && previousEnvelope > 0) {
      EXPECT_NEAR(std::log2(previousEnvelope / analysis.envelopeError->absolute), c.order, 0.05);
    }
    previous = *measured.errorStep;
    previousEnvelope = analysis.envelopeError->absolute;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Analysis, MeasuredRunOrder,
    ::testing::Values(OrderCase{"DampedOscillatorRectangle", kDampedOscillator, 0, 1, false},
                      OrderCase{"DampedOscillatorTrapezoid", kDampedOscillator, 1, 1, false},
                      OrderCase{"DecayRectangle", kDecay, 0, 1, true},
                      OrderCase{"DecayTrapezoid", kDecay, 1, 1, true},
                      // The first step feeds the right summator here (y'' = -y = 0 at the start),
                      // and the trapezoid rule is still of order 1: each increment averages the
                      // inputs of this and the previous step, not of this step and the next.
                      OrderCase{"TrapezoidWithoutFirstStepQuirk",
                                FakeRows{{"0", "-1", "0"}, {"1", "-0,5", "1"}}, 1, 1, false}),
    torvik::test::CaseName());

// y'' = -100 y by semi-implicit Euler over 100000 steps of 0,001: every column holds a third
// of a period, so y changes sign inside it and the envelopes' difference is not the run's
// error; the run's error is the largest difference at the steps.
TEST(RunAnalysis, ErrorIsTheLargestDifferenceOverTheSteps) {
  EngineRun run(FakeRows{{"0", "-100", "1"}, {"1", "0", "0"}}, "0,001", "100000",
                static_cast<int>(Method::SemiImplicitEuler));
  const RunAnalysis analysis = AnalyseRun(run.Result());
  ASSERT_TRUE(analysis.error);
  ASSERT_TRUE(analysis.envelopeError);
  RunReplay replay(run.Result());
  long double worst = 0;
  for (int i = 1; i <= 100000; ++i) {
    ASSERT_TRUE(replay.Step(0.001));
    worst = std::max(worst, std::fabs(replay.Y() - std::cos(10 * 0.001L * i)));
  }
  EXPECT_NEAR(analysis.error->absolute, static_cast<double>(worst), 1e-9);
  EXPECT_NEAR(analysis.error->relative.value_or(0), static_cast<double>(worst), 1e-9);
  EXPECT_GT(std::fabs(analysis.envelopeError->absolute - analysis.error->absolute), 1e-3);
}

// No run, no figures.
TEST(RunAnalysis, NoStepsGiveNoErrorAndNoOrder) {
  EngineRun run(kDecay, "0,001", "0", 0);
  const RunAnalysis analysis = AnalyseRun(run.Result(), {.measureOrder = true});
  EXPECT_EQ(analysis.exact.status, ExactStatus::NoSteps);
  EXPECT_FALSE(analysis.error);
  EXPECT_FALSE(analysis.envelopeError);
  EXPECT_EQ(analysis.measuredOrder.status, OrderStatus::NoSteps);
  EXPECT_FALSE(analysis.measuredOrder.order);
  EXPECT_EQ(analysis_texts::ExactText(analysis.exact, ','),
            "Точное решение недоступно: счёт без шагов");
}

// y = 0 throughout: the error is 0 and there is nothing to relate it to.
TEST(RunAnalysis, RelativeErrorOfAZeroSolutionIsMissing) {
  EngineRun run(FakeRows{{"0", "-1", "0"}}, "0,01", "100", 0);
  const RunAnalysis analysis = AnalyseRun(run.Result());
  ASSERT_TRUE(analysis.error);
  EXPECT_EQ(analysis.error->absolute, 0);
  EXPECT_FALSE(analysis.error->relative);
  ASSERT_TRUE(analysis.envelopeError);
  EXPECT_FALSE(analysis.envelopeError->relative);
}

struct MissingOrderCase {
  const char* name;
  FakeRows rows;
  std::string step;
  std::string steps;
  int method;
  OrderStatus status;
  const char* text;
};

class MissingOrder : public ::testing::TestWithParam<MissingOrderCase> {};

TEST_P(MissingOrder, IsNullWithItsReason) {
  const MissingOrderCase& c = GetParam();
  EngineRun run(c.rows, c.step, c.steps, c.method);
  const RunAnalysis analysis = AnalyseRun(run.Result(), {.measureOrder = true});
  EXPECT_EQ(analysis.measuredOrder.status, c.status);
  EXPECT_FALSE(analysis.measuredOrder.order);
  EXPECT_EQ(analysis_texts::OrderText(analysis, ','), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Analysis, MissingOrder,
    ::testing::Values(
        // The rectangle rule grows on the undamped oscillator at every step.
        MissingOrderCase{"UnstableStep", kOscillator, "0,001", "1000", 0, OrderStatus::UnstableStep,
                         "Порядок не измерен: шаг неустойчив, ошибка растёт вместе с методом"},
        // y = 1 + t: each step adds h exactly but for rounding.
        MissingOrderCase{"RoundingLevel", FakeRows{{"0", "0", "1"}, {"1", "0", "1"}}, "0,001",
                         "1000", 0, OrderStatus::RoundingLevel,
                         "Порядок не измерен: ошибка счёта на уровне округления"},
        // RK4 at h = 0,0001 over 100000 steps: its truncation error is near 1E-16, and what is
        // left, about 2E-13 at h and 3E-13 at h/2, is the rounding of 1E5 and 2E5 steps, above
        // 1000 ulps of 1 but below one ulp per step.
        MissingOrderCase{"AccumulatedRounding", kDampedOscillatorQuarter, "0,0001", "100000",
                         static_cast<int>(Method::RungeKutta4), OrderStatus::RoundingLevel,
                         "Порядок не измерен: ошибка счёта на уровне округления"}),
    torvik::test::CaseName());

// An error at h/2 no smaller than at h gives no order, even above the level of rounding: the
// run's error at h put below the replay's at h/2.
TEST(RunAnalysis, ErrorThatDoesNotFallGivesNoOrder) {
  EngineRun run(kDampedOscillatorQuarter, "0,01", "1000", 0);
  RunAnalysis analysis = AnalyseRun(run.Result(), {.measureOrder = true});
  ASSERT_TRUE(analysis.measuredOrder.order);
  ASSERT_TRUE(analysis.measuredOrder.errorHalfStep);
  const double errorHalf = *analysis.measuredOrder.errorHalfStep;
  for (const double factor : {1.0, 0.5}) {
    SCOPED_TRACE(factor);
    analysis.error->absolute = factor * errorHalf;
    analysis.measuredOrder = MeasureOrder(run.Result(), analysis, {});
    EXPECT_EQ(analysis.measuredOrder.status, OrderStatus::ErrorNotFalling);
    EXPECT_FALSE(analysis.measuredOrder.order);
    EXPECT_EQ(analysis_texts::OrderText(analysis, ','),
              "Порядок не измерен: ошибка не убывает при вдвое меньшем шаге");
  }
}

}  // namespace
}  // namespace torvik::analysis
