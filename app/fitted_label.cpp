/*
 * Shortens a number's text until it fits the label, working on its decimal digits as characters,
 * so no conversion to binary can change them. Parse takes the text apart, RoundNumberText rounds
 * the digits and Format writes them again. PaintedText tries fewer and fewer digits against the
 * box width, and paintEvent squeezes what is still too wide. The label's own text stays as it was
 * set, and the tooltip shows it whole.
 */
#include "app/fitted_label.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace torvik::app {
namespace {

// A number of the general format taken apart: value = sign 0.digits × 10^exponent, the
// digits without leading zeros.
struct DecimalNumber {
  bool negative = false;
  QString digits;
  int exponent = 0;
};

bool IsDigit(QChar c) {
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// With a comma as separator, "-0,0125" gives digits "125" and exponent -1 (one digit before the
// separator less two leading zeros), and "2,5E3" gives "25" and 4. False for a text that does not
// have this form.
bool Parse(const QString& text, QChar separator, DecimalNumber& number) {
  qsizetype i = 0;
  number.negative = text.startsWith(QLatin1Char('-'));
  if (number.negative) ++i;
  QString mantissa;
  int beforeSeparator = -1;
  for (; i < text.size() && text[i] != QLatin1Char('E'); ++i) {
    if (text[i] == separator && beforeSeparator < 0) {
      beforeSeparator = static_cast<int>(mantissa.size());
    } else if (IsDigit(text[i])) {
      mantissa += text[i];
    } else {
      return false;
    }
  }
  if (mantissa.isEmpty()) return false;
  if (beforeSeparator < 0) beforeSeparator = static_cast<int>(mantissa.size());
  int power = 0;
  if (i < text.size()) {
    bool ok = false;
    power = text.mid(i + 1).toInt(&ok);
    if (!ok) return false;
  }
  qsizetype lead = 0;
  while (lead < mantissa.size() && mantissa[lead] == QLatin1Char('0')) ++lead;
  // A zero leaves no digits here; RoundNumberText then returns the text as it came, so Format
  // never takes the front of an empty string.
  number.digits = mantissa.mid(lead);
  number.exponent = beforeSeparator - static_cast<int>(lead) + power;
  return true;
}

// The general number format of `number` (digits without trailing zeros, at least one).
QString Format(const DecimalNumber& number, QChar separator) {
  const QString& d = number.digits;
  const int e = number.exponent;
  QString out = number.negative ? QStringLiteral("-") : QString();
  // Plain notation for these exponents: "5" with -3 is "0,0005", "25" with 4 is "2500". Outside
  // them one digit stands before the separator, hence e - 1 below: "25" with 16 is "2,5E15".
  if (e >= -3 && e <= 15) {
    if (e <= 0) return out + QLatin1Char('0') + separator + QString(-e, QLatin1Char('0')) + d;
    if (d.size() <= e) return out + d + QString(e - d.size(), QLatin1Char('0'));
    return out + d.left(e) + separator + d.mid(e);
  }
  out += d.front();
  if (d.size() > 1) out += separator + d.mid(1);
  return out + QLatin1Char('E') + QString::number(e - 1);
}

}  // namespace

QString RoundNumberText(const QString& text, int digits, QChar decimalSeparator) {
  DecimalNumber number;
  if (!Parse(text, decimalSeparator, number) || number.digits.size() <= digits) return text;
  const bool up = number.digits[digits] >= QLatin1Char('5');
  QString kept = number.digits.left(digits);
  if (up) {
    // The carry runs left through the nines. "9,996" to three digits keeps "999", which turns into
    // "000" and then "1000" with the exponent raised from 1 to 2; the trailing zeros go and Format
    // writes "10".
    qsizetype i = kept.size() - 1;
    while (i >= 0 && kept[i] == QLatin1Char('9')) kept[i--] = QLatin1Char('0');
    if (i < 0) {
      kept.prepend(QLatin1Char('1'));
      ++number.exponent;
    } else {
      kept[i] = QChar(kept[i].unicode() + 1);
    }
  }
  while (kept.size() > 1 && kept.endsWith(QLatin1Char('0'))) kept.chop(1);
  number.digits = kept;
  return Format(number, decimalSeparator);
}

}  // namespace torvik::app

namespace {

constexpr int kFewestDigits = 3;
constexpr int kMostDigits = 15;  // of the general number format

// The label's decimal separator: the one character of its text that is neither a digit,
// a sign nor the exponent mark.
QChar SeparatorOf(const QString& text) {
  for (const QChar c : text)
    if (!(c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('E'))) return c;
  return QLatin1Char(',');
}

}  // namespace

QString TFittedLabel::PaintedText() const {
  const QString whole = text();
  const int room = contentsRect().width();
  const QFontMetrics metrics = fontMetrics();
  if (metrics.horizontalAdvance(whole) <= room) return whole;
  const QChar separator = SeparatorOf(whole);
  QString shown = whole;
  // When not even the fewest digits fit, the loop ends with that shortest form in shown, and
  // paintEvent squeezes it.
  for (int digits = kMostDigits; digits >= kFewestDigits; --digits) {
    shown = torvik::app::RoundNumberText(whole, digits, separator);
    if (metrics.horizontalAdvance(shown) <= room) break;
  }
  return shown;
}

void TFittedLabel::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  drawFrame(&painter);
  const QString shown = PaintedText();
  QRect box = contentsRect();
  const int needed = fontMetrics().horizontalAdvance(shown);
  if (needed > box.width() && box.width() > 0) {
    // Even the fewest digits are wider than the box: squeezed rather than cut, so that the
    // exponent stays whole.
    const qreal squeeze = static_cast<qreal>(box.width()) / needed;
    painter.scale(squeeze, 1);
    // The painter now multiplies x by squeeze, so the left edge is divided by it and the width is
    // the text's own: 50 units needed in a box of 40 give 0.8 and cover 40 pixels.
    box = QRect(qRound(box.x() / squeeze), box.y(), needed, box.height());
  }
  style()->drawItemText(&painter, box, static_cast<int>(alignment()), palette(), isEnabled(), shown,
                        foregroundRole());
}

bool TFittedLabel::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
    return true;
  }
  return QLabel::event(event);
}
