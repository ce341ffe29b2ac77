#pragma once
// The run's error against the exact envelope, and its order measured by a rerun.

#include <array>
#include <cstddef>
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

 private:
  const RunResult& run_;
  std::size_t levels_;
  std::vector<double> value_;
  std::vector<double> prev_;
  ChainState state_;
};

// Columns 1..width.
RunError EnvelopeError(const std::array<double, kLevelCount>& run,
                       const std::array<double, kLevelCount>& exact, int width);

// The run and its rerun at h/2 and 2N steps, replayed from the run's start.
MeasuredOrder MeasureOrder(const RunResult& run, const AnalysisOptions& options);

}  // namespace torvik::analysis
