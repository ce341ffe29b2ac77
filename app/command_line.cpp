#include "app/command_line.h"

#include <QSet>

namespace torvik::app {

namespace {

// QGuiApplication's, QApplication's and the X11 platform's own options, in either the "-x"
// or the "--x" form; the first group takes the next argument as its value.
const QSet<QString>& ToolkitOptionsWithValue() {
  static const QSet<QString> names{
      "platform",    "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
      "qwindowicon", "qwindowtitle",       "session",       "display", "geometry",
      "style",       "stylesheet",         "name",          "title",   "icon",
      "visual"};
  return names;
}

const QSet<QString>& ToolkitFlags() {
  static const QSet<QString> names{"reverse", "widgetcount", "nograb", "dograb", "sync"};
  return names;
}

}  // namespace

QStringList WithoutToolkitOptions(const QStringList& arguments) {
  QStringList kept;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == QLatin1String("--")) {
      kept << arguments.mid(i);
      break;
    }
    QString name = argument;
    if (name.startsWith(QLatin1String("--")))
      name.remove(0, 2);
    else if (name.startsWith(QLatin1Char('-')))
      name.remove(0, 1);
    else {
      kept << argument;
      continue;
    }
    const qsizetype equals = name.indexOf(QLatin1Char('='));
    if (equals > 0 && (ToolkitOptionsWithValue().contains(name.left(equals)) ||
                       name.startsWith(QLatin1String("qmljsdebugger="))))
      continue;
    if (ToolkitFlags().contains(name)) continue;
    if (ToolkitOptionsWithValue().contains(name) && i + 1 < arguments.size()) {
      ++i;
      continue;
    }
    kept << argument;
  }
  return kept;
}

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
