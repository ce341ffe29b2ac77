#include "app/round_axis.h"

#include "app/view_data.h"
#include "engine/numbers.h"

namespace {

constexpr int kMostTicks = 8;

}  // namespace

TRoundAxis::TRoundAxis(char decimalSeparator, QObject* parent)
    : QCategoryAxis(parent), decimalSeparator_(decimalSeparator) {
  setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  connect(this, &QValueAxis::rangeChanged, this, &TRoundAxis::Relabel);
}

void TRoundAxis::Relabel(qreal low, qreal high) {
  for (const QString& label : categoriesLabels()) remove(label);
  ticks_ = torvik::app::RoundTicks(low, high, kMostTicks);
  if (ticks_.empty()) return;
  // A category ends at each tick and carries its text there; the first one starts
  // outside the range, so its boundary line is not drawn.
  const double spacing = ticks_.size() > 1 ? ticks_[1] - ticks_[0] : high - low;
  setStartValue(ticks_.front() - spacing);
  for (const double tick : ticks_)
    append(QString::fromStdString(torvik::FormatGeneral(tick, decimalSeparator_)), tick);
}
