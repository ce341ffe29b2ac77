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
#include <string>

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

std::optional<QString> EquationText(const EquationRows& rows, char decimalSeparator) {
  const std::int32_t maxLvl = FindMaxLvl(rows);
  if (maxLvl > kMaxOrder) return std::nullopt;

  const FirstRowsOfOrders firstRows(rows, maxLvl);
  QString terms;
  QString conditions;
  for (int order = 0; order <= maxLvl; ++order) {
    double coefficient = 0;
    double initial = 0;
    firstRows.Parameters(order, decimalSeparator, coefficient, initial);
    if (coefficient == 0) continue;
    // The run integrates y^(M+1) = sum a_i y^(i) + C: on the left side each term is -a_i.
    const double term = -coefficient;
    terms = Number(term, decimalSeparator) + 'y' + Primes(order) + terms;
    if (term > 0) terms = '+' + terms;
    if (initial != 0)
      conditions += 'y' + Primes(order) + "(0)=" + Number(initial, decimalSeparator) + ',';
  }
  terms = 'y' + Primes(maxLvl + 1) + "(x)" + terms;
  double rightSide = 0;
  double unused = 0;
  firstRows.Parameters(-1, decimalSeparator, rightSide, unused);
  terms += " = " + Number(rightSide, decimalSeparator);
  return QStringLiteral("Диф. ур: ") + terms + QStringLiteral(", Нач. усл: ") + conditions;
}

ExportResult ExportPicture(Picture& picture, const ExportTexts& texts, const EquationRows& rows,
                           char decimalSeparator) {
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
  const std::optional<QString> equation = EquationText(rows, decimalSeparator);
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

}  // namespace torvik::plot
