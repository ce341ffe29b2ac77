#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/errors.h"
#include "engine/integrator.h"
#include "engine/kernels.h"
#include "engine/numbers.h"
#include "engine/textbook_kernels.h"

namespace torvik {

using kernels::Chain;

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

// The envelope (ColumnPeak) and the Y range of one run, recorded step by step. A mark
// taken before steps advanced together lets them be recorded again one by one: recording a
// step twice changes no peak and no range, so only the column position is put back.
class Envelope {
 public:
  struct Mark {
    int column;
    std::int64_t nextColumnStart;
  };

  // `columnStart` as FillColumnStarts gave it for the run; `hasPlot` is read at every step.
  Envelope(std::span<const std::int64_t> columnStart, double* peak, double range, bool redraw,
           const bool* hasPlot)
      : columnStart_(columnStart.data()),
        peak_(peak),
        range_(range),
        redraw_(redraw),
        hasPlot_(hasPlot) {
    while (columnStart_[column_ + 1] <= 1) ++column_;
    nextColumnStart_ = columnStart_[column_ + 1];
  }

  // Step i, whose y is `y`.
  void Record(std::int64_t i, double y) {
    if (i == nextColumnStart_) {
      while (columnStart_[column_ + 1] <= i) ++column_;
      nextColumnStart_ = columnStart_[column_ + 1];
    }
    double& peak = peak_[column_];
    if (std::fabs(peak) < std::fabs(y)) peak = y;
    // A zero range sets no scale yet, so the next curve establishes it.
    if ((redraw_ || !*hasPlot_ || range_ == 0) && std::fabs(y) > std::fabs(range_)) range_ = y;
  }

  Mark Snapshot() const { return {column_, nextColumnStart_}; }
  void Restore(const Mark& mark) {
    column_ = mark.column;
    nextColumnStart_ = mark.nextColumnStart;
  }
  double Range() const { return range_; }
  void SetRedraw(bool redraw) { redraw_ = redraw; }

 private:
  const std::int64_t* columnStart_;
  double* peak_;
  int column_ = 0;
  std::int64_t nextColumnStart_ = 0;
  double range_;
  bool redraw_;
  const bool* hasPlot_;
};

// How each method advances the chain. A stepper with kWavefront advances a segment of steps
// together (kernels::AdvanceSegment) and returns the first step that failed, or the
// segment's length; the others go step by step.
template <bool kTrapezoid, bool kZeroRightSide>
struct RuleStepper {
  static constexpr bool kWavefront = true;
  Chain chain;
  void Step(double& summator) const { kernels::Step<kTrapezoid, kZeroRightSide>(chain, summator); }
  template <class Record>
  std::int32_t Segment(double& summator, std::int32_t count, Record&& record) const {
    return kernels::AdvanceSegment<kTrapezoid, kZeroRightSide>(chain, summator, count, record);
  }
};

struct SemiImplicitStepper {
  static constexpr bool kWavefront = false;
  Chain chain;
  void Step(double& summator) const { kernels::SemiImplicitStep(chain, summator); }
};

struct ImplicitTrapezoidStepper {
  static constexpr bool kWavefront = false;
  Chain chain;
  kernels::ImplicitTrapezoidWork work;
  void Step(double& summator) const { kernels::ImplicitTrapezoidStep(chain, work, summator); }
};

struct RungeKutta4Stepper {
  static constexpr bool kWavefront = false;
  Chain chain;
  kernels::RungeKutta4Work work;
  void Step(double& summator) const { kernels::RungeKutta4Step(chain, work, summator); }
};

// Steps first..last of a stepper without a wavefront, one by one, each recorded; the step
// that failed (its summator not finite, not recorded), or 0. A function of its own, with
// its own copies of the summator and the envelope: inside the run, whose values live across
// the host's calls, the compiler keeps the summator's sums in memory.
template <class Stepper>
[[gnu::noinline]] std::int64_t RunSteps(const Stepper& stepper, Envelope& envelope,
                                        double& summator, std::int64_t first, std::int64_t last) {
  Envelope local = envelope;
  double next = summator;
  std::int64_t failed = 0;
  for (std::int64_t i = first; i <= last; ++i) {
    stepper.Step(next);
    if (!std::isfinite(next)) {
      failed = i;
      break;
    }
    local.Record(i, stepper.chain.value[0]);
  }
  envelope = local;
  summator = next;
  return failed;
}

Chain StateChain(IntegrationState& s) {
  return {s.LvlValue.data(), s.LvlPrev.data(), s.LvlCoef.data(), s.MaxLvl,
          s.Period,          s.HalfPeriod,     s.RightSide};
}

// What a failed step left: an infinity anywhere is a value out of the double range; NaNs
// alone come from an invalid operation (0 / 0).
FloatErrorKind KindOfFailure(const Chain& chain, double summator) {
  if (std::isinf(summator)) return FloatErrorKind::Overflow;
  for (std::int32_t j = 0; j <= chain.m; ++j) {
    if (std::isinf(chain.value[j])) return FloatErrorKind::Overflow;
  }
  return FloatErrorKind::InvalidOperation;
}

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
  const std::optional<Method> method = host_.SelectedMethod();
  if (!method) {
    host_.ShowMessage(kUnknownMethodMessage);
    return RunOutcome::Refused;
  }
  if (!LoadEquation()) return RunOutcome::Refused;
  IntegrationState& s = state_;
  const char sep = host_.DecimalSeparator();
  s.Period = StrToFloat(host_.StepText(), sep);
  s.HalfPeriod = s.Period / 2;
  summatorBefore_ = s.Summator;
  if (host_.AutoReset()) s.Summator = 0;
  s.StepCount = StrToInt(host_.StepCountText());
  switch (*method) {
    case Method::Rectangle:
      return RunRectangle();
    case Method::Trapezoid:
      return RunTrapezoid();
    default:
      return RunTextbook(*method);
  }
}

