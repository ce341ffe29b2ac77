#include "batch/batch_tool.h"

#include <sys/stat.h>

#include <QFile>
#include <QImage>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <new>
#include <optional>
#include <ostream>
#include <string_view>

#include "analysis/analysis.h"
#include "analysis/method_comparison.h"
#include "analysis_texts/analysis_texts.h"
#include "batch/analysis_output.h"
#include "engine/errors.h"
#include "engine/headless_host.h"
#include "engine/integrator.h"
#include "engine/numbers.h"
#include "equations/codec.h"
#include "equations/edf_file.h"
#include "equations/file_names.h"
#include "equations/locale_numbers.h"
#include "equations/whole_file_writer.h"
#include "plot/export.h"
#include "plot/picture.h"
#include "plot/run_rendering.h"

namespace torvik::batch {

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

using equations::LocaleDecimalSeparator;

// The name that makes --csv write to standard output.
const QString kStandardOutput = QStringLiteral("-");

// A text of the command line or of a file, as a message may quote it.
QString Echoed(const QString& text) {
  return QString::fromStdString(EchoedText(text.toStdString()));
}

// A file name for a message, its bytes that are not UTF-8 escaped.
QString EchoedName(const QString& name) {
  return QString::fromStdString(EchoedText(equations::FileNameForMessage(name)));
}

// Every message goes to standard error, where its control characters must not reach the
// terminal.
void Report(std::ostream& err, std::string_view utf8) {
  err << PrintableText(utf8) << '\n';
}

// Edit1's initial text in the user's locale.
std::string DefaultStepText(char separator) {
  return std::string("0") + separator + "0001";
}

// The window as the run sees it: its defaults where the command line gives nothing, and
// message boxes that go to standard error.
void SetUpHost(HeadlessHost& host, const BatchOptions& options, char separator, std::ostream& err) {
  host.step =
      options.stepText ? equations::EncodeText(*options.stepText) : DefaultStepText(separator);
  host.stepCount = options.stepCount ? equations::EncodeText(*options.stepCount) : "100000";
  host.method = static_cast<int>(options.method);  // ComboBox2's items are the table's order
  host.separator = separator;
  host.width = plot::kPictureWidth;
  host.onMessage = [&err](std::string_view text) { Report(err, text); };
}

// Whether --csv names a file, not standard output.
bool CsvToFile(const BatchOptions& options) {
  return !options.csvFile.isEmpty() && options.csvFile != kStandardOutput;
}

// "column,peak" for columns 1..Width and "yrange,VALUE"; with a trusted exact solution
// (--exact) "column,peak,exact" and a last line "error,ABSOLUTE,RELATIVE".
std::string CsvText(const RunResult& result, const analysis::RunAnalysis* exact) {
  std::string text;
  for (int column = 1; column <= result.Width; ++column) {
    const auto c = static_cast<std::size_t>(column);
    text += std::to_string(column) + "," + RoundTripNumber(result.ColumnPeak[c]);
    if (exact) text += "," + RoundTripNumber(exact->exact.envelope[c]);
    text += "\n";
  }
  text += "yrange," + RoundTripNumber(result.YRange) + "\n";
  if (exact) {
    // The envelopes' difference; no relative figure where the exact envelope is all 0.
    const analysis::RunError& error = *exact->envelopeError;
    text += "error," + RoundTripNumber(error.absolute) + "," +
            (error.relative ? RoundTripNumber(*error.relative) : std::string("nan")) + "\n";
  }
  return text;
}

// Both byte strings exist before any file is opened, so that an encoding failure touches
// nothing. Each file goes to a temporary one first; the picture is put in place before the
// CSV, and if the CSV then fails, a picture file that did not exist before is removed
// again. What such a failure leaves: an older picture file that was replaced keeps the
// new picture, and a device or FIFO keeps what it was sent. A CSV for standard output is
// written there once the picture is in place.
void WriteResults(const BatchOptions& options, const plot::Picture& picture,
                  const RunResult& result, const analysis::RunAnalysis* analysed,
                  std::ostream& out) {
  const std::string csv = options.csvFile.isEmpty()
                              ? std::string()
                              : CsvText(result, options.exact ? analysed : nullptr);
  const QByteArray bmp =
      options.bmpFile.isEmpty() ? QByteArray() : plot::BmpBytes(picture.Image(), options.bmpFile);
  struct stat status;
  const QByteArray bmpName = equations::FileNameBytes(options.bmpFile);
  const bool bmpExisted = !options.bmpFile.isEmpty() && ::stat(bmpName.constData(), &status) == 0;
  std::optional<equations::WholeFileWriter> bmpFile;
  std::optional<equations::WholeFileWriter> csvFile;
  if (!options.bmpFile.isEmpty()) {
    bmpFile.emplace(options.bmpFile).Write(std::string_view(bmp.constData(), bmp.size()));
  }
  if (CsvToFile(options)) csvFile.emplace(options.csvFile).Write(csv);
  if (bmpFile) bmpFile->Commit();
  if (options.csvFile == kStandardOutput) out << csv;
  if (!csvFile) return;
  try {
    csvFile->Commit();
  } catch (const FileError&) {
    // The file written, which is a link's target when the name is a link.
    if (bmpFile && !bmpExisted) {
      std::error_code ignored;
      std::filesystem::remove(std::filesystem::canonical(bmpName.toStdString(), ignored), ignored);
    }
    throw;
  }
}

// The file a name reaches, for telling whether two names are one file that does not
// exist yet: the folder with its links resolved, and the name in it.
std::filesystem::path ResolvedName(const QString& name) {
  std::error_code ignored;
  const std::filesystem::path path =
      std::filesystem::absolute(equations::FileNameBytes(name).toStdString(), ignored);
  const std::filesystem::path folder = std::filesystem::canonical(path.parent_path(), ignored);
  return (folder.empty() ? path.parent_path() : folder) / path.filename();
}

// Two names of one file: the same device and inode when they exist, so links count.
bool SameFile(const QString& a, const QString& b) {
  struct stat first;
  struct stat second;
  const bool hasFirst = ::stat(equations::FileNameBytes(a).constData(), &first) == 0;
  const bool hasSecond = ::stat(equations::FileNameBytes(b).constData(), &second) == 0;
  if (hasFirst != hasSecond) return false;
  if (hasFirst) return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  return ResolvedName(a) == ResolvedName(b);
}

// Why --exact or --analysis cannot be given with the other options, or an empty text.
QString AnalysisOptionClash(const BatchOptions& options) {
  if (options.exact && options.csvFile.isEmpty()) {
    return QStringLiteral("Option \"--exact\" needs \"--csv\".");
  }
  if (options.analysis && options.csvFile == kStandardOutput) {
    return QStringLiteral("Options \"--analysis\" and \"--csv -\" both write to standard output.");
  }
  if (options.compare && (options.analysis || options.csvFile == kStandardOutput)) {
    return QStringLiteral("Option \"--compare\" and \"%1\" both write to standard output.")
        .arg(options.analysis ? "--analysis" : "--csv -");
  }
  return {};
}

// Why the outputs cannot be written as asked (one would overwrite the other or the
// equation file), or an empty text.
QString OutputClash(const BatchOptions& options) {
  const bool csvToFile = CsvToFile(options);
  if (csvToFile && !options.bmpFile.isEmpty() && SameFile(options.csvFile, options.bmpFile)) {
    return QStringLiteral("\"--csv\" and \"--bmp\" name the same file \"%1\".")
        .arg(EchoedName(options.bmpFile));
  }
  for (const auto& [option, name] : {std::pair{"--csv", csvToFile ? options.csvFile : QString()},
                                     std::pair{"--bmp", options.bmpFile}}) {
    if (!name.isEmpty() && SameFile(name, options.equationFile)) {
      return QStringLiteral("\"%1\" names the equation file \"%2\".").arg(option, EchoedName(name));
    }
  }
  return {};
}

// Standard output takes the labels, the CSV or the usage text; a failure to write it (a
// full disk, a closed stream) is a failure of the run.
int Finish(std::ostream& out, std::ostream& err, int status) {
  out.flush();
  if (out) return status;
  const int error = errno;
  Report(err,
         "Cannot write standard output. " + (error != 0 ? SystemReason(error) : SystemReason(EIO)));
  return kExitFailed;
}

}  // namespace

