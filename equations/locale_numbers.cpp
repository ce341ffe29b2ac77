/*
 * Narrows the system locale's decimal point to one char; U+066B, the Arabic separator, for
 * instance, gives '.'.
 */
#include "equations/locale_numbers.h"

#include <QLocale>
#include <QString>

namespace torvik::equations {

char LocaleDecimalSeparator() {
  const QString point = QLocale::system().decimalPoint();
  if (point.size() == 1 && point[0].unicode() > 0 && point[0].unicode() < 0x80)
    return static_cast<char>(point[0].unicode());
  return '.';
}

}  // namespace torvik::equations
