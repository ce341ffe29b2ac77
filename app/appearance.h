#pragma once
// The look of the two windows: the font that stands in for "MS Sans Serif" 8 pt, the
// program icon, the main window's background colour and the "Golden" skin. Nothing
// here changes what the program does.

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>
#include <QWidget>

namespace torvik::app {

// RGB(210, 183, 125): what shows where the skin does not paint.
inline QColor MainBackgroundColor() {
  return QColor(210, 183, 125);
}

// "MS Sans Serif" 8 pt at 96 dpi is 11 pixels; a metric-compatible free face takes its
// place where it is missing (always, on Linux).
QFont ProgramFont();
QIcon ProgramIcon();
// Font, icon and background colour of one of the program's windows.
void SetUpWindowLook(QWidget* window, QColor background);

// Where the skin's style sheet is looked for: next to the executable (build tree), then
// the data directory of the installed tree (relative to the executable, then as
// configured). Empty when none holds it.
QString FindSkinFile(const QString& skinName);
// Applies the skin to `window`; false (and the plain look) when it cannot be read.
bool ApplySkin(QWidget* window, const QString& skinName);

}  // namespace torvik::app
