#include "engine/integrator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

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

  // The first row of each order -1..MaxLvl, found in one pass. Every order text has
  // converted once already, so this pass cannot fail.
  std::array<int, kLevelCount + 1> firstRow;
  firstRow.fill(-1);
  const int count = rows_.RowCount();
  for (int r = 0; r < count; ++r) {
    const std::int32_t order = StrToInt(rows_.OrderText(r));
    if (order >= -1 && order <= maxLvl && firstRow[order + 1] < 0) firstRow[order + 1] = r;
  }

  // Values are converted and stored order by order, coefficient before initial
  // condition, so a bad text fails at the same point as a scan per order would.
  const char sep = host_.DecimalSeparator();
  for (std::int32_t i = 0; i <= maxLvl; ++i) {
    const int r = firstRow[i + 1];
    if (r < 0) {
      s.LvlCoef[i] = 0;
      s.LvlValue[i] = 0;
      continue;
    }
    s.LvlCoef[i] = StrToFloat(rows_.CoefficientText(r), sep);
    s.LvlValue[i] = StrToFloat(rows_.InitialText(r), sep);
  }
  for (std::int32_t i = 0; i < maxLvl; ++i) s.LvlPrev[i] = s.LvlValue[i + 1];
  s.LvlPrev[maxLvl] = 0;

  if (const int r = firstRow[0]; r >= 0) {
    s.RightSide = StrToFloat(rows_.CoefficientText(r), sep);
    StrToFloat(rows_.InitialText(r), sep);  // converted for its error only
  } else {
    s.RightSide = 0;
  }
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
    columnStart_[c] = static_cast<std::int32_t>(i);
  }
  columnStart_[width + 1] = static_cast<std::int32_t>(n + 1);
}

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
  const std::int32_t m = s.MaxLvl;
  double* const value = s.LvlValue.data();
  double* const prev = s.LvlPrev.data();
  const long double period = s.Period;
  const long double halfPeriod = s.HalfPeriod;

  if (n > 0) {
    PrepareColumns(n, width);
    int column = 0;
    while (columnStart_[column + 1] <= 1) ++column;
    std::int32_t nextColumnStart = columnStart_[column + 1];

    for (std::int32_t i = 1; i <= n; ++i) {
      if constexpr (kTrapezoid) {
        for (std::int32_t j = 0; j < m; ++j) {
          const double x = value[j + 1];
          value[j] = TrapezoidRule(value[j], prev[j], x, period, halfPeriod);
          prev[j] = x;
        }
        const double x = s.Summator;
        value[m] = TrapezoidRule(value[m], prev[m], x, period, halfPeriod);
        prev[m] = x;
      } else {
        for (std::int32_t j = 0; j < m; ++j)
          value[j] = RectangleRule(value[j], value[j + 1], period);
        value[m] = RectangleRule(value[m], s.Summator, period);
      }
      s.Summator = EvalSummator();
      // A value that left the double range makes the summator infinite or NaN.
      if (!std::isfinite(s.Summator)) throw FloatError::Overflow();

      if (i == nextColumnStart) {
        while (columnStart_[column + 1] <= i) ++column;
        nextColumnStart = columnStart_[column + 1];
      }
      const double y = value[0];
      double& peak = s.ColumnPeak[column];
      if (std::fabs(peak) < std::fabs(y)) peak = y;
      // A zero range sets no scale yet, so the next curve establishes it.
      if ((redraw || !s.HasPlot || s.YRange == 0) && std::fabs(y) > std::fabs(s.YRange)) {
        s.YRange = y;
      }

      if (i % kYieldInterval == 0) {
        host_.ProcessEvents();
        if (host_.Closing()) return;
        redraw = host_.DisplayModeIndex() == 0;
      }
    }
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