// A right side of +0 or -0 (no order -1 row) lets the old rules' kernels shorten the
// summator, chosen here once per run; the textbook kernels settle it as they sum
// (kernels::WithRightSide).
RunOutcome Integrator::RunRectangle() {
  if (state_.RightSide == 0) {
    RuleStepper<false, true> stepper{StateChain(state_)};
    return Run(Method::Rectangle, stepper);
  }
  RuleStepper<false, false> stepper{StateChain(state_)};
  return Run(Method::Rectangle, stepper);
}

RunOutcome Integrator::RunTrapezoid() {
  if (state_.RightSide == 0) {
    RuleStepper<true, true> stepper{StateChain(state_)};
    return Run(Method::Trapezoid, stepper);
  }
  RuleStepper<true, false> stepper{StateChain(state_)};
  return Run(Method::Trapezoid, stepper);
}

RunOutcome Integrator::RunTextbook(Method method) {
  const Chain chain = StateChain(state_);
  switch (method) {
    case Method::SemiImplicitEuler: {
      SemiImplicitStepper stepper{chain};
      return Run(method, stepper);
    }
    case Method::ImplicitTrapezoid: {
      // The run's step is fixed, so the powers of h/2 and the denominator are too.
      const double denominator = kernels::PrepareImplicitTrapezoid(chain, stage_.data());
      ImplicitTrapezoidStepper stepper{chain, {stage_.data(), denominator}};
      return Run(method, stepper);
    }
    default: {
      RungeKutta4Stepper stepper{chain, {stage_.data(), slope_.data(), state_.Period / 6}};
      return Run(method, stepper);
    }
  }
}

void Integrator::BeginResult(RunResult& result, Method method) const {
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
  result.method = method;
  result.phase.clear();
}

// From this highest order on the old rules advance many steps together; below it there is
// too little work per step to overlap.
constexpr std::int32_t kWavefrontOrder = 2;

