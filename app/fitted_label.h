#pragma once
// TFittedLabel, a Y-axis label: its text is a number in the general number format and
// stays whole (the batch tool prints the same captions, tests read them), while what it
// paints fits its box: the number rounded to as many significant digits as fit, at least
// three, the exponent always whole ("2,954E91"). The tooltip holds the whole text.

#include <QChar>
#include <QLabel>
#include <QString>

namespace torvik::app {

// `text`, a number in the general number format with `decimalSeparator`, rounded to
// `digits` (>= 1) significant digits (a half away from zero) and written again in that
// format; a text with no more digits, or that is no such number, comes back unchanged.
QString RoundNumberText(const QString& text, int digits, QChar decimalSeparator);

}  // namespace torvik::app

class TFittedLabel : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

  // What paintEvent draws: the text itself when it fits, else the rounded number.
  QString PaintedText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;  // the tooltip: always the current text
};
