#include "app/appearance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

// Resources of a static library are registered by name, outside any namespace.
static void InitAppResources() {
  Q_INIT_RESOURCE(torvik_app);
}

namespace torvik::app {

QFont ProgramFont() {
  static const bool substituted = [] {
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    return true;
  }();
  (void)substituted;
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(11);
  return font;
}

QIcon ProgramIcon() {
  InitAppResources();
  return QIcon(QStringLiteral(":/torvik/icon32.png"));
}

void SetUpWindowLook(QWidget* window, QColor background) {
  window->setFont(ProgramFont());
  window->setWindowIcon(ProgramIcon());
  QPalette palette = window->palette();
  palette.setColor(QPalette::Window, background);
  window->setPalette(palette);
  window->setAutoFillBackground(true);
}

QString FindSkinFile(const QString& skinName) {
  const QString relative = skinName + QStringLiteral("/skin.qss");
  QStringList dirs;
  if (QCoreApplication::instance()) {
    const QDir bin(QCoreApplication::applicationDirPath());
    dirs << bin.filePath(QStringLiteral("skins"));
    // An installed tree that was moved as a whole.
    dirs << bin.filePath(QStringLiteral(TORVIK_SKIN_DIR_FROM_BIN));
  }
  dirs << QStringLiteral(TORVIK_SKIN_DIR);
  for (const QString& dir : dirs) {
    const QString path = QDir(dir).filePath(relative);
    if (QFileInfo(path).isFile()) return path;
  }
  return {};
}

bool ApplySkin(QWidget* window, const QString& skinName) {
  const QString path = FindSkinFile(skinName);
  if (path.isEmpty()) return false;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
  window->setStyleSheet(QString::fromUtf8(file.readAll()));
  return true;
}

}  // namespace torvik::app
