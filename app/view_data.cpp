#include "app/view_data.h"

#include <algorithm>
#include <cmath>

#include "analysis/columns.h"
#include "engine/numbers.h"

namespace torvik::app {

std::vector<ColumnSteps> StepsOfColumns(std::int32_t stepCount, int width) {
  std::vector<ColumnSteps> steps(static_cast<std::size_t>(std::max(width, 0)) + 1);
  if (stepCount <= 0 || width <= 0) return steps;
  const std::vector<std::int64_t> starts = analysis::ColumnStarts(stepCount, width);
  for (std::size_t c = 0; c < steps.size(); ++c) steps[c] = {starts[c], starts[c + 1] - 1};
  return steps;
}

double ColumnTime(const RunResult& run, int column) {
  if (run.Width <= 0) return 0;
  return static_cast<double>(column) / run.Width *
         (static_cast<double>(run.StepCount) * run.Period);
}

std::vector<QPointF> ColumnPoints(const RunResult& run, const std::vector<ColumnSteps>& steps,
                                  const std::vector<double>& envelope) {
  std::vector<QPointF> points;
  const int last = std::min(
      {run.Width, static_cast<int>(steps.size()) - 1, static_cast<int>(envelope.size()) - 1});
  points.reserve(static_cast<std::size_t>(std::max(last, 0)));
  for (int c = 1; c <= last; ++c) {
    if (steps[static_cast<std::size_t>(c)].Empty()) continue;
    points.emplace_back(ColumnTime(run, c), envelope[static_cast<std::size_t>(c)]);
  }
  return points;
}

std::vector<QPointF> EnvelopePoints(const RunResult& run, const std::vector<ColumnSteps>& steps) {
  const int width = std::clamp(run.Width, 0, kLevelCount - 1);
  return ColumnPoints(
      run, steps, std::vector<double>(run.ColumnPeak.begin(), run.ColumnPeak.begin() + width + 1));
}

QString LegendText(const RunResult& run, char decimalSeparator) {
  const QString method = QString::fromStdString(std::string(Describe(run.method).russianName));
  return QStringLiteral("%1, h = %2, N = %3")
      .arg(method, QString::fromStdString(FormatGeneral(run.Period, decimalSeparator)))
      .arg(run.StepCount);
}

namespace {

// 1, 2 or 5 times a power of ten, the smallest of them at least `raw` (> 0).
double RoundStep(double raw) {
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double factor : {1.0, 2.0, 5.0}) {
    if (factor * power >= raw * (1 - 1e-12)) return factor * power;
  }
  return 10 * power;
}

}  // namespace

std::vector<double> RoundTicks(double low, double high, int most) {
  if (!(high > low) || !std::isfinite(high - low) || most < 1) return {};
  const double step = RoundStep((high - low) / most);
  const double slack = step * 1e-9;
  const double firstIndex = std::ceil((low - slack) / step);
  const double lastIndex = std::floor((high + slack) / step);
  // From 2^53 on, ++k no longer moves k: the range is then finer than the doubles about it
  // (a curve a few ulps high, a deep zoom) and has no round ticks to give.
  constexpr double kWholeDoubles = 0x1p53;
  if (!(std::abs(firstIndex) < kWholeDoubles && std::abs(lastIndex) < kWholeDoubles)) return {};
  std::vector<double> ticks;
  for (double k = firstIndex; k <= lastIndex; ++k) {
    // k·step rather than a running sum, so no error gathers along the axis.
    const double value = k * step;
    ticks.push_back(std::abs(value) < slack ? 0.0 : value);
  }
  return ticks;
}

std::pair<double, double> RoundRange(double low, double high, int most) {
  if (!(high > low)) {
    const double half = low != 0 ? std::abs(low) / 2 : 1;
    low -= half;
    high += half;
  }
  most = std::max(most, 1);
  // The finest spacing of 1, 2, 2.5 or 5 times a power of ten whose rounded-out range
  // takes at most `most` steps: 1.0005 gets ±1.25, not ±1.5.
  const double power = std::pow(10.0, std::floor(std::log10((high - low) / most)));
  for (const double scale : {1.0, 10.0, 100.0}) {
    for (const double factor : {1.0, 2.0, 2.5, 5.0}) {
      const double step = factor * power * scale;
      const double roundLow = std::floor(low / step + 1e-9) * step;
      const double roundHigh = std::ceil(high / step - 1e-9) * step;
      if ((roundHigh - roundLow) / step <= most + 1e-9) return {roundLow, roundHigh};
    }
  }
  return {low, high};
}

std::string EnvelopeCsv(const std::vector<RunResult>& runs, const std::vector<double>& exact) {
  std::string text = "column,t_first,t_last";
  for (std::size_t r = 1; r <= runs.size(); ++r) text += ",peak_" + std::to_string(r);
  text += ",exact\n";
  if (runs.empty()) return text;

  // Each run's own columns: a run of fewer steps than columns leaves some without a peak.
  std::vector<std::vector<ColumnSteps>> stepsOfRuns;
  stepsOfRuns.reserve(runs.size());
  for (const RunResult& run : runs) stepsOfRuns.push_back(StepsOfColumns(run.StepCount, run.Width));
  const auto reached = [&](std::size_t r, int c) {
    return c <= runs[r].Width && !stepsOfRuns[r][static_cast<std::size_t>(c)].Empty();
  };

  const RunResult& last = runs.back();
  for (int c = 1; c <= last.Width; ++c) {
    const ColumnSteps& span = stepsOfRuns.back()[static_cast<std::size_t>(c)];
    text += std::to_string(c);
    if (span.Empty()) {
      text += ",,";
    } else {
      // k·h for each step k, as the run's time of that step.
      text += ',' + RoundTripNumber(static_cast<double>(span.first) * last.Period);
      text += ',' + RoundTripNumber(static_cast<double>(span.last) * last.Period);
    }
    for (std::size_t r = 0; r < runs.size(); ++r) {
      text += ',';
      if (reached(r, c)) text += RoundTripNumber(runs[r].ColumnPeak[static_cast<std::size_t>(c)]);
    }
    text += ',';
    if (!span.Empty() && static_cast<std::size_t>(c) < exact.size())
      text += RoundTripNumber(exact[static_cast<std::size_t>(c)]);
    text += '\n';
  }
  return text;
}

}  // namespace torvik::app
