#pragma once
// A value axis whose ticks sit at round values and whose tick texts are in the program's
// general number format with the locale's separator. Qt's value axis formats its labels
// printf-style only, so the ticks are laid as categories, laid anew whenever the range
// changes (zoom, pan, a new run).

#include <QtCharts/QCategoryAxis>
#include <vector>

class TRoundAxis : public QCategoryAxis {
  Q_OBJECT

 public:
  TRoundAxis(char decimalSeparator, QObject* parent = nullptr);

  // The tick values laid for the current range.
  const std::vector<double>& Ticks() const { return ticks_; }

 private:
  void Relabel(qreal low, qreal high);

  char decimalSeparator_;
  std::vector<double> ticks_;
};
