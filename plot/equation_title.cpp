#include "plot/equation_title.h"

#include <cmath>

#include "engine/numbers.h"

namespace torvik::plot {

namespace {

const QString kMinus = QStringLiteral("−");

// |value| in the general format; a value outside the double range cannot come from a
// loaded table, but a title must not fail where the run did not.
QString Magnitude(double value, char decimalSeparator) {
  if (!std::isfinite(value)) return std::isnan(value) ? QStringLiteral("NaN") : QStringLiteral("∞");
  return QString::fromStdString(FormatGeneral(std::fabs(value), decimalSeparator));
}

QString Signed(double value, char decimalSeparator) {
  return (std::signbit(value) && value != 0 ? kMinus : QString()) +
         Magnitude(value, decimalSeparator);
}

QString Superscript(int number) {
  static const QString kDigits = QStringLiteral("⁰¹²³⁴⁵⁶⁷⁸⁹");
  QString text;
  for (const QChar digit : QString::number(number)) text += kDigits[digit.digitValue()];
  return text;
}

}  // namespace

QString DerivativeName(int order) {
  switch (order) {
    case 0:
      return QStringLiteral("y");
    case 1:
      return QStringLiteral("y′");
    case 2:
      return QStringLiteral("y″");
    case 3:
      return QStringLiteral("y‴");
    default:
      return QStringLiteral("y⁽") + Superscript(order) + QStringLiteral("⁾");
  }
}

QString EquationTitle(const LoadedEquation& equation, char decimalSeparator) {
  const int m = equation.MaxLvl + 1;
  QString left = DerivativeName(m);
  for (int i = m - 1; i >= 0; --i) {
    // y^(m) - Coef[i]·y^(i) - ... = C: on the left each term is -Coef[i].
    const double term = -equation.Coef[static_cast<std::size_t>(i)];
    if (term == 0) continue;
    left += term < 0 ? QStringLiteral(" − ") : QStringLiteral(" + ");
    if (std::fabs(term) != 1) left += Magnitude(term, decimalSeparator) + QStringLiteral("·");
    left += DerivativeName(i);
  }
  QString text = left + QStringLiteral(" = ") + Signed(equation.RightSide, decimalSeparator);
  for (int i = 0; i < m; ++i) {
    text += (i == 0 ? QStringLiteral(",  ") : QStringLiteral(", ")) + DerivativeName(i) +
            QStringLiteral("(0) = ") +
            Signed(equation.Initial[static_cast<std::size_t>(i)], decimalSeparator);
  }
  return text;
}

}  // namespace torvik::plot
