#pragma once
// What a finished run hands over, once, as a value: everything the renderer, the export,
// the batch tool, the analysis and the view window need, and enough to replay the run
// bit for bit (unless "Ручной сброс" zeroed the summator at a yield of that run). Nothing
// downstream reads the integration state back.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/method.h"

namespace torvik {

inline constexpr int kLevelCount = 700;  // orders 0..699
inline constexpr int kMaxOrder = kLevelCount - 1;
inline constexpr int kClearedColumns = 600;  // a run clears ColumnPeak[1..600]

enum class DisplayMode { Redraw, Overlay };  // ComboBox1: index 0, else

// The equation as LoadEquation put it into the chain: y^(MaxLvl+1) =
// sum of Coef[i] * y^(i) for i in 0..MaxLvl, plus RightSide.
struct LoadedEquation {
  std::int32_t MaxLvl = 0;
  std::array<double, kLevelCount> Coef{};     // LvlCoef[0..MaxLvl], zeros above
  std::array<double, kLevelCount> Initial{};  // LvlValue[0..MaxLvl] at the start of the run
  double RightSide = 0;
};

// (y, y') after step `step` of a run (step 0: the initial values).
struct PhasePoint {
  std::int64_t step = 0;
  double y = 0;
  double dy = 0;
};

// Up to this many evenly spaced points are kept of a run's phase trajectory: step 0 and
// every PhaseStride-th step after it.
inline constexpr std::int64_t kPhasePointLimit = 4096;
inline constexpr std::int64_t PhaseStride(std::int64_t stepCount) {
  const std::int64_t intervals = kPhasePointLimit - 1;
  return stepCount <= intervals ? 1 : (stepCount + intervals - 1) / intervals;
}

struct RunResult {
  LoadedEquation equation;
  double StartSummator = 0;  // the summator the first step fed, after any reset
  double Period = 0;         // the step h
  std::int32_t StepCount = 0;
  Method method = Method::Rectangle;
  DisplayMode mode = DisplayMode::Redraw;  // as the hand-over read it
  int Width = 0;                           // ColumnPeak[1..Width] are the drawn columns
  std::array<double, kLevelCount> ColumnPeak{};
  double YRange = 0;
  bool HasPlot = false;
  // Filled only when the host asked for it (RunHost::RecordPhase); a run that does not
  // ask records nothing and keeps its fast path.
  std::vector<PhasePoint> phase;
};

// How a run's steps ended in a floating-point error.
enum class FloatErrorKind {
  Overflow,          // a value left the double range
  InvalidOperation,  // values became NaN without any infinity (0 / 0)
};

// What a run that ended in a floating-point error was: enough to analyse it, though it
// hands nothing over.
struct FailedRun {
  LoadedEquation equation;
  double StartSummator = 0;
  double Period = 0;
  std::int32_t StepCount = 0;
  Method method = Method::Rectangle;
  std::int64_t failedAtStep = 0;  // the step whose values left the range, 1..StepCount
  FloatErrorKind kind = FloatErrorKind::Overflow;
};

}  // namespace torvik
