#include "batch/batch_tool.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <charconv>
#include <optional>
#include <ostream>
#include <span>
#include <string_view>

#include "engine/errors.h"
#include "engine/integrator.h"
#include "equations/codec.h"
#include "equations/edf_file.h"
#include "equations/locale_numbers.h"
#include "equations/whole_file_writer.h"
#include "plot/picture.h"
#include "plot/plot.h"

namespace torvik::batch {

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

using equations::LocaleDecimalSeparator;

// Edit1's initial text in the user's locale.
std::string DefaultStepText(char separator) {
  return std::string("0") + separator + "0001";
}

// The window as the run sees it: fixed inputs, the picture and labels as outputs, and
// message boxes that go to standard error.
class BatchHost : public RunHost {
 public:
  BatchHost(const BatchOptions& options, char separator, std::ostream& err)
      : stepText_(options.stepText ? equations::EncodeText(*options.stepText)
                                   : DefaultStepText(separator)),
        stepCount_(options.stepCount ? equations::EncodeText(*options.stepCount) : "100000"),
        method_(options.trapezoid ? 1 : 0),
        separator_(separator),
        err_(err) {}

  const plot::Picture& Picture() const { return picture_; }
  const std::array<std::string, 11>& Labels() const { return labels_; }

  std::string StepText() const override { return stepText_; }
  void SetStepText(std::string_view text) override { stepText_ = text; }
  std::string StepCountText() const override { return stepCount_; }
  bool AutoReset() const override { return true; }
  int DisplayModeIndex() const override { return 0; }
  int MethodIndex() const override { return method_; }
  char DecimalSeparator() const override { return separator_; }
  int PictureWidth() const override { return picture_.Width(); }
  void ShowMessage(std::string_view text) override { err_ << text << '\n'; }
  void SetStatus(std::string_view) override {}
  void ProcessEvents() override {}
  bool StopRequested() const override { return false; }
  void HandOver(const RunResult& result) override {
    plot::PaintGrid(picture_, result.mode == DisplayMode::Redraw);
    plot::PaintCurve(picture_, result.ColumnPeak, result.YRange);
    labels_ = plot::YLabelCaptions(result.YRange, separator_);
  }

 private:
  std::string stepText_;
  std::string stepCount_;
  int method_;
  char separator_;
  std::ostream& err_;
  plot::Picture picture_;
  std::array<std::string, 11> labels_{};
};

std::string CsvText(const RunResult& result) {
  std::string text;
  for (int column = 1; column <= result.Width; ++column)
    text += std::to_string(column) + "," + CsvNumber(result.ColumnPeak[column]) + "\n";
  text += "yrange," + CsvNumber(result.YRange) + "\n";
  return text;
}

// Both byte strings exist before any file is opened, so that an encoding failure touches
// nothing. Each file goes to a temporary one first; the picture is put in place before the
// CSV, and if the CSV then fails, a picture file that did not exist before is removed
// again. What such a failure leaves: an older picture file that was replaced keeps the
// new picture, and a file written in place (its directory takes no temporary file) keeps
// what was written.
void WriteResults(const BatchOptions& options, const BatchHost& host, const RunResult& result) {
  const std::string csv = options.csvFile.isEmpty() ? std::string() : CsvText(result);
  const std::string bmp =
      options.bmpFile.isEmpty() ? std::string() : BmpBytes(host.Picture().Image(), options.bmpFile);
  const bool bmpExisted = !options.bmpFile.isEmpty() && QFileInfo::exists(options.bmpFile);
  std::optional<equations::WholeFileWriter> bmpFile;
  std::optional<equations::WholeFileWriter> csvFile;
  if (!options.bmpFile.isEmpty()) bmpFile.emplace(options.bmpFile).Write(bmp);
  if (!options.csvFile.isEmpty()) csvFile.emplace(options.csvFile).Write(csv);
  if (bmpFile) bmpFile->Commit();
  if (!csvFile) return;
  try {
    csvFile->Commit();
  } catch (const FileError&) {
    if (bmpFile && !bmpExisted) QFile::remove(options.bmpFile);
    throw;
  }
}

}  // namespace