template <class Stepper>
RunOutcome Integrator::Run(Method method, Stepper& stepper) {
  RunningFlag busy(running_);
  lastFailure_.reset();
  const MethodInfo& info = Describe(method);
  IntegrationState& s = state_;
  std::fill(s.ColumnPeak.begin() + 1, s.ColumnPeak.begin() + 1 + kClearedColumns, 0.0);
  bool redraw = host_.DisplayModeIndex() == 0;
  if (redraw) {
    s.YRange = 0;
    s.HasPlot = false;
  }
  const Chain& chain = stepper.chain;
  switch (info.summatorStart) {
    case SummatorStart::Kept:
      break;
    case SummatorStart::Zero:
      s.Summator = 0;
      break;
    case SummatorStart::FromValues:
      s.Summator = kernels::SumOf(chain);
      break;
  }
  RunResult& result = pending_;
  BeginResult(result, method);

  const std::int32_t n = s.StepCount;
  const int width = host_.PictureWidth();
  assert(width >= 0 && width <= kClearedColumns);  // the envelope holds columns up to 600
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
    const auto starts = std::span(columnStart_).first(static_cast<std::size_t>(width) + 2);
    FillColumnStarts(n, width, starts);
    Envelope envelope(starts, s.ColumnPeak.data(), s.YRange, redraw, &s.HasPlot);
    double summator = s.Summator;

    // One step by the plain order; a value that left the double range makes the summator
    // infinite or NaN. False at that step, which is not recorded.
    const auto plainStep = [&](std::int64_t i) {
      stepper.Step(summator);
      if (!std::isfinite(summator)) return false;
      envelope.Record(i, chain.value[0]);
      if (recordPhase && i % phaseStride == 0)
        result.phase.push_back({i, chain.value[0], m > 0 ? chain.value[1] : summator});
      return true;
    };
    // Steps first..last; the step that failed, or 0.
    const auto runSegment = [&](std::int64_t first, std::int64_t last) -> std::int64_t {
      if constexpr (!Stepper::kWavefront) {
        if (!recordPhase) return RunSteps(stepper, envelope, summator, first, last);
      } else {
        if (m >= kWavefrontOrder && !recordPhase) {
          const auto count = static_cast<std::int32_t>(last - first + 1);
          std::copy_n(chain.value, m + 1, savedValue_.begin());
          if (info.carriesPrev) std::copy_n(chain.prev, m + 1, savedPrev_.begin());
          const double savedSummator = summator;
          const Envelope::Mark mark = envelope.Snapshot();
          const std::int32_t failed = stepper.Segment(
              summator, count, [&](std::int32_t k, double y) { envelope.Record(first + k, y); });
          if (failed == count) return 0;
          // Replay the segment step by step so that it stops exactly where it fails.
          std::copy_n(savedValue_.begin(), m + 1, chain.value);
          if (info.carriesPrev) std::copy_n(savedPrev_.begin(), m + 1, chain.prev);
          summator = savedSummator;
          envelope.Restore(mark);
          last = first + failed;
        }
      }
      for (std::int64_t i = first; i <= last; ++i) {
        if (!plainStep(i)) return i;
      }
      return 0;
    };

    // 64 bits, so that counting past a StepCount of 2^31 - 1 cannot overflow.
    std::int64_t i = 1;
    while (i <= n) {
      const std::int64_t segmentEnd =
          std::min<std::int64_t>(n, (i - 1) / kYieldInterval * kYieldInterval + kYieldInterval);
      if (const std::int64_t failed = runSegment(i, segmentEnd)) {
        // The rest of the state is loaded again by the next run; the summator is not, so
        // it goes back to what it was before this one.
        s.Summator = summatorBefore_;
        s.YRange = envelope.Range();
        const FloatErrorKind kind = KindOfFailure(chain, summator);
        lastFailure_ = FailedRun{result.equation,
                                 result.StartSummator,
                                 result.Period,
                                 result.StepCount,
                                 method,
                                 failed,
                                 kind};
        throw kind == FloatErrorKind::Overflow ? FloatError::Overflow() : FloatError::Invalid();
      }
      i = segmentEnd + 1;

      if (segmentEnd % kYieldInterval == 0) {
        s.Summator = summator;
        s.YRange = envelope.Range();
        host_.ReportProgress(segmentEnd, n);
        host_.ProcessEvents();
        if (host_.StopRequested()) return RunOutcome::Stopped;
        // What the window may have changed meanwhile: the manual reset (only where the
        // summator is carried), the display mode.
        if (info.carriesSummator) summator = s.Summator;
        redraw = host_.DisplayModeIndex() == 0;
        envelope.SetRedraw(redraw);
      }
    }
    s.Summator = summator;
    s.YRange = envelope.Range();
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
