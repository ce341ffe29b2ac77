// Torvik: start-up. The main window is created first and is the application's main
// window; the help window is created hidden; the event loop runs until the main window
// is closed. An equation file named on the command line is loaded once the window shows.

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>
#include <csignal>
#include <iostream>

#include "app/Help_main.h"
#include "app/Torvik_Main.h"
#include "app/appearance.h"
#include "app/command_line.h"
#include "app/error_report.h"
#include "equations/file_names.h"

namespace {

using torvik::app::CommandLine;

// Prints the answer to --help or --version; false for any other command line.
bool Answered(const CommandLine& line) {
  if (line.action == CommandLine::Action::Help) {
    std::cout << torvik::app::UsageText().toStdString();
    return true;
  }
  if (line.action == CommandLine::Action::Version) {
    std::cout << torvik::app::VersionText().toStdString();
    return true;
  }
  return false;
}

int Refused(const CommandLine& line) {
  std::cerr << "Torvik: " << line.error.toStdString() << '\n'
            << torvik::app::UsageText().toStdString();
  return torvik::app::kExitUsage;
}

}  // namespace

int main(int argc, char* argv[]) {
  // --help, --version and a bad line need no display, so they are answered before Qt
  // starts; Qt's own options are passed over here and taken by QApplication below.
  {
    QStringList raw;
    for (int i = 1; i < argc; ++i) raw << torvik::equations::FileNameFromBytes(argv[i]);
    const CommandLine early =
        torvik::app::ParseCommandLine(torvik::app::WithoutToolkitOptions(raw));
    if (Answered(early)) return 0;
    if (early.action == CommandLine::Action::Error) return Refused(early);
  }

  // A save past the file size limit, or into a FIFO whose reader has gone, then fails with
  // its reason in the error box instead of ending the program with the table unsaved.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  QApplication application(argc, argv);
  // argv without the options Qt has taken; not QApplication::arguments(), as a file name
  // need not be UTF-8.
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << torvik::equations::FileNameFromBytes(argv[i]);
  const CommandLine line = torvik::app::ParseCommandLine(arguments);
  if (Answered(line)) return 0;
  if (line.action == CommandLine::Action::Error) return Refused(line);

  // Only the name: a display name would be appended to every window title.
  QApplication::setApplicationName(torvik::app::ApplicationTitle());
  QApplication::setApplicationVersion(torvik::app::ProgramVersion());
  // The desktop entry's name, which a Wayland shell matches the window's icon by.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.torvik.Torvik"));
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
  // Queued, so that a failure's box stands over the window already shown.
  if (!line.file.isEmpty())
    QTimer::singleShot(0, &form1, [&form1, &line] { form1.OpenEquationFile(line.file); });
  return application.exec();
}
