/*
 * Chooses round tick values for a range and lays them as the categories of a chart axis. A change
 * of range runs Relabel, which drops the old categories and takes new ticks from LogTicks or
 * RoundTicks. On a logarithmic axis the range and the category ends are log10 values, while ticks_
 * and the label texts hold the values themselves.
 */
#include "app/round_axis.h"

#include <cmath>

#include "app/view_data.h"
#include "engine/numbers.h"

namespace torvik::app {

std::vector<double> LogTicks(double logLow, double logHigh, int most) {
  // Written as a negation so that a NaN limit is refused too.
  if (!(logHigh > logLow) || !std::isfinite(logHigh - logLow) || most < 1) return {};
  // The small margin keeps a decade that rounding has pushed just outside the range.
  const double first = std::ceil(logLow - 1e-9);
  const double last = std::floor(logHigh + 1e-9);
  std::vector<double> ticks;
  if (last - first + 1 >= 2) {
    // Every decade, or every k-th where there are too many, on multiples of k.
    const double every = std::ceil((last - first + 1) / most);
    // Decades -3 to 12 with most = 8 give every = 2, so the ticks run from 10^-2 to 10^12 in eight
    // steps of two decades.
    for (double k = std::ceil(first / every) * every; k <= last; k += every)
      ticks.push_back(std::pow(10.0, k));
    return ticks;
  }
  // Fewer than two decades lie inside the range: from 0.3 to 0.9 this finds 2 and 5, whose
  // logarithms are about 0.301 and 0.699.
  for (double k = std::floor(logLow); k <= std::ceil(logHigh); ++k) {
    for (const double factor : {1.0, 2.0, 5.0}) {
      const double value = factor * std::pow(10.0, k);
      const double position = std::log10(value);
      if (position >= logLow - 1e-9 && position <= logHigh + 1e-9) ticks.push_back(value);
    }
  }
  if (ticks.size() >= 2) return ticks;
  ticks.clear();
  for (const double value : RoundTicks(std::pow(10.0, logLow), std::pow(10.0, logHigh), most))
    if (value > 0) ticks.push_back(value);
  return ticks;
}

}  // namespace torvik::app

namespace {

constexpr int kMostTicks = 8;

}  // namespace

TRoundAxis::TRoundAxis(char decimalSeparator, QObject* parent, Scale scale)
    : QCategoryAxis(parent), decimalSeparator_(decimalSeparator), scale_(scale) {
  setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  connect(this, &QValueAxis::rangeChanged, this, &TRoundAxis::Relabel);
}

void TRoundAxis::Relabel(qreal low, qreal high) {
  for (const QString& label : categoriesLabels()) remove(label);
  const bool log = scale_ == Scale::Log10;
  ticks_ = log ? torvik::app::LogTicks(low, high, kMostTicks)
               : torvik::app::RoundTicks(low, high, kMostTicks);
  if (ticks_.empty()) return;
  // A category ends at each tick and carries its text there; the first one starts
  // outside the range, so its boundary line is not drawn.
  const double spacing = ticks_.size() > 1 ? ticks_[1] - ticks_[0] : high - low;
  setStartValue(log ? low - 1 : ticks_.front() - spacing);
  for (const double tick : ticks_) {
    append(QString::fromStdString(torvik::FormatGeneral(tick, decimalSeparator_)),
           log ? std::log10(tick) : tick);
  }
}
