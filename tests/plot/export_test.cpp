#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <array>
#include <csignal>
#include <cstring>

#include "case_name.h"
#include "engine/errors.h"
#include "engine_fakes.h"
#include "expect_throw_msg.h"
#include "plot/export.h"
#include "plot/plot.h"
#include "tests/plot/image_compare.h"
#include "tests/plot/qt_printers.h"

namespace torvik::plot {
namespace {

using testing::ExpectSameImage;
using Rows = torvik::testing::FakeRows;

const QString kLine1 = QStringLiteral("Ось Y: +/- 5, Шаг: 0,0001, Количество шагов: 100000");
const QString kEmptyTableLine2 = QStringLiteral("Диф. ур: y(x) = 0, Нач. усл: ");

// The captions' font as the README gives it, made here rather than taken from the
// picture, so that a change of the picture's font shows in every caption test.
QFont CaptionFont() {
  QFont font("DejaVu Sans");
  font.setPixelSize(11);
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

// A picture that was white and got only the given caption lines.
QImage CaptionsOnWhite(const QString& line1, const std::optional<QString>& line2) {
  Picture picture;
  picture.TextOut(10, 422, line1, CaptionFont(), Qt::black);
  if (line2) picture.TextOut(10, 437, *line2, CaptionFont(), Qt::black);
  return picture.Image();
}

QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::string CannotCreate(const QString& path, int error) {
  return "Cannot create file \"" + path.toStdString() + "\". " + std::strerror(error);
}

// Exports into a temporary export directory, with another temporary directory as the
// working directory.
class Export : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(exportDir_.isValid());
    ASSERT_TRUE(workDir_.isValid());
    previousDir_ = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(workDir_.path()));
    texts_ = {exportDir_.path() + "/", "5", "0,0001", "100000"};
  }
  void TearDown() override { QDir::setCurrent(previousDir_); }

  QString InExport(const QString& name) const { return exportDir_.filePath(name); }
  QString InWork(const QString& name) const { return workDir_.filePath(name); }
  static void Touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old");
  }
  QStringList ExportedFiles() const {
    return QDir(exportDir_.path()).entryList(QDir::Files | QDir::System, QDir::Name);
  }
  ExportResult Run(const Rows& rows = {}) { return ExportPicture(picture_, texts_, rows, ','); }
  void ExpectCannotCreate(const QString& path, int error, const Rows& rows = {}) {
    EXPECT_THROW_MSG(Run(rows), FileError, CannotCreate(path, error));
  }
  void DrawPlot(bool redrawMode) {
    std::array<double, 700> columnPeak{};
    for (int x = 0; x < 700; x += 7) columnPeak[x] = x % 3 == 0 ? x : -x;
    PaintGrid(picture_, redrawMode);
    PaintCurve(picture_, columnPeak, 699);
  }

  QTemporaryDir exportDir_;
  QTemporaryDir workDir_;
  QString previousDir_;
  Picture picture_;
  ExportTexts texts_;
};

struct NumberingCase {
  const char* name;
  QStringList inExport;
  QStringList inWork;
  QString written;
};

class ExportNumbering : public Export, public ::testing::WithParamInterface<NumberingCase> {};

