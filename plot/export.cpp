#include "plot/export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QStringList>
#include <cerrno>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/errors.h"
#include "engine/numbers.h"

namespace torvik::plot {

namespace {

QString Number(double value, char decimalSeparator) {
  return QString::fromStdString(FormatGeneral(value, decimalSeparator));
}

QString Primes(int count) {
  return QString(count, QLatin1Char('`'));
}

QString FileName(int number) {
  return QStringLiteral("graph%1.bmp").arg(number);
}

QString Join(const QString& directory, const QString& name) {
  return directory.endsWith('/') ? directory + name : directory + '/' + name;
}

// The look-up counts anything of that name but a directory.
bool FileExists(const QString& path) {
  const QFileInfo info(path);
  return info.exists() && !info.isDir();
}

[[noreturn]] void ThrowCannotCreate(const QString& path, int error) {
  throw FileError::CannotCreate(QFileInfo(path).absoluteFilePath().toStdString(),
                                SystemReason(error));
}

bool IsDirectory(const QByteArray& path) {
  struct stat status;
  return ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Writes `bytes` to a new file at `path`. False when something of that name (other than
// a directory) is already there; a failed write removes what was written.
bool CreateNewFile(const QString& path, const QByteArray& bytes) {
  const QByteArray name = QFile::encodeName(path);
  const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int error = errno;
    if (error == EEXIST && !IsDirectory(name)) return false;
    ThrowCannotCreate(path, error == EEXIST ? EISDIR : error);
  }
  qsizetype written = 0;
  int error = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      break;
    }
    written += n;
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(name.constData());
    ThrowCannotCreate(path, error);
  }
  return true;
}

// The box is blanked across the whole width first, so that no tail of a longer earlier
// line (Overlay mode keeps the strip) is left beside a shorter new one.
void DrawCaptionLine(Picture& picture, int y, const QString& text) {
  const QFont font = DefaultFont();
  picture.FillRect(QRect(0, y, picture.Width(), QFontMetrics(font).height()), Qt::white);
  picture.TextOut(10, y, text, font, Qt::black);
}

}  // namespace

QByteArray ImageBytes(const QImage& image, const char* format, const QString& fileName) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, format))
    throw FileError::CannotWrite(fileName.toStdString(),
                                 std::string("The picture cannot be encoded as ") + format + '.');
  return bytes;
}

namespace {

// Coefficient and initial condition of each order 0..M.
using OrderParameters = std::vector<std::pair<double, double>>;

// Line 2 from each order's parameters and the right side, whether they come from the table
// or from the equation a run loaded.
QString EquationCaption(const OrderParameters& orders, double rightSide, char decimalSeparator) {
  QString terms;
  QString conditions;
  for (std::size_t order = 0; order < orders.size(); ++order) {
    const auto [coefficient, initial] = orders[order];
    const int primes = static_cast<int>(order);
    if (coefficient == 0) continue;
    // The run integrates y^(M+1) = sum a_i y^(i) + C: on the left side each term is -a_i.
    const double term = -coefficient;
    terms = Number(term, decimalSeparator) + 'y' + Primes(primes) + terms;
    if (term > 0) terms = '+' + terms;
    if (initial != 0)
      conditions += 'y' + Primes(primes) + "(0)=" + Number(initial, decimalSeparator) + ',';
  }
  terms = 'y' + Primes(static_cast<int>(orders.size())) + "(x)" + terms;
  terms += " = " + Number(rightSide, decimalSeparator);
  return QStringLiteral("Диф. ур: ") + terms + QStringLiteral(", Нач. усл: ") + conditions;
}

}  // namespace

std::optional<QString> EquationText(const EquationRows& rows, char decimalSeparator) {
  const std::int32_t maxLvl = FindMaxLvl(rows);
  if (maxLvl > kMaxOrder) return std::nullopt;

  // Converted order by order, the right side last, so that a bad text fails where a scan
  // per order would.
  const FirstRowsOfOrders firstRows(rows, maxLvl);
  OrderParameters orders(static_cast<std::size_t>(maxLvl + 1));
  for (int order = 0; order <= maxLvl; ++order) {
    auto& [coefficient, initial] = orders[static_cast<std::size_t>(order)];
    firstRows.Parameters(order, decimalSeparator, coefficient, initial);
  }
  double rightSide = 0;
  double unused = 0;
  firstRows.Parameters(-1, decimalSeparator, rightSide, unused);
  return EquationCaption(orders, rightSide, decimalSeparator);
}

QString EquationText(const LoadedEquation& equation, char decimalSeparator) {
  OrderParameters orders;
  for (int order = 0; order <= equation.MaxLvl; ++order) {
    const auto i = static_cast<std::size_t>(order);
    orders.emplace_back(equation.Coef[i], equation.Initial[i]);
  }
  return EquationCaption(orders, equation.RightSide, decimalSeparator);
}

namespace {

// Line 2 is made once line 1 stands on the picture, so that a table text that is no number
// stops the export there; nullopt refuses it.
ExportResult ExportWithLines(Picture& picture, const ExportTexts& texts,
                             const std::function<std::optional<QString>()>& equationLine) {
  const QStringList directories = texts.exportDirectory.split(';', Qt::SkipEmptyParts);
  // A name is taken when it exists in the working directory or in any listed directory.
  const auto taken = [&](int number) {
    const QString name = FileName(number);
    if (FileExists(name)) return true;
    for (const QString& directory : directories)
      if (FileExists(Join(directory, name))) return true;
    return false;
  };
  int number = 0;
  while (taken(number)) ++number;

  const int h = picture.Height();
  DrawCaptionLine(picture, h - 30,
                  QStringLiteral("Ось Y: +/- ") + texts.yLabelCaption + QStringLiteral(", Шаг: ") +
                      texts.stepText + QStringLiteral(", Количество шагов: ") +
                      texts.stepCountText);
  const std::optional<QString> equation = equationLine();
  if (!equation) return ExportResult{.refused = true, .path = {}};
  DrawCaptionLine(picture, h - 15, *equation);

  // The file goes where the look-up looked: the first listed directory, else the working
  // directory. A file that appeared there since the look-up is left alone.
  const auto target = [&](int n) {
    return directories.isEmpty() ? FileName(n) : Join(directories.first(), FileName(n));
  };
  const QByteArray bytes = BmpBytes(picture.Image(), QFileInfo(target(number)).absoluteFilePath());
  for (;; ++number) {
    while (taken(number)) ++number;
    const QString path = target(number);
    if (CreateNewFile(path, bytes))
      return ExportResult{.refused = false, .path = QFileInfo(path).absoluteFilePath()};
  }
}

}  // namespace

ExportResult ExportPicture(Picture& picture, const ExportTexts& texts, const EquationRows& rows,
                           char decimalSeparator) {
  return ExportWithLines(picture, texts, [&] { return EquationText(rows, decimalSeparator); });
}

ExportResult ExportPicture(Picture& picture, const QString& exportDirectory,
                           const QString& yLabelCaption, const RunResult& run,
                           char decimalSeparator) {
  const ExportTexts texts{exportDirectory, yLabelCaption, Number(run.Period, decimalSeparator),
                          QString::number(run.StepCount)};
  return ExportWithLines(picture, texts, [&] {
    return std::optional<QString>(EquationText(run.equation, decimalSeparator));
  });
}

}  // namespace torvik::plot
