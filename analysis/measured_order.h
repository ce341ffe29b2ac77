#pragma once
// The run's error: its replay against the exact solution step by step, and the envelopes'
// difference; and its order, measured by a replay at h/2.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/analysis.h"
#include "engine/chain_step.h"

namespace torvik::analysis {

// The run's chain as the load left it, advanced by AdvanceChain as the run advanced it: the
// run's method and first summator, any step.
class RunReplay {
 public:
  explicit RunReplay(const RunResult& run);
  RunReplay(const RunReplay&) = delete;  // the state points into its own vectors
  RunReplay& operator=(const RunReplay&) = delete;
  // False once a value has left the double range.
  bool Step(double period);
  double Y() const { return value_[0]; }
  // `count` steps; ys[k] is y after the (k + 1)-th of them. Returns the steps done before a
  // value left the double range. The old rules advance as the run does, several steps
  // under way at once with the same bits, the others step by step.
  std::int32_t Advance(double period, std::int32_t count, double* ys);

 private:
  const RunResult& run_;
  std::size_t levels_;
  std::vector<double> value_;
  std::vector<double> prev_;
  ChainState state_;
};

// The run replayed at `period` beside the exact solution's evaluated steps, as SolveExactly
// visits them: the largest |y_run - y_exact| at those steps.
class ReplayComparison {
 public:
  ReplayComparison(const RunResult& run, double period, std::int64_t steps)
      : replay_(run), period_(period), steps_(steps) {}
  static void Visit(void* self, std::int64_t first, std::int64_t stride, const double* exact,
                    std::size_t count);
  // Nothing once the replay has left the double range.
  std::optional<double> LargestError() const;

 private:
  static constexpr std::int32_t kBatch = 4096;
  RunReplay replay_;
  double period_;
  std::int64_t steps_;
  std::int64_t done_ = 0;  // steps replayed; ys_ holds those after done_ - count_
  std::int32_t count_ = 0;
  bool finite_ = true;
  double worst_ = 0;
  std::array<double, kBatch> ys_{};
};

// Columns 1..width, relative to the exact envelope's largest magnitude.
RunError EnvelopeError(const std::array<double, kLevelCount>& run,
                       const std::array<double, kLevelCount>& exact, int width);

// The measured order from the run's error at h (in `analysis`, with its exact solution and
// verdict) and the run replayed at h/2 over 2N steps against the exact solution there.
MeasuredOrder MeasureOrder(const RunResult& run, const RunAnalysis& analysis,
                           const AnalysisOptions& options);

}  // namespace torvik::analysis