QString UsageText() {
  return QStringLiteral(
             "Usage: torvik-batch FILE.edf [--step TEXT] [--steps N] [--method NAME]\n"
             "                    [--csv OUT.csv] [--bmp OUT.bmp] [--exact] [--analysis]\n"
             "                    [--compare] [--order-limit N]\n"
             "Runs one integration of the equation in FILE.edf and prints the eleven Y label\n"
             "captions, top to bottom.\n"
             "  --step TEXT      step, a number in the locale's form (default %1)\n"
             "  --steps N        number of steps (default 100000)\n"
             "  --method NAME    the method (default rectangle), one of\n"
             "                   %2\n"
             "  --csv OUT.csv    write column,peak for every plot column and yrange,VALUE\n"
             "                   (\"-\": to standard output, in place of the labels)\n"
             "  --bmp OUT.bmp    write the plot picture\n"
             "  --exact          the CSV gets a third column, the exact solution's envelope,\n"
             "                   and a last line error,ABSOLUTE,RELATIVE\n"
             "  --analysis       print the run's analysis as JSON, in place of the labels\n"
             "  --compare        run every method on the same equation, step and count and\n"
             "                   print method,error,relative,order,verdict as CSV, in place\n"
             "                   of the labels\n"
             "  --order-limit N  analyse equations up to order N only (default 100, 0: any)\n"
             "  --help           show this text\n"
             "  --version        show the program's version\n"
             "  --               end of the options: the next argument is FILE.edf\n")
      .arg(QString::fromStdString(DefaultStepText(LocaleDecimalSeparator())),
           QString::fromStdString(MethodNames(", ")));
}

