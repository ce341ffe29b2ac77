// Prints where a program at this executable's place finds the "Golden" skin. The skin
// lookup test runs copies of it from made-up installed trees.

#include <QCoreApplication>
#include <cstdio>

#include "app/appearance.h"

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  std::fputs(torvik::app::FindSkinFile(QStringLiteral("Golden")).toUtf8().constData(), stdout);
  return 0;
}
