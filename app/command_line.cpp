#include "app/command_line.h"

namespace torvik::app {

CommandLine ParseCommandLine(const QStringList& arguments) {
  CommandLine parsed;
  bool help = false;
  bool version = false;
  QStringList files;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == QLatin1String("--")) {
      files << arguments.mid(i + 1);
      break;
    }
    if (argument == QLatin1String("--help")) {
      help = true;
    } else if (argument == QLatin1String("--version")) {
      version = true;
    } else if (argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
      parsed.action = CommandLine::Action::Error;
      parsed.error = QStringLiteral("Unknown option \"%1\".").arg(argument);
      return parsed;
    } else {
      files << argument;
    }
  }
  if (help || version) {
    parsed.action = help ? CommandLine::Action::Help : CommandLine::Action::Version;
    return parsed;
  }
  if (files.size() > 1) {
    parsed.action = CommandLine::Action::Error;
    parsed.error = QStringLiteral("Only one equation file can be given.");
    return parsed;
  }
  parsed.file = files.value(0);
  return parsed;
}

QString UsageText() {
  return QStringLiteral(
      "Usage: Torvik [FILE.edf]\n"
      "       Torvik --help | --version\n"
      "Opens the window of Torvik (\"Интегратор V7\"); FILE.edf is loaded at start as\n"
      "\"Загрузить\" would load it.\n"
      "  --help      show this text\n"
      "  --version   show the program's version\n"
      "  --          end of the options: the next argument is FILE.edf\n"
      "Qt's own options, such as -display DISPLAY and -style STYLE, are taken as well.\n");
}

QString ProgramVersion() {
  return QStringLiteral(TORVIK_VERSION);
}

QString VersionText() {
  return QStringLiteral("Torvik ") + ProgramVersion() + QLatin1Char('\n');
}

}  // namespace torvik::app
