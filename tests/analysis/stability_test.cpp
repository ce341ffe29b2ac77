// The step's stability from the engine's own one-step map: the rectangle rule's radius
// against |1 + h lambda|, the verdicts and the largest stable step.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

#include "analysis/analysis.h"
#include "analysis_fixtures.h"
#include "analysis_texts/analysis_texts.h"
#include "case_name.h"

namespace torvik::analysis {
namespace {

using analysis_texts::VerdictText;
using testing::Equation;

struct FirstOrderCase {
  double lambda;
  double period;
};

class RectangleFirstOrder : public ::testing::TestWithParam<FirstOrderCase> {};

TEST_P(RectangleFirstOrder, SpectralRadiusIsOnePlusStepTimesRoot) {
  const auto [lambda, period] = GetParam();
  const Stability stability = AnalyseStability(Equation({lambda}, {1}), Method::Rectangle, period);
  EXPECT_NEAR(stability.spectralRadius, std::fabs(1 + period * lambda), 1e-12);
  ASSERT_EQ(stability.roots.size(), 1u);
  EXPECT_NEAR(stability.roots[0].value.real(), lambda, 1e-12 * std::fabs(lambda));
  EXPECT_NEAR(stability.trueGrowth, std::exp(lambda * period), 1e-15);
}

INSTANTIATE_TEST_SUITE_P(Analysis, RectangleFirstOrder,
                         ::testing::Values(FirstOrderCase{-1, 1e-4}, FirstOrderCase{-2, 0.1},
                                           FirstOrderCase{-100, 0.03}, FirstOrderCase{3, 0.01},
                                           FirstOrderCase{-1e4, 1e-3}, FirstOrderCase{0.5, 2}));

TEST(Stability, RectangleUnstableOnUndampedOscillatorAtEveryStep) {
  for (const double period : {1e-4, 3e-4, 1e-3, 1e-2, 0.1, 0.5, 1.0}) {
    SCOPED_TRACE(period);
    const Stability stability =
        AnalyseStability(Equation({-1, 0}, {1, 0}), Method::Rectangle, period);
    EXPECT_DOUBLE_EQ(stability.trueGrowth, 1);  // roots +-i lie on the axis
    EXPECT_GT(stability.spectralRadius, 1);
    EXPECT_NEAR(stability.spectralRadius, std::sqrt(1 + period * period), 1e-12);
    EXPECT_EQ(stability.verdict, Verdict::Grows);
    EXPECT_EQ(VerdictText(stability, ','),
              "Численная неустойчивость: метод растёт быстрее решения");
    EXPECT_FALSE(stability.largestStableStep);
  }
}

TEST(Stability, TrapezoidMemoryGrowsTwiceAsFastOnOscillator) {
  // The parasitic roots of the memory count: the trapezoid map grows by about h^2 per step.
  const Stability stability = AnalyseStability(Equation({-1, 0}, {1, 0}), Method::Trapezoid, 1e-4);
  EXPECT_EQ(stability.verdict, Verdict::Grows);
  EXPECT_NEAR(stability.spectralRadius - 1, 1e-8, 1e-12);
}

TEST(Stability, LargestStableStepForStiffDecay) {
  // y' = -100 y: |1 + h lambda| = 1 at h = 0.02; the trapezoid's memory root crosses the
  // unit circle at h lambda = -2 as well.
  for (const Method method : {Method::Rectangle, Method::Trapezoid}) {
    const Stability stability = AnalyseStability(Equation({-100}, {1}), method, 0.03);
    EXPECT_EQ(stability.verdict, Verdict::ReduceStep);
    ASSERT_TRUE(stability.largestStableStep);
    EXPECT_DOUBLE_EQ(*stability.largestStableStep, 0.02);
    EXPECT_EQ(VerdictText(stability, ','), "Численная неустойчивость: уменьшите шаг до h < 0,02");
  }
  const Stability point = AnalyseStability(Equation({-30, -1}, {1, 0}), Method::Rectangle, 0.5);
  ASSERT_TRUE(point.largestStableStep);
  // |1 + h lambda| = 1 for lambda = (-1 +- i sqrt(119)) / 2 at h = -2 Re / |lambda|^2 = 1/30.
  EXPECT_EQ(VerdictText(point, '.'), "Численная неустойчивость: уменьшите шаг до h < 0.0333");
}

// 2/3 is nearer 0.667 than 0.666, but a step of 0.667 is unstable: the advice rounds down.
TEST(Stability, LargestStableStepIsNeverAboveTheCrossing) {
  for (const Method method : {Method::Rectangle, Method::Trapezoid}) {
    const Stability stability = AnalyseStability(Equation({-3}, {1}), method, 1);
    ASSERT_TRUE(stability.largestStableStep);
    EXPECT_DOUBLE_EQ(*stability.largestStableStep, 0.666);
    EXPECT_LT(StepSpectralRadius(Equation({-3}, {1}), method, *stability.largestStableStep), 1);
    EXPECT_EQ(VerdictText(stability, ','), "Численная неустойчивость: уменьшите шаг до h < 0,666");
  }
}

struct GrowthCase {
  double trueGrowth;
  double spectralRadius;
  Verdict verdict;
};

TEST(Stability, ClassifyStepAgainstTheTrueGrowth) {
  for (const auto& [g, rho, verdict] : {
           GrowthCase{1, 1 + 2e-9, Verdict::Grows},     // grows on the axis
           GrowthCase{1, 1 + 0.5e-9, Verdict::Stable},  // within the tolerance
           GrowthCase{0.99, 1.5, Verdict::Grows},       // grows where y decays
           GrowthCase{1.01, 1.02, Verdict::Grows},      // grows faster than y
           GrowthCase{1.01, 1.005, Verdict::Stable},    // grows slower, but grows
           GrowthCase{0.99, 0.98, Verdict::Stable},     // decays faster than y decays
           GrowthCase{0.99, 0.995, Verdict::Stable},    // decays slower, within 1
           GrowthCase{1, 1 - 2e-9, Verdict::Damps},     // decays where y does not
           GrowthCase{1.01, 0.9, Verdict::Damps},       // decays where y grows
           GrowthCase{1.01, 1.01 * (1 + 0.5e-9), Verdict::Stable},
       }) {
    EXPECT_EQ(ClassifyStep(g, rho), verdict) << "g " << g << ", rho " << rho;
  }
}

struct VerdictCase {
  const char* name;
  LoadedEquation equation;
  Method method;
  double period;
  Verdict verdict;
  const char* text;
};

class StabilityVerdict : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(StabilityVerdict, Text) {
  const VerdictCase& c = GetParam();
  const Stability stability = AnalyseStability(c.equation, c.method, c.period);
  EXPECT_EQ(stability.verdict, c.verdict);
  EXPECT_EQ(VerdictText(stability, ','), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Analysis, StabilityVerdict,
    ::testing::Values(
        VerdictCase{"DecayFollowed", Equation({-1}, {1}), Method::Rectangle, 1e-4, Verdict::Stable,
                    "Шаг устойчив"},
        VerdictCase{"RightSideOnly", Equation({0}, {0}, 5), Method::Rectangle, 1e-4,
                    Verdict::Stable, "Шаг устойчив"},
        VerdictCase{"GrowthFollowed", Equation({1}, {1}), Method::Trapezoid, 1e-3, Verdict::Stable,
                    "Шаг устойчив"},
        VerdictCase{"NotLoaded", LoadedEquation{.MaxLvl = -1}, Method::Rectangle, 1e-4,
                    Verdict::Undecided, "Устойчивость не определена: уравнение не загружено"},
        VerdictCase{"InfiniteStep", Equation({-1}, {1}), Method::Rectangle, HUGE_VAL,
                    Verdict::Undecided,
                    "Устойчивость не определена: значения вне диапазона чисел double"}),
    torvik::test::CaseName());

}  // namespace
}  // namespace torvik::analysis
