#pragma once
// What the view window draws and saves, computed from run results alone: the steps of
// each plot column, the envelope on the run's own time axis, legend texts, round tick
// values and the CSV of the shown runs. No widget here, so each piece is tested apart.

#include <QPointF>
#include <QString>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/run_result.h"

namespace torvik::app {

// Steps first..last of a run fall into one plot column; first > last when none does.
struct ColumnSteps {
  std::int64_t first = 1;
  std::int64_t last = 0;
  bool Empty() const { return first > last; }
};

// For columns 0..width (index = column), by the run's column rule. All empty for no steps.
std::vector<ColumnSteps> StepsOfColumns(std::int32_t stepCount, int width);

// Time of column c on the run's axis: the centre c/width of the run's span N·h, so the
// last column sits at N·h and the axis runs from 0 to N·h (from N·h to 0 for h < 0).
double ColumnTime(const RunResult& run, int column);

// The run's envelope as chart points (t, ColumnPeak[c]) for the columns 1..Width that a
// step reached; columns no step reached are left out rather than drawn as zeros.
std::vector<QPointF> EnvelopePoints(const RunResult& run, const std::vector<ColumnSteps>& steps);
// The same columns with values from `envelope` (index = column), e.g. the exact one.
std::vector<QPointF> ColumnPoints(const RunResult& run, const std::vector<ColumnSteps>& steps,
                                  const std::vector<double>& envelope);

// "Прямоугольник, h = 0,0001, N = 100000".
QString LegendText(const RunResult& run, char decimalSeparator);

// Round values (1, 2 or 5 times a power of ten apart) inside [low, high], at most about
// `most` of them; tiny values next to zero are made exactly 0. None for a range finer than
// the doubles about it.
std::vector<double> RoundTicks(double low, double high, int most);
// [low, high] widened outwards to multiples of a round spacing (1, 2, 2.5 or 5 times a
// power of ten) that divides it into at most `most` steps; a span of zero is widened first.
std::pair<double, double> RoundRange(double low, double high, int most);

// The CSV of "Сохранить данные (CSV)…": a header row, then one row per column 1..Width of
// the last run: the column, t of its first and last step, each run's peak in order, and
// the exact envelope of the last run. A field is empty where there is no value: no step
// of that run fell into the column (no step of the last run, for the times and the exact
// envelope), or there is no exact envelope.
// Numbers %.17g with "." whatever the locale; LF line ends, as the batch tool's CSV.
std::string EnvelopeCsv(const std::vector<RunResult>& runs, const std::vector<double>& exact);

}  // namespace torvik::app
