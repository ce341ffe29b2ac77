// The run's error and its measured order of accuracy: the run replayed by the engine's own
// step at h and at h/2 over 2N steps, each beside the exact solution at the same steps. The
// order comes from the largest error over the steps, not from the envelopes: where y
// changes sign inside a column, the signed peak may come from either end, and that choice
// does not shrink with the step.

#include "analysis/measured_order.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "engine/kernels.h"

namespace torvik::analysis {

RunReplay::RunReplay(const RunResult& run)
    : run_(run),
      levels_(static_cast<std::size_t>(run.equation.MaxLvl) + 1),
      value_(run.equation.Initial.begin(), run.equation.Initial.begin() + levels_),
      prev_(levels_),
      state_{value_, prev_, run.StartSummator} {
  // Each memory holds what its integrator is fed at the first step.
  for (std::size_t i = 0; i + 1 < levels_; ++i) prev_[i] = value_[i + 1];
}

bool RunReplay::Step(double period) {
  const LoadedEquation& equation = run_.equation;
  AdvanceChain(run_.method, std::span<const double>(equation.Coef.data(), levels_), equation.MaxLvl,
               period, equation.RightSide, state_);
  return std::isfinite(state_.summator);
}

namespace {

// The old rules' steps as the run takes them: several under way at once from order 3 on
// (the run's own threshold), one by one below, each with the run's kernel and bits.
template <bool kTrapezoid, bool kZeroRightSide>
std::int32_t AdvanceRule(const kernels::Chain& chain, double& summator, std::int32_t count,
                         double* ys) {
  if (chain.m >= 2) {
    return kernels::AdvanceSegment<kTrapezoid, kZeroRightSide>(
        chain, summator, count, [ys](std::int32_t k, double y) { ys[k] = y; });
  }
  for (std::int32_t k = 0; k < count; ++k) {
    kernels::Step<kTrapezoid, kZeroRightSide>(chain, summator);
    if (!std::isfinite(summator)) return k;
    ys[k] = chain.value[0];
  }
  return count;
}

}  // namespace

std::int32_t RunReplay::Advance(double period, std::int32_t count, double* ys) {
  const LoadedEquation& equation = run_.equation;
  const kernels::Chain chain{value_.data(), prev_.data(), equation.Coef.data(), equation.MaxLvl,
                             period,        period / 2,   equation.RightSide};
  const bool zero = equation.RightSide == 0;
  switch (run_.method) {
    case Method::Rectangle:
      return zero ? AdvanceRule<false, true>(chain, state_.summator, count, ys)
                  : AdvanceRule<false, false>(chain, state_.summator, count, ys);
    case Method::Trapezoid:
      return zero ? AdvanceRule<true, true>(chain, state_.summator, count, ys)
                  : AdvanceRule<true, false>(chain, state_.summator, count, ys);
    default:
      for (std::int32_t k = 0; k < count; ++k) {
        if (!Step(period)) return k;
        ys[k] = Y();
      }
      return count;
  }
}

void ReplayComparison::Visit(void* self, std::int64_t first, std::int64_t stride,
                             const double* exact, std::size_t count) {
  auto& c = *static_cast<ReplayComparison*>(self);
  for (std::size_t j = 0; j < count && c.finite_; ++j) {
    const std::int64_t step = first + static_cast<std::int64_t>(j) * stride;
    while (c.finite_ && c.done_ < step) {
      c.count_ = static_cast<std::int32_t>(std::min<std::int64_t>(kBatch, c.steps_ - c.done_));
      if (c.count_ <= 0) return;
      c.finite_ = c.replay_.Advance(c.period_, c.count_, c.ys_.data()) == c.count_;
      c.done_ += c.count_;
    }
    if (!c.finite_) return;
    const double y = c.ys_[static_cast<std::size_t>(step - (c.done_ - c.count_) - 1)];
    c.worst_ = std::max(c.worst_, std::fabs(y - exact[j]));
  }
}

std::optional<double> ReplayComparison::LargestError() const {
  if (!finite_) return std::nullopt;
  return worst_;
}

RunError EnvelopeError(const std::array<double, kLevelCount>& run,
                       const std::array<double, kLevelCount>& exact, int width) {
  RunError error;
  double largest = 0;
  width = std::clamp(width, 0, kClearedColumns);
  for (int c = 1; c <= width; ++c) {
    const auto k = static_cast<std::size_t>(c);
    error.absolute = std::max(error.absolute, std::fabs(run[k] - exact[k]));
    largest = std::max(largest, std::fabs(exact[k]));
  }
  if (largest > 0) error.relative = error.absolute / largest;
  return error;
}

MeasuredOrder MeasureOrder(const RunResult& run, const RunAnalysis& analysis,
                           const AnalysisOptions& options) {
  MeasuredOrder result;
  const auto fail = [&result](OrderStatus status) {
    result.status = status;
    return result;
  };
  if (analysis.exact.status == ExactStatus::NoSteps) return fail(OrderStatus::NoSteps);
  if (!analysis.exact.Trusted()) return fail(OrderStatus::ExactUnavailable);
  if (analysis.errorStatus != ErrorStatus::Measured) {
    return fail(OrderStatus::ReplayOutOfDoubleRange);
  }
  result.errorStep = analysis.error->absolute;
  // An unstable step measures how fast the method grows, not how accurate it is.
  if (analysis.stability.verdict == Verdict::ReduceStep ||
      analysis.stability.verdict == Verdict::Grows) {
    return fail(OrderStatus::UnstableStep);
  }
  const std::int64_t doubled = 2 * std::int64_t{run.StepCount};
  if (doubled > std::numeric_limits<std::int32_t>::max()) {
    return fail(OrderStatus::StepCountOutOfRange);
  }
  const double half = run.Period / 2;
  ReplayComparison replay(run, half, doubled);
  const ExactSolution exact =
      SolveExactly(run.equation, half, static_cast<std::int32_t>(doubled), run.Width, options,
                   &ReplayComparison::Visit, &replay, false);
  if (!exact.Trusted()) {
    result.halfStepExact = exact.status;
    result.halfStepDiscrepancy = exact.discrepancy;
    return fail(OrderStatus::ExactUnavailable);
  }
  result.errorHalfStep = replay.LargestError();
  if (!result.errorHalfStep) return fail(OrderStatus::ReplayOutOfDoubleRange);
  const double error = *result.errorStep;
  const double errorHalf = *result.errorHalfStep;
  if (error == 0 || errorHalf == 0) return fail(OrderStatus::ZeroError);
  const double largest = analysis.exact.largest;
  const double ulp = std::nextafter(largest, HUGE_VAL) - largest;
  // The replay at h/2 takes the most steps, so its rounding bounds both; and an error no
  // larger than the reference's own measured uncertainty is not an error measured.
  const double rounding =
      std::max({kRoundingUlps * ulp, kRoundingUlpsPerStep * static_cast<double>(doubled) * ulp,
                std::max(analysis.exact.discrepancy, exact.discrepancy) * largest});
  if (std::max(error, errorHalf) < rounding) return fail(OrderStatus::RoundingLevel);
  // A smaller step that does not shrink the error shows no order, whatever the log says.
  if (errorHalf >= error) return fail(OrderStatus::ErrorNotFalling);
  result.order = std::log2(error / errorHalf);
  result.status = OrderStatus::Measured;
  return result;
}

}  // namespace torvik::analysis
