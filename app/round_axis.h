#pragma once
// A value axis whose ticks sit at round values and whose tick texts are in the program's
// general number format with the locale's separator. Qt's value axis formats its labels
// printf-style only, so the ticks are laid as categories, laid anew whenever the range
// changes (zoom, pan, a new run).
//
// A logarithmic one is drawn on log10 of its values: the chart view's zoom and pan, made
// for linear axes, then act evenly on every decade.

#include <QtCharts/QCategoryAxis>
#include <vector>

namespace torvik::app {

// Round values (decades; in a narrow range also 2 and 5 times a decade, or linear round
// values) whose log10 lies in [logLow, logHigh], at most about `most` of them.
std::vector<double> LogTicks(double logLow, double logHigh, int most);

}  // namespace torvik::app

class TRoundAxis : public QCategoryAxis {
  Q_OBJECT

 public:
  enum class Scale { Linear, Log10 };
  TRoundAxis(char decimalSeparator, QObject* parent = nullptr, Scale scale = Scale::Linear);

  // The tick values laid for the current range (not their logarithms).
  const std::vector<double>& Ticks() const { return ticks_; }

 private:
  void Relabel(qreal low, qreal high);

  char decimalSeparator_;
  Scale scale_;
  std::vector<double> ticks_;
};
