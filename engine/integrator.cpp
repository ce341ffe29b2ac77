#include "engine/integrator.h"

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>

#include "engine/chain_step.h"
#include "engine/errors.h"
#include "engine/numbers.h"

namespace torvik {

namespace {

// Each rule is one expression in extended precision, rounded to double when stored.
inline double RectangleRule(double value, double x, long double period) {
  return static_cast<double>(static_cast<long double>(x) * period + value);
}

inline double TrapezoidRule(double value, double memory, double x, long double period,
                            long double halfPeriod) {
  return static_cast<double>((static_cast<long double>(memory) * period + value) +
                             (static_cast<long double>(x) - memory) * halfPeriod);
}

// The same expressions for the run's inner loops, each storing its rounded result in
// place. On x86-64 the compiler would pass every rounded value through an SSE register
// and a second store; the x87 sequences below round once, by the store itself, and give
// the same bits.
#if defined(__x86_64__) && defined(__GNUC__)
inline void StoreRectangle(double& value, const double& x, const double& period) {
  asm("fldl %[x]\n\tfmull %[p]\n\tfaddl %[v]\n\tfstpl %[v]"
      : [v] "+m"(value)
      : [x] "m"(x), [p] "m"(period)
      : "st");
}

inline void StoreTrapezoid(double& value, const double& memory, const double& x,
                           const double& period, const double& halfPeriod) {
  asm("fldl %[mem]\n\tfmull %[p]\n\tfaddl %[v]\n\t"
      "fldl %[x]\n\tfsubl %[mem]\n\tfmull %[h]\n\tfaddp\n\tfstpl %[v]"
      : [v] "+m"(value)
      : [mem] "m"(memory), [x] "m"(x), [p] "m"(period), [h] "m"(halfPeriod)
      : "st", "st(1)");
}

// sum = value * coef + sum
inline void StoreTerm(double& sum, const double& value, const double& coef) {
  asm("fldl %[v]\n\tfmull %[c]\n\tfaddl %[s]\n\tfstpl %[s]"
      : [s] "+m"(sum)
      : [v] "m"(value), [c] "m"(coef)
      : "st");
}

// result = sum + rightSide
inline void StoreSum(double& result, const double& sum, const double& rightSide) {
  asm("fldl %[s]\n\tfaddl %[r]\n\tfstpl %[out]"
      : [out] "=m"(result)
      : [s] "m"(sum), [r] "m"(rightSide)
      : "st");
}
#else
inline void StoreRectangle(double& value, const double& x, const double& period) {
  value = RectangleRule(value, x, period);
}

inline void StoreTrapezoid(double& value, const double& memory, const double& x,
                           const double& period, const double& halfPeriod) {
  value = TrapezoidRule(value, memory, x, period, halfPeriod);
}

inline void StoreTerm(double& sum, const double& value, const double& coef) {
  sum = static_cast<double>(static_cast<long double>(value) * coef + sum);
}

inline void StoreSum(double& result, const double& sum, const double& rightSide) {
  result = static_cast<double>(static_cast<long double>(sum) + rightSide);
}
#endif

// The chain of integrators of one run, as the inner loops see it.
struct Chain {
  double* __restrict value;
  double* __restrict prev;
  const double* __restrict coef;
  std::int32_t m;
  double period;
  double halfPeriod;
  double rightSide;
};

// Advances integrator j with input x by the method's rule.
template <bool kTrapezoid>
inline void Advance(const Chain& ch, std::int32_t j, const double& x) {
  if constexpr (kTrapezoid) {
    // x is read from where it lies: a copy would add a store and a load to every step's
    // chain through the summator.
    StoreTrapezoid(ch.value[j], ch.prev[j], x, ch.period, ch.halfPeriod);
    ch.prev[j] = x;
  } else {
    StoreRectangle(ch.value[j], x, ch.period);
  }
}

// One step of the whole chain; the new summator replaces the one fed to the top.
template <bool kTrapezoid>
inline void Step(const Chain& ch, double& summator) {
  const std::int32_t m = ch.m;
  for (std::int32_t j = 0; j < m; ++j) Advance<kTrapezoid>(ch, j, ch.value[j + 1]);
  Advance<kTrapezoid>(ch, m, summator);
  double sum = 0;
  for (std::int32_t j = 0; j <= m; ++j) StoreTerm(sum, ch.value[j], ch.coef[j]);
  StoreSum(summator, sum, ch.rightSide);
}

// `count` steps of the chain as one wavefront: at time t, step s advances integrator
// t - 2s, so up to MaxLvl / 2 + 1 steps are under way at once and their summator sums,
// each a chain of dependent rounded adds, grow side by side. The work of one time does
// not depend on itself, and every integrator still sees exactly the inputs of the
// step-by-step order: integrator j + 1 has been advanced by step s - 1 one time earlier
// and by step s not yet, and integrator m of step s comes two times after the summator
// of step s - 1 is complete. record(s, y) is called for each step in order once its
// summator is known. Returns the first step whose summator is not finite, or count; the
// chain is then partly advanced beyond it.
template <bool kTrapezoid, class Record>
inline std::int32_t AdvanceSegment(const Chain& ch, double& summator, std::int32_t count,
                                   Record&& record) {
  constexpr std::int32_t kRing = 512;  // more than the steps under way at once
  static_assert(kRing > kMaxOrder / 2 + 1);
  constexpr std::int32_t kMask = kRing - 1;
  double sum[kRing];
  double y[kRing];
  const std::int32_t m = ch.m;
  const double* const coef = ch.coef;
  double* const value = ch.value;

  const std::int32_t lastTime = m + 2 * (count - 1);
  for (std::int32_t t = 0; t <= lastTime; ++t) {
    std::int32_t s = t > m ? (t - m + 1) / 2 : 0;
    std::int32_t last = std::min(count - 1, t / 2);
    if (t - 2 * s == m) {
      double& stepSum = sum[s & kMask];
      Advance<kTrapezoid>(ch, m, summator);
      StoreTerm(stepSum, value[m], coef[m]);
      StoreSum(summator, stepSum, ch.rightSide);
      if (!std::isfinite(summator)) return s;
      record(s, y[s & kMask]);
      ++s;
    }
    // The step that starts at this time, on integrator 0, opens its sum.
    const bool starts = t % 2 == 0 && t / 2 < count;
    if (starts) --last;
    for (; s <= last; ++s) {
      const std::int32_t j = t - 2 * s;
      Advance<kTrapezoid>(ch, j, value[j + 1]);
      StoreTerm(sum[s & kMask], value[j], coef[j]);
    }
    if (starts) {
      const std::int32_t first = (t / 2) & kMask;
      sum[first] = 0;
      Advance<kTrapezoid>(ch, 0, value[1]);
      StoreTerm(sum[first], value[0], coef[0]);
      y[first] = value[0];
    }
  }
  return count;
}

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

void AdvanceChain(Method method, std::span<const double> coef, std::int32_t maxLvl, double period,
                  double rightSide, ChainState& state) {
  assert(maxLvl >= 0 && coef.size() > static_cast<std::size_t>(maxLvl) &&
         state.value.size() > static_cast<std::size_t>(maxLvl) &&
         (method == Method::Rectangle || state.prev.size() > static_cast<std::size_t>(maxLvl)));
  const Chain chain{state.value.data(), state.prev.data(), coef.data(), maxLvl,
                    period,             period / 2,        rightSide};
  if (method == Method::Trapezoid) {
    Step<true>(chain, state.summator);
  } else {
    Step<false>(chain, state.summator);
  }
}

std::int32_t FindMaxLvl(const EquationRows& rows) {
  const int count = rows.RowCount();
  if (count == 0) return -1;
  std::int32_t maximum = 0;
  for (int r = 0; r < count; ++r) {
    const std::int32_t order = StrToInt(rows.OrderText(r));
    if (order > maximum) maximum = order;
  }
  return maximum;
}

bool GetParameters(const EquationRows& rows, std::int32_t order, char decimalSeparator,
                   double& coefficient, double& initial) {
  const int count = rows.RowCount();
  for (int r = 0; r < count; ++r) {
    if (StrToInt(rows.OrderText(r)) != order) continue;
    // Stored one by one: a failing initial condition leaves the coefficient set.
    coefficient = StrToFloat(rows.CoefficientText(r), decimalSeparator);
    initial = StrToFloat(rows.InitialText(r), decimalSeparator);
    return true;
  }
  coefficient = 0;
  initial = 0;
  return false;
}

FirstRowsOfOrders::FirstRowsOfOrders(const EquationRows& rows, std::int32_t maxLvl) : rows_(rows) {
  assert(maxLvl <= kMaxOrder);
  firstRow_.fill(-1);
  const int count = rows.RowCount();
  for (int r = 0; r < count; ++r) {
    const std::int32_t order = StrToInt(rows.OrderText(r));
    if (order >= -1 && order <= maxLvl && firstRow_[order + 1] < 0) firstRow_[order + 1] = r;
  }
}

bool FirstRowsOfOrders::Parameters(std::int32_t order, char decimalSeparator, double& coefficient,
                                   double& initial) const {
  const int r = firstRow_[order + 1];
  if (r < 0) {
    coefficient = 0;
    initial = 0;
    return false;
  }
  // Stored one by one: a failing initial condition leaves the coefficient set.
  coefficient = StrToFloat(rows_.CoefficientText(r), decimalSeparator);
  initial = StrToFloat(rows_.InitialText(r), decimalSeparator);
  return true;
}

std::int32_t ColumnIndex(std::int32_t step, std::int32_t stepCount, int width) {
  const long double q = static_cast<long double>(step) / stepCount * width;
  return static_cast<std::int32_t>(std::nearbyintl(q));
}

bool Integrator::LoadEquation() {
  const std::int32_t maxLvl = FindMaxLvl(rows_);
  if (maxLvl > kMaxOrder) {
    host_.ShowMessage(kOrderTooHighMessage);
    return false;
  }
  IntegrationState& s = state_;
  s.MaxLvl = maxLvl;
  if (maxLvl < 0) {
    s.MaxLvl = 0;
    host_.ShowMessage(kEmptyEquationMessage);
    return true;
  }

  // Every order text has converted once already, so finding the first rows cannot fail.
  // Values are converted and stored order by order, coefficient before initial
  // condition, so a bad text fails at the same point as a scan per order would.
  const FirstRowsOfOrders firstRows(rows_, maxLvl);
  const char sep = host_.DecimalSeparator();
  for (std::int32_t i = 0; i <= maxLvl; ++i)
    firstRows.Parameters(i, sep, s.LvlCoef[i], s.LvlValue[i]);
  for (std::int32_t i = 0; i < maxLvl; ++i) s.LvlPrev[i] = s.LvlValue[i + 1];
  s.LvlPrev[maxLvl] = 0;

  // The initial condition of order -1 is converted for its error only.
  double unused = 0;
  firstRows.Parameters(-1, sep, s.RightSide, unused);
  return true;
}

double Integrator::EvalSummator() const {
  const IntegrationState& s = state_;
  double sum = 0;
  for (std::int32_t i = 0; i <= s.MaxLvl; ++i) {
    sum = static_cast<double>(static_cast<long double>(s.LvlValue[i]) * s.LvlCoef[i] + sum);
  }
  return static_cast<double>(static_cast<long double>(sum) + s.RightSide);
}

void Integrator::IntegrateRect(double& value, double x) const {
  value = RectangleRule(value, x, state_.Period);
}

void Integrator::IntegrateTrap(double& value, double& memory, double x) const {
  value = TrapezoidRule(value, memory, x, state_.Period, state_.HalfPeriod);
  memory = x;
}

void Integrator::Calculate() {
  if (running_) return;
  if (!LoadEquation()) return;
  IntegrationState& s = state_;
  const char sep = host_.DecimalSeparator();
  s.Period = StrToFloat(host_.StepText(), sep);
  s.HalfPeriod = s.Period / 2;
  if (host_.AutoReset()) s.Summator = 0;
  s.StepCount = StrToInt(host_.StepCountText());
  if (host_.MethodIndex() == 0) {
    RunRectangle();
  } else {
    RunTrapezoid();
  }
}

void Integrator::RunRectangle() {
  Run<false>();
}
void Integrator::RunTrapezoid() {
  Run<true>();
}

void Integrator::PrepareColumns(std::int32_t stepCount, int width) {
  // columnStart_[c] is the first step whose column is c or more. The boundary of column c
  // lies where step / stepCount * width reaches c - 1/2; the estimate from exact integer
  // arithmetic is off by at most a step or so, and the rounded formula decides.
  const std::int64_t n = stepCount;
  columnStart_[0] = 1;
  for (int c = 1; c <= width; ++c) {
    std::int64_t i = ((2 * std::int64_t{c} - 1) * n + 2 * width - 1) / (2 * width);
    i = std::clamp<std::int64_t>(i, 1, n + 1);
    while (i > 1 && ColumnIndex(static_cast<std::int32_t>(i - 1), stepCount, width) >= c) --i;
    while (i <= n && ColumnIndex(static_cast<std::int32_t>(i), stepCount, width) < c) ++i;
    columnStart_[c] = i;
  }
  columnStart_[width + 1] = n + 1;
}

// From this highest order on the run advances many steps together; below it there is too
// little work per step to overlap.
constexpr std::int32_t kWavefrontOrder = 2;

template <bool kTrapezoid>
void Integrator::Run() {
  RunningFlag busy(running_);
  IntegrationState& s = state_;
  std::fill(s.ColumnPeak.begin() + 1, s.ColumnPeak.begin() + 1 + kClearedColumns, 0.0);
  bool redraw = host_.DisplayModeIndex() == 0;
  if (redraw) {
    s.YRange = 0;
    s.HasPlot = false;
  }
  if (kTrapezoid) s.Summator = 0;

  const std::int32_t n = s.StepCount;
  const int width = host_.PictureWidth();
  assert(width >= 0 && width <= kClearedColumns);  // the envelope holds columns up to 600
  const Chain chain{s.LvlValue.data(), s.LvlPrev.data(), s.LvlCoef.data(), s.MaxLvl,
                    s.Period,          s.HalfPeriod,     s.RightSide};
  const std::int32_t m = chain.m;

  if (n > 0) {
    PrepareColumns(n, width);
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
      Step<kTrapezoid>(chain, summator);
      if (!std::isfinite(summator)) {
        s.Summator = before;
        s.YRange = range;
        throw FloatError::Overflow();
      }
      record(i, chain.value[0]);
    };

    // 64 bits, so that counting past a StepCount of 2^31 - 1 cannot overflow.
    std::int64_t i = 1;
    while (i <= n) {
      const std::int64_t segmentEnd =
          std::min<std::int64_t>(n, (i - 1) / kYieldInterval * kYieldInterval + kYieldInterval);
      if (m >= kWavefrontOrder) {
        const std::int64_t first = i;
        const auto count = static_cast<std::int32_t>(segmentEnd - first + 1);
        std::copy_n(chain.value, m + 1, savedValue_.begin());
        if (kTrapezoid) std::copy_n(chain.prev, m + 1, savedPrev_.begin());
        const double savedSummator = summator;
        const int savedColumn = column;
        const std::int64_t savedNextColumnStart = nextColumnStart;
        const std::int32_t failed = AdvanceSegment<kTrapezoid>(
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
        host_.ProcessEvents();
        if (host_.Closing()) return;
        // What the window may have changed meanwhile: the manual reset, the display mode.
        summator = s.Summator;
        redraw = host_.DisplayModeIndex() == 0;
      }
    }
    s.Summator = summator;
    s.YRange = range;
  }

  host_.PaintGrid();
  s.HasPlot = true;
  host_.PaintCurve();
  host_.UpdateYLabels();
}

void Integrator::BitBtn1Click() {
  if (running_) return;
  host_.SetStatus("Интегрирование...");
  Calculate();
  host_.SetStatus("Готово");
}

void Integrator::Button1Click() {
  state_.Summator = 0;
}

void Integrator::ScaleStep(bool halve) {
  if (running_) return;
  const char sep = host_.DecimalSeparator();
  const long double step = StrToFloat(host_.StepText(), sep);
  const long double next = halve ? step / 2 : step * 2;
  if (std::fabs(next) > DBL_MAX) throw FloatError::Overflow();
  host_.SetStepText(FormatGeneral(next, sep));
  if (state_.HasPlot) {
    state_.HasPlot = false;
    Calculate();
  }
}

void Integrator::ScaleRange(bool enlarge) {
  if (running_ || !state_.HasPlot) return;
  const long double range = state_.YRange;
  const long double next = enlarge ? range * 2 : range / 2;
  if (std::fabs(next) > DBL_MAX) throw FloatError::Overflow();
  state_.YRange = static_cast<double>(next);
  Calculate();
}

void Integrator::SpeedButton1Click() {
  ScaleStep(true);
}
void Integrator::SpeedButton2Click() {
  ScaleStep(false);
}
void Integrator::SpeedButton3Click() {
  ScaleRange(true);
}
void Integrator::SpeedButton4Click() {
  ScaleRange(false);
}

}  // namespace torvik
