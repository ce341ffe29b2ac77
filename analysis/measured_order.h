#pragma once
// The run's error against the exact envelope, and its order measured by a rerun.

#include <array>
#include <cstdint>
#include <optional>

#include "analysis/analysis.h"

namespace torvik::analysis {

// The envelope of the run replayed from its start with `period` over `stepCount` steps, by
// AdvanceChain, with the run's method, first summator and picture width. Nothing when a
// value leaves the double range.
std::optional<std::array<double, kLevelCount>> ReplayEnvelope(const RunResult& run, double period,
                                                              std::int32_t stepCount);

// Columns 1..width.
RunError EnvelopeError(const std::array<double, kLevelCount>& run,
                       const std::array<double, kLevelCount>& exact, int width);

// The run and its rerun at h/2 and 2N steps, replayed from the run's start.
MeasuredOrder MeasureOrder(const RunResult& run, const AnalysisOptions& options);

}  // namespace torvik::analysis