ParsedArguments ParseArguments(const QStringList& arguments) {
  ParsedArguments parsed;
  BatchOptions options;
  QStringList positional;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == "--") {  // what follows are names, even those that start with "--"
      positional << arguments.mid(i + 1);
      break;
    }
    if (argument == "--help") {
      options.help = true;
      continue;
    }
    if (argument == "--version") {
      options.version = true;
      continue;
    }
    if (argument == "--compare") {
      options.compare = true;
      continue;
    }
    if (argument == "--exact" || argument == "--analysis") {
      (argument == "--exact" ? options.exact : options.analysis) = true;
      continue;
    }
    if (!argument.startsWith("--")) {
      positional << argument;
      continue;
    }
    // "--name VALUE" or "--name=VALUE".
    QString name = argument.mid(2);
    std::optional<QString> value;
    if (const qsizetype eq = name.indexOf('='); eq >= 0) {
      value = name.mid(eq + 1);
      name.truncate(eq);
    }
    if (name != "step" && name != "steps" && name != "method" && name != "csv" && name != "bmp" &&
        name != "order-limit") {
      parsed.error = QStringLiteral("Unknown option \"%1\".").arg(Echoed(argument));
      return parsed;
    }
    if (!value) {
      if (i + 1 >= arguments.size()) {
        parsed.error = QStringLiteral("Option \"--%1\" needs a value.").arg(Echoed(name));
        return parsed;
      }
      value = arguments[++i];
    }
    if (name == "step") {
      options.stepText = *value;
    } else if (name == "steps") {
      options.stepCount = *value;
    } else if (name == "method") {
      const std::optional<Method> method = MethodFromName(value->toStdString());
      if (!method) {
        parsed.error = QStringLiteral("Unknown method \"%1\"; the methods are %2.")
                           .arg(Echoed(*value), QString::fromStdString(MethodNames(", ")));
        return parsed;
      }
      options.method = *method;
    } else if (name == "order-limit") {
      bool number = false;
      const int limit = value->toInt(&number);
      if (!number || limit < 0) {
        parsed.error = QStringLiteral(
                           "Option \"--order-limit\" needs a whole number 0 or above, "
                           "not \"%1\".")
                           .arg(Echoed(*value));
        return parsed;
      }
      options.orderLimit = limit;
    } else if (name == "csv") {
      options.csvFile = *value;
    } else {
      options.bmpFile = *value;
    }
  }
  if (!options.help && !options.version) {
    if (positional.size() != 1) {
      parsed.error = positional.isEmpty() ? QStringLiteral("No equation file given.")
                                          : QStringLiteral("Only one equation file can be given.");
      return parsed;
    }
    options.equationFile = positional.front();
  }
  if (const QString clash = AnalysisOptionClash(options); !clash.isEmpty()) {
    parsed.error = clash;
    return parsed;
  }
  parsed.options = options;
  return parsed;
}

