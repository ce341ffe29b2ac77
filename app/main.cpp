// Torvik: start-up. The main window is created first and is the application's main
// window; the help window is created hidden; the event loop runs until the main window
// is closed.

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <csignal>

#include "app/Help_main.h"
#include "app/Torvik_Main.h"
#include "app/appearance.h"
#include "app/error_report.h"

int main(int argc, char* argv[]) {
  // A save past the file size limit, or into a FIFO whose reader has gone, then fails with
  // its reason in the error box instead of ending the program with the table unsaved.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  QApplication application(argc, argv);
  // Only the name: a display name would be appended to every window title.
  QApplication::setApplicationName(torvik::app::ApplicationTitle());
  QApplication::setFont(torvik::app::ProgramFont());
  QApplication::setWindowIcon(torvik::app::ProgramIcon());
  // Qt's own dialogs and buttons speak the user's language where Qt has it.
  QTranslator qtTexts;
  if (qtTexts.load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtTexts);

  TForm1 form1;
  TForm2 form2;
  form1.SetHelpWindow(&form2);
  form1.show();
  return application.exec();
}
