#pragma once
// Torvik's command line, after QApplication has taken its own options: an equation file
// to load at start, or --help or --version.

#include <QString>
#include <QStringList>

namespace torvik::app {

struct CommandLine {
  enum class Action { Run, Help, Version, Error };
  Action action = Action::Run;
  QString file;   // loaded at start as "Загрузить" would; empty for none
  QString error;  // what is wrong, for Action::Error
};

// `arguments` without the program's name. "--" ends the options, so a file name may start
// with "-".
CommandLine ParseCommandLine(const QStringList& arguments);

// `arguments` without the options that QApplication takes for itself (-display, -style, ...,
// with their values), so the line can be read before Qt starts, which needs a display.
QStringList WithoutToolkitOptions(const QStringList& arguments);

QString UsageText();
QString ProgramVersion();  // "7.0"
QString VersionText();     // what --version prints

inline constexpr int kExitUsage = 2;

}  // namespace torvik::app