namespace {

// --exact needs only the exact envelope; --analysis also measures the order.
analysis::RunAnalysis AnalyseForOutput(const RunResult& result, const BatchOptions& options) {
  return analysis::AnalyseRun(result,
                              {.measureOrder = options.analysis, .orderLimit = options.orderLimit});
}

// What CompareMethods reads of a run, from a failed run's record.
RunResult FailedRunSetup(const FailedRun& failed, int width) {
  RunResult run;
  run.equation = failed.equation;
  run.StartSummator = failed.StartSummator;
  run.Period = failed.Period;
  run.StepCount = failed.StepCount;
  run.method = failed.method;
  run.Width = width;
  return run;
}

// One line per method: its command-line name, error, relative error and measured order
// (%.17g, "nan" where there is none) and the verdict's code.
std::string CompareCsv(const RunResult& result, const BatchOptions& options) {
  const auto number = [](const std::optional<double>& value) {
    return value && !std::isnan(*value) ? RoundTripNumber(*value) : std::string("nan");
  };
  std::string text = "method,error,relative,order,verdict\n";
  const auto runs =
      analysis::CompareMethods(result, {.measureOrder = true, .orderLimit = options.orderLimit});
  for (const analysis::MethodRun& run : runs) {
    const analysis::RunAnalysis& analysed = run.analysis;
    const auto& error = analysed.error;
    text += std::string(Describe(run.method).name) + ',' +
            number(error ? std::optional(error->absolute) : std::nullopt) + ',' +
            number(error ? error->relative : std::nullopt) + ',' +
            number(analysed.measuredOrder.order) + ',' +
            std::string(analysis_texts::Code(analysed.stability.verdict)) + '\n';
  }
  return text;
}

// The whole tool; errors of the family and a failed allocation are left to the caller.
int RunOrThrow(const QStringList& arguments, std::ostream& out, std::ostream& err) {
  const ParsedArguments parsed = ParseArguments(arguments);
  const QString refusal = !parsed.options ? parsed.error
                          : parsed.options->help || parsed.options->version
                              ? QString()
                              : OutputClash(*parsed.options);
  if (!refusal.isEmpty()) {
    Report(err, refusal.toStdString());
    err << UsageText().toStdString();
    return kExitUsage;
  }
  const BatchOptions& options = *parsed.options;
  if (options.help) {
    out << UsageText().toStdString();
    return Finish(out, err, 0);
  }
  if (options.version) {
    out << "torvik-batch " TORVIK_VERSION "\n";
    return Finish(out, err, 0);
  }

  equations::EquationTable table;
  const auto outcome = equations::LoadEquationFile(
      table, options.equationFile, [&err](std::string_view text) { Report(err, text); });
  if (outcome == equations::LoadOutcome::NotEquation) {
    Report(err, QStringLiteral("Файл \"%1\" не является определением уравнения")
                    .arg(EchoedName(options.equationFile))
                    .toStdString());
    return kExitFailed;
  }
  if (outcome == equations::LoadOutcome::BadData) return kExitFailed;

  HeadlessHost host;
  SetUpHost(host, options, LocaleDecimalSeparator(), err);
  Integrator integrator(table, host);
  // Refused (an empty table, or an order too high): the message is out, nothing to write.
  // A run that ends in a floating-point error still has its analysis or its comparison
  // printed, before the error is reported.
  RunOutcome ran = RunOutcome::Finished;
  try {
    ran = integrator.Calculate();
  } catch (const Error&) {
    if (integrator.LastFailure() && (options.analysis || options.compare)) {
      const FailedRun& failed = *integrator.LastFailure();
      if (options.analysis) {
        out << AnalysisJson(failed,
                            analysis::AnalyseFailedRun(failed, {.orderLimit = options.orderLimit}),
                            LocaleDecimalSeparator())
                   .toStdString();
      } else {
        out << CompareCsv(FailedRunSetup(failed, host.PictureWidth()), options);
      }
      out.flush();
    }
    throw;
  }
  if (ran != RunOutcome::Finished) return kExitFailed;

  const RunResult& result = integrator.LastResult();
  // The picture and the labels as the window's hand-over draws them.
  plot::Picture picture;
  const plot::YLabels labels = plot::RenderRun(picture, result, host.separator);
  std::optional<analysis::RunAnalysis> analysed;
  if (options.exact || options.analysis) {
    analysed = AnalyseForOutput(result, options);
    if (options.exact && !analysed->exact.Trusted()) {
      Report(err, analysis_texts::ExactText(analysed->exact, LocaleDecimalSeparator()));
      return kExitFailed;
    }
  }
  WriteResults(options, picture, result, analysed ? &*analysed : nullptr, out);
  if (options.analysis) {
    out << AnalysisJson(result, *analysed, LocaleDecimalSeparator()).toStdString();
  } else if (options.compare) {
    out << CompareCsv(result, options);
  } else if (options.csvFile != kStandardOutput) {
    for (const std::string& label : labels) out << label << '\n';
  }
  return Finish(out, err, 0);
}

}  // namespace

int RunBatchTool(const QStringList& arguments, std::ostream& out, std::ostream& err) {
  try {
    return RunOrThrow(arguments, out, err);
  } catch (const Error& error) {
    Report(err, equations::DisplayMessage(error).toStdString());
  } catch (const std::bad_alloc&) {
    Report(err, kOutOfMemoryMessage);
  }
  return kExitFailed;
}

}  // namespace torvik::batch
