// The trust check against a quadruple-precision reference: random stable equations are
// trusted and right up to the trusted order, and where double precision is not enough the
// solution is refused, never handed on wrong.

#include <gtest/gtest.h>

#include <complex>
#include <random>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "analysis_fixtures.h"
#include "analysis_texts/analysis_texts.h"
#include "quad_reference.h"

namespace torvik::analysis {
namespace {

using testing::FromRoots;
using testing::QuadEnvelope;
using testing::RelativeDifference;
using Root = std::complex<long double>;

constexpr int kWidth = 494;
constexpr double kPeriod = 0.01;
constexpr std::int32_t kSteps = 1000;

// Conjugate pairs with Re in [-3, -0.05] and Im in [0.2, 6], a real root for odd orders,
// initial values in [-1, 1].
LoadedEquation RandomStable(int order, std::mt19937_64& random) {
  std::uniform_real_distribution<double> re(-3, -0.05), im(0.2, 6), value(-1, 1);
  std::vector<Root> roots;
  while (static_cast<int>(roots.size()) + 1 < order) {
    const Root root(re(random), im(random));
    roots.push_back(root);
    roots.push_back(std::conj(root));
  }
  if (static_cast<int>(roots.size()) < order) roots.push_back(re(random));
  std::vector<double> initial;
  for (int i = 0; i < order; ++i) initial.push_back(value(random));
  return FromRoots(roots, initial);
}

TEST(ExactTrust, RandomStableEquationsAreTrustedUpToTheTrustedOrder) {
  std::mt19937_64 random(20261231);
  for (int order = 1; order <= kTrustedOrder; order += order < 10 ? 1 : 5) {
    for (int sample = 0; sample < 2; ++sample) {
      SCOPED_TRACE(::testing::Message() << "order " << order << ", sample " << sample);
      const LoadedEquation equation = RandomStable(order, random);
      const ExactSolution exact = SolveExactly(equation, kPeriod, kSteps, kWidth);
      ASSERT_TRUE(exact.Trusted()) << analysis_texts::ExactText(exact, ',');
      const auto reference = QuadEnvelope(equation, kPeriod, kSteps, kWidth);
      EXPECT_LE(RelativeDifference(exact.envelope, reference, kWidth), kTrustTolerance);
    }
  }
}

// Roots -2^k / 8, k = 0..n-1: the coefficients span so many magnitudes that no one scale
// balances the companion matrix, and the error grows with the order.
TEST(ExactTrust, IllConditionedHighOrderIsRefusedNeverWrong) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> value(-1, 1);
  bool refused = false;
  for (const int order : {16, 20, 24, 30}) {
    SCOPED_TRACE(::testing::Message() << "order " << order);
    std::vector<Root> roots;
    std::vector<double> initial;
    for (int k = 0; k < order; ++k) {
      roots.push_back(-std::ldexp(1.0L, k) / 8);
      initial.push_back(value(random));
    }
    const LoadedEquation equation = FromRoots(roots, initial);
    const ExactSolution exact = SolveExactly(equation, 0.001, 10000, kWidth);
    if (exact.Trusted()) {
      const auto reference = QuadEnvelope(equation, 0.001, 10000, kWidth);
      EXPECT_LE(RelativeDifference(exact.envelope, reference, kWidth), kTrustTolerance);
      continue;
    }
    refused = true;
    EXPECT_GT(exact.discrepancy, kTrustTolerance);
    EXPECT_EQ(
        analysis_texts::ExactText(exact, ',')
            .rfind("Точное решение недоступно: расхождение двойной и расширенной точности ", 0),
        0u)
        << analysis_texts::ExactText(exact, ',');
    EXPECT_TRUE(exact.phase.empty());
    EXPECT_EQ(exact.envelope, (std::array<double, kLevelCount>{}));
  }
  EXPECT_TRUE(refused);
}

}  // namespace
}  // namespace torvik::analysis
