// The step's stability where the eigenvalues are hard: repeated roots that rounding spreads
// into rings, badly scaled equations, and the growth of the step map before it decays.
// Each case against its true value.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "analysis_fixtures.h"
#include "analysis_texts/analysis_texts.h"
#include "case_name.h"

namespace torvik::analysis {
namespace {

// The loaded equation whose characteristic roots are `roots`, y(0) = 1.
LoadedEquation WithRoots(const std::vector<double>& roots) {
  std::vector<double> initial(roots.size());
  initial[0] = 1;
  return testing::FromRoots({roots.begin(), roots.end()}, initial);
}

std::vector<double> Repeated(double root, int times) {
  return std::vector<double>(static_cast<std::size_t>(times), root);
}

struct RootCase {
  const char* name;
  std::vector<double> roots;
  std::vector<Root> expected;  // in the order the analysis gives them
};

class ClusteredRoots : public ::testing::TestWithParam<RootCase> {};

TEST_P(ClusteredRoots, RepeatedRootIsOneRootWithItsMultiplicity) {
  const RootCase& c = GetParam();
  const Stability stability = AnalyseStability(WithRoots(c.roots), Method::Rectangle, 1e-3);
  ASSERT_EQ(stability.roots.size(), c.expected.size());
  for (std::size_t i = 0; i < c.expected.size(); ++i) {
    EXPECT_NEAR(std::abs(stability.roots[i].value - c.expected[i].value), 0, 1e-6) << i;
    EXPECT_EQ(stability.roots[i].multiplicity, c.expected[i].multiplicity) << i;
  }
}

std::vector<double> Concatenated(std::vector<double> a, const std::vector<double>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

INSTANTIATE_TEST_SUITE_P(
    Analysis, ClusteredRoots,
    ::testing::Values(RootCase{"Double", Repeated(-1, 2), {{-1.0, 2}}},
                      RootCase{"Fivefold", Repeated(-1, 5), {{-1.0, 5}}},
                      RootCase{"Tenfold", Repeated(-1, 10), {{-1.0, 10}}},
                      RootCase{"TwoFivefold",
                               Concatenated(Repeated(-1, 5), Repeated(-2, 5)),
                               {{-1.0, 5}, {-2.0, 5}}},
                      // Close but simple, and well conditioned: two roots, not one.
                      RootCase{"CloseSimple", {-1, -1.001}, {{-1.0, 1}, {-1.001, 1}}}),
    torvik::test::CaseName());

struct RadiusCase {
  const char* name;
  LoadedEquation equation;
  Method method;
  double period;
  double spectralRadius;  // the truth
  double tolerance;       // relative
  // Of the powers' estimate: rounding spreads a k-fold eigenvalue by about eps^(1/k), and
  // the powers of a perturbed map grow by about as much more.
  double powerTolerance;
  Verdict verdict;
};

class TrueSpectralRadius : public ::testing::TestWithParam<RadiusCase> {};

TEST_P(TrueSpectralRadius, BothEstimatesFindItAndTheVerdictFollows) {
  const RadiusCase& c = GetParam();
  const Stability stability = AnalyseStability(c.equation, c.method, c.period, 1000);
  EXPECT_NEAR(stability.spectralRadius / c.spectralRadius, 1, c.tolerance);
  EXPECT_NEAR(stability.powerSpectralRadius / c.spectralRadius, 1, c.powerTolerance);
  EXPECT_EQ(stability.verdict, c.verdict) << analysis_texts::VerdictText(stability, ',');
}

LoadedEquation Stiff(double c) {
  LoadedEquation equation;
  equation.Coef[0] = c;
  equation.Initial[0] = 1;
  return equation;
}

LoadedEquation Oscillator(double stiffness, double damping) {
  LoadedEquation equation;
  equation.MaxLvl = 1;
  equation.Coef[0] = stiffness;
  equation.Coef[1] = damping;
  equation.Initial[0] = 1;
  return equation;
}

std::vector<double> EvenlySpaced(double from, double to, int count) {
  std::vector<double> values;
  for (int i = 0; i < count; ++i) values.push_back(from + (to - from) * i / (count - 1));
  return values;
}

INSTANTIATE_TEST_SUITE_P(
    Analysis, TrueSpectralRadius,
    ::testing::Values(
        // The trapezoid's memory root (1 - sqrt(1 - 2z)) / 2 ... crosses the unit circle
        // at h = 2 / |c| = 1.19209E-7: just above it the step is unstable.
        RadiusCase{"StiffTrapezoid", Stiff(-16777216), Method::Trapezoid, 1.2e-7, 1.00331, 1e-5,
                   1e-4, Verdict::ReduceStep},
        // |1 - h| for the eightfold root -1, just past h = 2.
        RadiusCase{"EightfoldRectangle", WithRoots(Repeated(-1, 8)), Method::Rectangle, 2.0051,
                   1.0051, 1e-6, 0.05, Verdict::ReduceStep},
        RadiusCase{"EightfoldScaledRectangle", WithRoots(Repeated(-100, 8)), Method::Rectangle,
                   0.020099, 1.0099, 1e-6, 0.05, Verdict::ReduceStep},
        // Roots +-1E150 i: 1 + h lambda has modulus sqrt(1 + 1E-20).
        RadiusCase{"BadlyScaledOscillator", Oscillator(-1e300, -1e-300), Method::Rectangle, 1e-160,
                   1, 1e-12, 1e-6, Verdict::Stable},
        // The tenfold root -1 at h = 1.92: |1 - h| = 0.92, stable up to h = 2.
        RadiusCase{"TenfoldRectangle", WithRoots(Repeated(-1, 10)), Method::Rectangle, 1.92, 0.92,
                   1e-6, 0.15, Verdict::Stable},
        // Real roots -0.06 ... -0.19: max |1 + 3 lambda| = 0.82, below the solution's 0.835.
        RadiusCase{"OrderFourteenSmallRoots", WithRoots(EvenlySpaced(-0.06, -0.19, 14)),
                   Method::Rectangle, 3, 0.82, 1e-6, 1e-3, Verdict::Stable},
        // The trapezoid on (D + 1)^20 at h = 3: sqrt(1.5) against a growth of exp(-3).
        RadiusCase{"TwentyfoldTrapezoid", WithRoots(Repeated(-1, 20)), Method::Trapezoid, 3,
                   std::sqrt(1.5), 1e-6, 0.3, Verdict::ReduceStep}),
    torvik::test::CaseName());

TEST(Stability, OrderFourteenSmallRootsAreOffTheAxis) {
  const Stability stability =
      AnalyseStability(WithRoots(EvenlySpaced(-0.06, -0.19, 14)), Method::Rectangle, 3);
  ASSERT_EQ(stability.roots.size(), 14u);
  EXPECT_NEAR(stability.roots.front().value.real(), -0.06, 1e-6);
  EXPECT_NEAR(stability.trueGrowth, std::exp(-0.18), 1e-6);
}

// The rectangle rule's largest stable step on (D + 1)^10 is where |1 - h| = 1.
TEST(Stability, TenfoldRootLargestStableStep) {
  const Stability stability = AnalyseStability(WithRoots(Repeated(-1, 10)), Method::Rectangle, 2.5);
  EXPECT_EQ(stability.verdict, Verdict::ReduceStep);
  ASSERT_TRUE(stability.largestStableStep);
  EXPECT_EQ(*stability.largestStableStep, 2);
  EXPECT_EQ(analysis_texts::VerdictText(stability, ','),
            "Численная неустойчивость: уменьшите шаг до h < 2");
}

// (D + 1)^10 by the rectangle rule at h = 1.9 from y(0) = 1: y grows like
// binom(k, 9) 1.9^9 0.9^(k-9) before it decays, 4.25E10 times at k near 85, which is the
// run's own error there. The higher levels of the chain grow more, but the run does not
// show them.
TEST(Stability, TransientGrowthBesideAStableStep) {
  const LoadedEquation equation = WithRoots(Repeated(-1, 10));
  const Stability stability = AnalyseStability(equation, Method::Rectangle, 1.9, 100000);
  EXPECT_EQ(stability.verdict, Verdict::Stable);
  EXPECT_GT(stability.transientGrowth, 4.3e10 / 2);
  EXPECT_LT(stability.transientGrowth, 4.3e10 * 2);
  EXPECT_EQ(analysis_texts::VerdictText(stability, ','),
            "Шаг устойчив; переходный рост до 4,3E10 раз");
  // Over ten steps the map has not grown that far yet.
  const Stability early = AnalyseStability(equation, Method::Rectangle, 1.9, 10);
  EXPECT_LT(early.transientGrowth, stability.transientGrowth / 100);
}

struct SteadyCase {
  const char* name;
  LoadedEquation equation;
  Method method;
  double period;
};

class NoTransientGrowth : public ::testing::TestWithParam<SteadyCase> {};

// y'' = -1E6 y from y(0) = 1 has y' up to 1000 times y: a state whose levels differ in size
// is no growth of y, and a stable step shows none.
TEST_P(NoTransientGrowth, StableStepOnABadlyScaledState) {
  const SteadyCase& c = GetParam();
  const Stability stability = AnalyseStability(c.equation, c.method, c.period, 100000);
  EXPECT_NE(stability.verdict, Verdict::ReduceStep);
  EXPECT_NE(stability.verdict, Verdict::Grows);
  EXPECT_LE(stability.transientGrowth, kTransientGrowthNotice);
  EXPECT_EQ(analysis_texts::VerdictText(stability, ',').find("переходный"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Stability, NoTransientGrowth,
    ::testing::Values(SteadyCase{"ImplicitTrapezoid", Oscillator(-1e6, 0),
                                 Method::ImplicitTrapezoid, 1e-4},
                      SteadyCase{"RungeKutta4", Oscillator(-1e6, 0), Method::RungeKutta4, 1e-4},
                      // y' = 1000 y at the start, then the state's scale swaps as the phase turns.
                      SteadyCase{"RungeKutta4FromVelocity", testing::Equation({-1e6, 0}, {0, 1000}),
                                 Method::RungeKutta4, 1e-5}),
    torvik::test::CaseName());

TEST(Stability, NoTransientGrowthNoticeOnSimpleDecay) {
  const Stability stability = AnalyseStability(Stiff(-1), Method::Rectangle, 0.1, 100000);
  EXPECT_LT(stability.transientGrowth, kTransientGrowthNotice);
  EXPECT_EQ(analysis_texts::VerdictText(stability, ','), "Шаг устойчив");
}

}  // namespace
}  // namespace torvik::analysis
