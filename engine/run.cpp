#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/errors.h"
#include "engine/integrator.h"
#include "engine/kernels.h"
#include "engine/numbers.h"

namespace torvik {

using kernels::AdvanceSegment;
using kernels::Chain;
using kernels::Step;

namespace {

// Marks the integrator busy for the lifetime of a run, on every way out of it.
class RunningFlag {
 public:
  explicit RunningFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~RunningFlag() { flag_ = false; }
  RunningFlag(const RunningFlag&) = delete;
  RunningFlag& operator=(const RunningFlag&) = delete;

 private:
  bool& flag_;
};

}  // namespace

std::int32_t ColumnIndex(std::int32_t step, std::int32_t stepCount, int width) {
  const long double q = static_cast<long double>(step) / stepCount * width;
  return static_cast<std::int32_t>(std::nearbyintl(q));
}

void FillColumnStarts(std::int32_t stepCount, int width, std::span<std::int64_t> starts) {
  assert(width >= 0 && starts.size() == static_cast<std::size_t>(width) + 2);
  // The boundary of column c lies where step / stepCount * width reaches c - 1/2; the
  // estimate from exact integer arithmetic is off by at most a step or so, and the rounded
  // formula decides.
  const std::int64_t n = std::max(stepCount, 0);
  starts[0] = 1;
  for (int c = 1; c <= width; ++c) {
    std::int64_t i = ((2 * std::int64_t{c} - 1) * n + 2 * width - 1) / (2 * width);
    i = std::clamp<std::int64_t>(i, 1, n + 1);
    while (i > 1 && ColumnIndex(static_cast<std::int32_t>(i - 1), stepCount, width) >= c) --i;
    while (i <= n && ColumnIndex(static_cast<std::int32_t>(i), stepCount, width) < c) ++i;
    starts[static_cast<std::size_t>(c)] = i;
  }
  starts[static_cast<std::size_t>(width) + 1] = n + 1;
}

RunOutcome Integrator::Calculate() {
  if (running_) return RunOutcome::Refused;
  if (!LoadEquation()) return RunOutcome::Refused;
  IntegrationState& s = state_;
  const char sep = host_.DecimalSeparator();
  s.Period = StrToFloat(host_.StepText(), sep);
  s.HalfPeriod = s.Period / 2;
  if (host_.AutoReset()) s.Summator = 0;
  s.StepCount = StrToInt(host_.StepCountText());
  return host_.MethodIndex() == 0 ? RunRectangle() : RunTrapezoid();
}

// A right side of +0 or -0 (no order -1 row) lets the kernels shorten the summator.
RunOutcome Integrator::RunRectangle() {
  return state_.RightSide == 0 ? Run<false, true>() : Run<false, false>();
}
RunOutcome Integrator::RunTrapezoid() {
  return state_.RightSide == 0 ? Run<true, true>() : Run<true, false>();
}

void Integrator::BeginResult(RunResult& result, bool trapezoid) const {
  const IntegrationState& s = state_;
  LoadedEquation& eq = result.equation;
  const std::int32_t m = s.MaxLvl;
  eq.MaxLvl = m;
  std::fill(std::copy_n(s.LvlCoef.begin(), m + 1, eq.Coef.begin()), eq.Coef.end(), 0.0);
  std::fill(std::copy_n(s.LvlValue.begin(), m + 1, eq.Initial.begin()), eq.Initial.end(), 0.0);
  eq.RightSide = s.RightSide;
  result.StartSummator = s.Summator;
  result.Period = s.Period;
  result.StepCount = s.StepCount;
  result.method = trapezoid ? Method::Trapezoid : Method::Rectangle;
  result.phase.clear();
}

// From this highest order on the run advances many steps together; below it there is too
// little work per step to overlap.
constexpr std::int32_t kWavefrontOrder = 2;

template <bool kTrapezoid, bool kZeroRightSide>
RunOutcome Integrator::Run() {
  RunningFlag busy(running_);
  IntegrationState& s = state_;
  std::fill(s.ColumnPeak.begin() + 1, s.ColumnPeak.begin() + 1 + kClearedColumns, 0.0);
  bool redraw = host_.DisplayModeIndex() == 0;
  if (redraw) {
    s.YRange = 0;
    s.HasPlot = false;
  }
  if (kTrapezoid) s.Summator = 0;
  RunResult& result = pending_;
  BeginResult(result, kTrapezoid);

  const std::int32_t n = s.StepCount;
  const int width = host_.PictureWidth();
  assert(width >= 0 && width <= kClearedColumns);  // the envelope holds columns up to 600
  const Chain chain{s.LvlValue.data(), s.LvlPrev.data(), s.LvlCoef.data(), s.MaxLvl,
                    s.Period,          s.HalfPeriod,     s.RightSide};
  const std::int32_t m = chain.m;
  // The phase trajectory needs y' of each sampled step, which the wavefront has already
  // advanced past; a run that records it goes step by step.
  const bool recordPhase = host_.RecordPhase();
  const std::int64_t phaseStride = PhaseStride(n);
  if (recordPhase) {
    result.phase.reserve(static_cast<std::size_t>(std::max<std::int64_t>(n, 0) / phaseStride + 1));
    result.phase.push_back({0, chain.value[0], m > 0 ? chain.value[1] : s.Summator});
  }

  if (n > 0) {
    FillColumnStarts(n, width, std::span(columnStart_).first(static_cast<std::size_t>(width) + 2));
    int column = 0;
    while (columnStart_[column + 1] <= 1) ++column;
    std::int64_t nextColumnStart = columnStart_[column + 1];
    double summator = s.Summator;
    double range = s.YRange;

    // Envelope and scale of step i, whose y is `y`.
    const auto record = [&](std::int64_t i, double y) {
      if (i == nextColumnStart) {
        while (columnStart_[column + 1] <= i) ++column;
        nextColumnStart = columnStart_[column + 1];
      }
      double& peak = s.ColumnPeak[column];
      if (std::fabs(peak) < std::fabs(y)) peak = y;
      // A zero range sets no scale yet, so the next curve establishes it.
      if ((redraw || !s.HasPlot || range == 0) && std::fabs(y) > std::fabs(range)) range = y;
    };
    // One step by the plain order; a value that left the double range makes the
    // summator infinite or NaN, and the run stops at that step.
    const auto plainStep = [&](std::int64_t i) {
      const double before = summator;
      Step<kTrapezoid, kZeroRightSide>(chain, summator);
      if (!std::isfinite(summator)) {
        s.Summator = before;
        s.YRange = range;
        throw FloatError::Overflow();
      }
      record(i, chain.value[0]);
      if (recordPhase && i % phaseStride == 0)
        result.phase.push_back({i, chain.value[0], m > 0 ? chain.value[1] : summator});
    };

    // 64 bits, so that counting past a StepCount of 2^31 - 1 cannot overflow.
    std::int64_t i = 1;
    while (i <= n) {
      const std::int64_t segmentEnd =
          std::min<std::int64_t>(n, (i - 1) / kYieldInterval * kYieldInterval + kYieldInterval);
      if (m >= kWavefrontOrder && !recordPhase) {
        const std::int64_t first = i;
        const auto count = static_cast<std::int32_t>(segmentEnd - first + 1);
        std::copy_n(chain.value, m + 1, savedValue_.begin());
        if (kTrapezoid) std::copy_n(chain.prev, m + 1, savedPrev_.begin());
        const double savedSummator = summator;
        const int savedColumn = column;
        const std::int64_t savedNextColumnStart = nextColumnStart;
        const std::int32_t failed = AdvanceSegment<kTrapezoid, kZeroRightSide>(
            chain, summator, count, [&](std::int32_t k, double y) { record(first + k, y); });
        if (failed < count) {
          // Replay the segment step by step so that it stops exactly where it overflows.
          // Recording the steps before it again changes no peak and no range.
          std::copy_n(savedValue_.begin(), m + 1, chain.value);
          if (kTrapezoid) std::copy_n(savedPrev_.begin(), m + 1, chain.prev);
          summator = savedSummator;
          column = savedColumn;
          nextColumnStart = savedNextColumnStart;
          for (std::int32_t k = 0; k <= failed; ++k) plainStep(first + k);
        }
        i = segmentEnd + 1;
      }
      for (; i <= segmentEnd; ++i) plainStep(i);

      if (segmentEnd % kYieldInterval == 0) {
        s.Summator = summator;
        s.YRange = range;
        host_.ReportProgress(segmentEnd, n);
        host_.ProcessEvents();
        if (host_.StopRequested()) return RunOutcome::Stopped;
        // What the window may have changed meanwhile: the manual reset, the display mode.
        summator = s.Summator;
        redraw = host_.DisplayModeIndex() == 0;
      }
    }
    s.Summator = summator;
    s.YRange = range;
  }

  s.HasPlot = true;
  result.mode = host_.DisplayModeIndex() == 0 ? DisplayMode::Redraw : DisplayMode::Overlay;
  result.Width = width;
  result.ColumnPeak = s.ColumnPeak;
  result.YRange = s.YRange;
  result.HasPlot = s.HasPlot;
  std::swap(result_, pending_);
  hasResult_ = true;
  host_.HandOver(result_);
  return RunOutcome::Finished;
}

}  // namespace torvik