TEST_P(ExportNumbering, FirstFreeNumberLeavesOthersAlone) {
  const NumberingCase& c = GetParam();
  for (const QString& name : c.inExport) Touch(InExport(name));
  for (const QString& name : c.inWork) Touch(InWork(name));
  const ExportResult result = Run();
  EXPECT_FALSE(result.refused);
  EXPECT_EQ(result.path, InExport(c.written));
  EXPECT_TRUE(QFileInfo(InExport(c.written)).isFile());
  for (const QString& name : c.inExport) EXPECT_EQ(Contents(InExport(name)), "old") << name;
  EXPECT_EQ(ExportedFiles().size(), c.inExport.size() + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ExportNumbering,
    ::testing::Values(
        NumberingCase{"AfterTwoTaken", {"graph0.bmp", "graph1.bmp"}, {}, "graph2.bmp"},
        NumberingCase{"GapAtZero", {"graph1.bmp"}, {}, "graph0.bmp"},
        NumberingCase{"TakenInWorkingDirectory", {}, {"graph0.bmp"}, "graph1.bmp"},
        NumberingCase{"TakenInEitherPlace", {"graph0.bmp"}, {"graph1.bmp"}, "graph2.bmp"},
        NumberingCase{"OtherNamesDoNotCount", {"graph0.BMP", "graph00.bmp"}, {}, "graph0.bmp"}),
    torvik::test::CaseName());

TEST_F(Export, DirectoryOfTheNameDoesNotCountAndCannotBeCreated) {
  ASSERT_TRUE(QDir().mkdir(InExport("graph0.bmp")));
  ExpectCannotCreate(InExport("graph0.bmp"), EISDIR);
  EXPECT_TRUE(ExportedFiles().isEmpty());
  ExpectSameImage(picture_.Image(), CaptionsOnWhite(kLine1, kEmptyTableLine2));
}

TEST_F(Export, EmptyDirectoryTextWritesToWorkingDirectory) {
  texts_.exportDirectory = "";
  Touch(InWork("graph0.bmp"));
  EXPECT_EQ(Run().path, InWork("graph1.bmp"));
  EXPECT_TRUE(QFileInfo(InWork("graph1.bmp")).isFile());
  EXPECT_TRUE(ExportedFiles().isEmpty());
}

TEST_F(Export, DirectoryWithoutFinalSlashIsJoinedWithOne) {
  texts_.exportDirectory = exportDir_.path();
  EXPECT_EQ(Run().path, InExport("graph0.bmp"));
  EXPECT_TRUE(QFileInfo(InExport("graph0.bmp")).isFile());
}

TEST_F(Export, SeveralDirectoriesAreLookedUpAndTheFirstTakesTheFile) {
  QTemporaryDir second;
  ASSERT_TRUE(second.isValid());
  Touch(second.filePath("graph0.bmp"));
  texts_.exportDirectory = ";" + exportDir_.path() + ";;" + second.path() + "/";
  EXPECT_EQ(Run().path, InExport("graph1.bmp"));
  EXPECT_EQ(ExportedFiles(), QStringList{"graph1.bmp"});
  EXPECT_EQ(QDir(second.path()).entryList(QDir::Files), QStringList{"graph0.bmp"});
}

// The look-up does not see a dangling link, but writing through it would create its
// target: the file is created only where nothing of that name is.
TEST_F(Export, NameTakenSinceTheLookUpGoesToTheNextNumber) {
  ASSERT_TRUE(QFile::link(InExport("target.bmp"), InExport("graph0.bmp")));
  EXPECT_EQ(Run().path, InExport("graph1.bmp"));
  EXPECT_FALSE(QFileInfo::exists(InExport("target.bmp")));
  EXPECT_TRUE(QFileInfo(InExport("graph0.bmp")).isSymLink());
}

class ExportTwice : public Export, public ::testing::WithParamInterface<bool> {};

TEST_P(ExportTwice, ConsecutiveNumbersIdenticalFiles) {
  const bool redrawMode = GetParam();
  DrawPlot(redrawMode);
  Run();
  DrawPlot(redrawMode);  // the redraw after an export
  Run();
  EXPECT_EQ(ExportedFiles(), (QStringList{"graph0.bmp", "graph1.bmp"}));
  const QByteArray first = Contents(InExport("graph0.bmp"));
  EXPECT_FALSE(first.isEmpty());
  EXPECT_EQ(first, Contents(InExport("graph1.bmp")));
}

INSTANTIATE_TEST_SUITE_P(Modes, ExportTwice, ::testing::Values(true, false),
                         [](const auto& row) { return row.param ? "Redraw" : "Overlay"; });

TEST_F(Export, FileIsTheWholePictureAsUncompressed24BitBmp) {
  DrawPlot(true);
  const QString path = Run(Rows{{"0", "-3", "1"}, {"1", "2", "0"}, {"-1", "5", "0"}}).path;
  const QByteArray bytes = Contents(path);
  ASSERT_GE(bytes.size(), 54);
  const auto le = [&](int offset, int size) {
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | quint8(bytes[offset + i]);
    return value;
  };
  EXPECT_EQ(bytes.left(2), "BM");
  EXPECT_EQ(le(18, 4), 494u);
  EXPECT_EQ(le(22, 4), 452u);
  EXPECT_EQ(le(28, 2), 24u);  // bits per pixel
  EXPECT_EQ(le(30, 4), 0u);   // BI_RGB: no compression
  QImage read(path, "BMP");
  ASSERT_FALSE(read.isNull());
  ExpectSameImage(read.convertToFormat(QImage::Format_RGB32), picture_.Image());
  // The caption strip holds both lines.
  for (int top : {422, 437}) {
    int black = 0;
    for (int y = top; y < top + 13; ++y)
      for (int x = 0; x < 494; ++x) black += read.pixel(x, y) == qRgb(0, 0, 0);
    EXPECT_GT(black, 100) << top;
  }
}

TEST_F(Export, BeforeAnyDrawingSavesWhiteWithTheTwoLines) {
  const QString path = Run().path;
  QImage read(path, "BMP");
  ASSERT_FALSE(read.isNull());
  const QImage expected = CaptionsOnWhite(kLine1, kEmptyTableLine2);
  ExpectSameImage(read.convertToFormat(QImage::Format_RGB32), expected);
  ExpectSameImage(picture_.Image(), expected);
  EXPECT_NE(expected, CaptionsOnWhite(kLine1, std::nullopt));
}

TEST_F(Export, EquationLineOfTheTable) {
  Run(Rows{{"-1", "7", "0"}});
  ExpectSameImage(picture_.Image(),
                  CaptionsOnWhite(kLine1, QStringLiteral("Диф. ур: y`(x) = 7, Нач. усл: ")));
}

// Overlay mode keeps the caption strip: a second export with shorter lines must show
// nothing of the first one's, across the whole width of each line's box.
TEST_F(Export, ShorterLinesLeaveNothingOfTheEarlierOnes) {
  const Rows longRows{{"0", "-123456,789", "987654,321"}, {"1", "0,000123", "-55555"}};
  const Rows shortRows{{"-1", "7", "0"}};
  DrawPlot(false);
  texts_.stepCountText = "1000000000";
  Run(longRows);
  DrawPlot(false);
  texts_.stepCountText = "1";
  const QString path = Run(shortRows).path;
  const QImage saved = QImage(path, "BMP").convertToFormat(QImage::Format_RGB32);
  const QImage expected =
      CaptionsOnWhite(QStringLiteral("Ось Y: +/- 5, Шаг: 0,0001, Количество шагов: 1"),
                      *EquationText(shortRows, ','));
  const int cell = QFontMetrics(CaptionFont()).height();
  for (int top : {422, 437}) {
    const QRect box(0, top, 494, cell);
    ExpectSameImage(saved.copy(box), expected.copy(box));
    ExpectSameImage(picture_.Image().copy(box), expected.copy(box));
  }
}

// After a run the captions state that run, not what the boxes and the table say since:
// its step in the general number format, its step count and its equation as loaded.
TEST_F(Export, CaptionsOfARunStateThatRun) {
  RunResult run;
  run.Period = 0.00005;
  run.StepCount = 200;
  run.equation.MaxLvl = 1;
  run.equation.Coef[0] = -30;
  run.equation.Coef[1] = -1;
  run.equation.Initial[0] = 1;
  run.equation.RightSide = 2.5;
  const QString path = ExportPicture(picture_, texts_.exportDirectory, "0,75", run, ',').path;
  EXPECT_EQ(path, InExport("graph0.bmp"));
  ExpectSameImage(
      QImage(path, "BMP").convertToFormat(QImage::Format_RGB32),
      CaptionsOnWhite(QStringLiteral("Ось Y: +/- 0,75, Шаг: 5E-5, Количество шагов: 200"),
                      QStringLiteral("Диф. ур: y``(x)+1y`+30y = 2,5, Нач. усл: y(0)=1,")));
}

TEST_F(Export, ConversionErrorStopsAfterLineOne) {
  EXPECT_THROW_MSG(Run(Rows{{"0", "x,5", "0"}}), ConversionError,
                   "'x,5' is not a valid floating point value");
  EXPECT_TRUE(ExportedFiles().isEmpty());
  ExpectSameImage(picture_.Image(), CaptionsOnWhite(kLine1, std::nullopt));
}

TEST_F(Export, OrderAboveTheModelIsRefusedAfterLineOne) {
  const ExportResult result = Run(Rows{{"700", "1", "0"}});
  EXPECT_TRUE(result.refused);
  EXPECT_TRUE(result.path.isEmpty());
  EXPECT_TRUE(ExportedFiles().isEmpty());
  ExpectSameImage(picture_.Image(), CaptionsOnWhite(kLine1, std::nullopt));
}

TEST_F(Export, DirectoryUnderARegularFileCannotBeCreated) {
  Touch(InExport("plain"));
  texts_.exportDirectory = InExport("plain") + "/";
  ExpectCannotCreate(InExport("plain/graph0.bmp"), ENOTDIR);
  ExpectSameImage(picture_.Image(), CaptionsOnWhite(kLine1, kEmptyTableLine2));
}

TEST_F(Export, MissingDirectoryCannotBeCreated) {
  texts_.exportDirectory = InExport("missing");
  ExpectCannotCreate(InExport("missing/graph0.bmp"), ENOENT);
  EXPECT_FALSE(QFileInfo::exists(InExport("missing")));
}

// A file size limit makes the write itself fail; what was written is removed.
TEST_F(Export, FailedWriteLeavesNoFile) {
  rlimit previous;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = previous;
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  ExpectCannotCreate(InExport("graph0.bmp"), EFBIG);
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_TRUE(ExportedFiles().isEmpty());
}

// An image the BMP writer refuses fails before anything is written, with the file's name.
TEST(BmpBytes, ImageThatCannotBeEncodedIsAFileError) {
  EXPECT_THROW_MSG(BmpBytes(QImage(), "out.bmp"), FileError,
                   "Cannot write file \"out.bmp\". The picture cannot be encoded as BMP.");
}

TEST(BmpBytes, PictureReadsBackAsItWasDrawn) {
  plot::Picture picture;
  plot::PaintGrid(picture, true);
  const QByteArray bytes = BmpBytes(picture.Image(), "out.bmp");
  QImage read;
  ASSERT_TRUE(read.loadFromData(bytes, "BMP"));
  EXPECT_TRUE(read.convertToFormat(QImage::Format_RGB32) ==
              picture.Image().convertToFormat(QImage::Format_RGB32));
}

// The view window saves its charts as PNG through the same encoder and the same message.
TEST(ImageBytes, PngRefusalAndReadBack) {
  EXPECT_THROW_MSG(ImageBytes(QImage(), "PNG", "out.png"), FileError,
                   "Cannot write file \"out.png\". The picture cannot be encoded as PNG.");
  plot::Picture picture;
  plot::PaintGrid(picture, false);
  QImage read;
  ASSERT_TRUE(read.loadFromData(ImageBytes(picture.Image(), "PNG", "out.png"), "PNG"));
  EXPECT_TRUE(read.convertToFormat(QImage::Format_RGB32) ==
              picture.Image().convertToFormat(QImage::Format_RGB32));
}

}  // namespace
}  // namespace torvik::plot