std::string BmpBytes(const QImage& image, const QString& fileName) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "BMP")) {
    throw FileError("Cannot write file \"" + fileName.toStdString() +
                    "\". The picture cannot be encoded as BMP.");
  }
  return bytes.toStdString();
}

QString UsageText() {
  return QStringLiteral(
             "Usage: torvik-batch FILE.edf [--step TEXT] [--steps N] [--method "
             "rectangle|trapezoid]\n"
             "                    [--csv OUT.csv] [--bmp OUT.bmp]\n"
             "Runs one integration of the equation in FILE.edf and prints the eleven Y label\n"
             "captions, top to bottom.\n"
             "  --step TEXT      step, a number in the locale's form (default %1)\n"
             "  --steps N        number of steps (default 100000)\n"
             "  --method NAME    rectangle (default) or trapezoid\n"
             "  --csv OUT.csv    write column,peak for every plot column and yrange,VALUE\n"
             "  --bmp OUT.bmp    write the plot picture\n"
             "  --help           show this text\n"
             "  --               end of the options: the next argument is FILE.edf\n")
      .arg(QString::fromStdString(DefaultStepText(LocaleDecimalSeparator())));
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
    if (name != "step" && name != "steps" && name != "method" && name != "csv" && name != "bmp") {
      parsed.error = QStringLiteral("Unknown option \"%1\".").arg(argument);
      return parsed;
    }
    if (!value) {
      if (i + 1 >= arguments.size()) {
        parsed.error = QStringLiteral("Option \"--%1\" needs a value.").arg(name);
        return parsed;
      }
      value = arguments[++i];
    }
    if (name == "step") {
      options.stepText = *value;
    } else if (name == "steps") {
      options.stepCount = *value;
    } else if (name == "method") {
      if (*value != "rectangle" && *value != "trapezoid") {
        parsed.error = QStringLiteral("Unknown method \"%1\".").arg(*value);
        return parsed;
      }
      options.trapezoid = *value == "trapezoid";
    } else if (name == "csv") {
      options.csvFile = *value;
    } else {
      options.bmpFile = *value;
    }
  }
  if (!options.help) {
    if (positional.size() != 1) {
      parsed.error = positional.isEmpty() ? QStringLiteral("No equation file given.")
                                          : QStringLiteral("Only one equation file can be given.");
      return parsed;
    }
    options.equationFile = positional.front();
  }
  parsed.options = options;
  return parsed;
}

std::string CsvNumber(double value) {
  char buffer[32];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
  return std::string(buffer, result.ptr);
}

int RunBatchTool(const QStringList& arguments, std::ostream& out, std::ostream& err) {
  const ParsedArguments parsed = ParseArguments(arguments);
  if (!parsed.options) {
    err << parsed.error.toStdString() << '\n' << UsageText().toStdString();
    return kExitUsage;
  }
  const BatchOptions& options = *parsed.options;
  if (options.help) {
    out << UsageText().toStdString();
    return 0;
  }

  try {
    equations::EquationTable table;
    const auto outcome = equations::LoadEquationFile(
        table, options.equationFile, [&err](std::string_view text) { err << text << '\n'; });
    if (outcome == equations::LoadOutcome::NotEquation) {
      err << QStringLiteral("Файл \"%1\" не является определением уравнения")
                 .arg(options.equationFile)
                 .toStdString()
          << '\n';
      return kExitFailed;
    }
    if (outcome == equations::LoadOutcome::BadData) return kExitFailed;

    BatchHost host(options, LocaleDecimalSeparator(), err);
    Integrator integrator(table, host);
    // Refused (an empty table, or an order too high): the message is out, nothing to write.
    if (integrator.Calculate() != RunOutcome::Finished) return kExitFailed;

    WriteResults(options, host, integrator.LastResult());
    for (const std::string& label : host.Labels()) out << label << '\n';
    return 0;
  } catch (const Error& error) {
    err << equations::DisplayMessage(error).toStdString() << '\n';
    return kExitFailed;
  }
}

}  // namespace torvik::batch
