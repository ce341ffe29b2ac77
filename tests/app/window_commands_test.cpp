// The window's commands as the user gives them: a run of y'' = -y by both methods in
// both modes, the error box and the program's own messages, saving and loading the
// table, export, help, and closing the window.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "app/Help_main.h"
#include "app/Torvik_Main.h"
#include "app_tests.h"
#include "engine/integrator.h"
#include "equations/edf_file.h"
#include "message_box_watcher.h"
#include "plot/picture.h"
#include "program_windows.h"

namespace {

const QString kTitle = QStringLiteral("Интегратор V7");

QImage Rgb(const QImage& image) {
  return image.convertToFormat(QImage::Format_RGB32);
}

int CountColour(const QImage& image, QColor colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y) == colour;
  return count;
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class WindowCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    // Export looks for its file names in the working directory first: a fresh one each time.
    workDir_ = std::make_unique<QTemporaryDir>();
    previousDir_ = QDir::currentPath();
    QDir::setCurrent(workDir_->path());
    windows_ = std::make_unique<ProgramWindows>();
    form1_ = windows_->main.get();
    form2_ = windows_->help.get();
    QVERIFY(QTest::qWaitForWindowExposed(form1_));
    watcher_ = std::make_unique<MessageBoxWatcher>();
  }
  void cleanup() {
    watcher_.reset();
    windows_.reset();
    QDir::setCurrent(previousDir_);
    workDir_.reset();
  }

  void RunOfTheOscillator_data() {
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("mode");
    QTest::newRow("rectangle, redraw") << 0 << 0;
    QTest::newRow("rectangle, overlay") << 0 << 1;
    QTest::newRow("trapezoid, redraw") << 1 << 0;
    QTest::newRow("trapezoid, overlay") << 1 << 1;
  }
  void RunOfTheOscillator() {
    QFETCH(int, method);
    QFETCH(int, mode);
    EnterOscillator();
    Choose("ComboBox2", method);
    Choose("ComboBox1", mode);
    QCOMPARE(form1_->MethodIndex(), method);
    QCOMPARE(form1_->DisplayModeIndex(), mode);

    Click("BitBtn1");
    QVERIFY(watcher_->Seen().isEmpty());
    QCOMPARE(Panel0(), QString("Готово"));
    QVERIFY(form1_->State().HasPlot);
    // y = cos t: the scale is 1 within the method's error, the labels say so.
    const double range = std::abs(form1_->State().YRange);
    QVERIFY2(range >= 1 && range < 1.001, qPrintable(QString::number(range, 'g', 17)));
    const QString top = Label("Label11")->text();
    QCOMPARE(QString(top).replace(form1_->DecimalSeparator(), '.').toDouble(), range);
    QCOMPARE(Label("Label16")->text(), QString("0"));
    QCOMPARE(Label("Label21")->text(), "-" + top);
    for (int k = 11; k <= 21; ++k) QCOMPARE(Label(QString("Label%1").arg(k))->width(), 40);

    // The picture: the grid on the blank of the mode, the red curve from the centre row.
    const QImage picture = Rgb(form1_->Picture().Image());
    QCOMPARE(picture.size(), QSize(494, 452));
    QCOMPARE(picture.pixelColor(3, 3),
             mode == 0 ? torvik::plot::ButtonFaceColor() : QColor(Qt::white));
    QVERIFY(CountColour(picture, Qt::red) > 494);
    QCOMPARE(picture.pixelColor(1, 0), QColor(Qt::red));  // y(0) = 1: the top row
    // PaintBox1 shows exactly the picture.
    QCOMPARE(Rgb(form1_->findChild<QWidget*>("PaintBox1")->grab().toImage()), picture);

    // A second run draws again: in Overlay mode over the first, in Redraw mode anew.
    Click("BitBtn1");
    QCOMPARE(Rgb(form1_->Picture().Image()), picture);
  }

  void PaintBoxShowsNothingBeforeTheFirstDrawing() {
    QWidget* box = form1_->findChild<QWidget*>("PaintBox1");
    QImage shown(box->size(), QImage::Format_ARGB32);
    shown.fill(Qt::transparent);
    box->render(&shown, {}, {}, QWidget::RenderFlags());
    QCOMPARE(CountColour(shown, Qt::transparent), 494 * 452);
  }

  void ModeChangeBetweenRunsIsSeen() {
    EnterOscillator();
    Click("BitBtn1");
    const QImage first = Rgb(form1_->Picture().Image());
    form1_->findChild<QLineEdit*>("Edit1")->setText(
        QString("0%10002").arg(form1_->DecimalSeparator()));
    Choose("ComboBox1", 1);
    Click("BitBtn1");
    // Overlay keeps the first curve under the second, off the grid's rows and columns
    // (the grid is drawn again over it).
    const QImage both = Rgb(form1_->Picture().Image());
    QVERIFY(both != first);
    for (int y = 0; y < 422; ++y)
      for (int x = 0; x < 494; ++x)
        if (first.pixelColor(x, y) == Qt::red && (x - 1) % 49 != 0 && (y - 1) % 42 != 0)
          QCOMPARE(both.pixelColor(x, y), QColor(Qt::red));
  }

  void ErrorBoxForAStepCountThatIsNoNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("latin") << "abc";
    QTest::newRow("cyrillic") << "сто";
    QTest::newRow("empty") << "";
  }
  void ErrorBoxForAStepCountThatIsNoNumber() {
    QFETCH(QString, text);
    EnterOscillator();
    form1_->findChild<QLineEdit*>("Edit2")->setText(text);
    Click("BitBtn1");
    QCOMPARE(watcher_->Seen().size(), 1);
    const SeenBox box = watcher_->Seen().front();
    QCOMPARE(box.title, kTitle);
    QCOMPARE(box.text, "'" + text + "' is not a valid integer value");
    QCOMPARE(box.icon, QMessageBox::Critical);
    // The run stopped before any step: no picture, the status of the run stays.
    QCOMPARE(Panel0(), QString("Интегрирование..."));
    QVERIFY(!form1_->Picture().Exists());
    // And the window goes on working.
    form1_->findChild<QLineEdit*>("Edit2")->setText("1000");
    Click("BitBtn1");
    QCOMPARE(Panel0(), QString("Готово"));
    QVERIFY(form1_->Picture().Exists());
  }

  void ErrorBoxForAStepThatIsNoNumber() {
    EnterOscillator();
    const QString wrong = form1_->DecimalSeparator() == ',' ? "0.0001" : "0,0001";
    form1_->findChild<QLineEdit*>("Edit1")->setText(wrong);
    Click("BitBtn1");
    QCOMPARE(watcher_->Seen().size(), 1);
    QCOMPARE(watcher_->Seen().front().text, "'" + wrong + "' is not a valid floating point value");
    QCOMPARE(watcher_->Seen().front().icon, QMessageBox::Critical);
  }

  void EmptyTableGivesTheOwnMessageAndNothingElse() {
    const QString caption = Label("Label11")->text();
    Click("BitBtn1");
    QCOMPARE(watcher_->Seen().size(), 1);
    const SeenBox box = watcher_->Seen().front();
    QCOMPARE(box.title, kTitle);
    QCOMPARE(box.text, QString::fromUtf8(torvik::kEmptyEquationMessage.data(),
                                         torvik::kEmptyEquationMessage.size()));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(Panel0(), QString("Готово"));
    QVERIFY(!form1_->Picture().Exists());
    QCOMPARE(Label("Label11")->text(), caption);
    QVERIFY(!form1_->Engine().HasResult());
  }

  void OrderAboveTheModelIsRefused() {
    Enter("700", "1", "0");
    Click("BitBtn1");
    QCOMPARE(watcher_->Seen().size(), 1);
    QCOMPARE(watcher_->Seen().front().text, QString::fromUtf8(torvik::kOrderTooHighMessage.data(),
                                                              torvik::kOrderTooHighMessage.size()));
    QCOMPARE(watcher_->Seen().front().icon, QMessageBox::NoIcon);
    QVERIFY(!form1_->Picture().Exists());
  }

  void ManualResetClearsTheSummator() {
    EnterOscillator();
    Click("BitBtn1");
    QVERIFY(form1_->State().Summator != 0);
    Click("Button1");
    QCOMPARE(form1_->State().Summator, 0.0);
  }

  // The hidden scale buttons are wired, though nothing shows them.
  void ScaleButtonsChangeStepAndScale() {
    const QString sep(form1_->DecimalSeparator());
    auto* step = form1_->findChild<QLineEdit*>("Edit1");
    ClickHidden("SpeedButton1");  // no plot: only the step changes
    QCOMPARE(step->text(), QString("5E-5"));
    QVERIFY(!form1_->Picture().Exists());
    ClickHidden("SpeedButton2");
    QCOMPARE(step->text(), "0" + sep + "0001");
    ClickHidden("SpeedButton3");  // no plot: nothing at all
    QCOMPARE(form1_->State().YRange, 0.0);

    EnterOscillator();
    Choose("ComboBox1", 1);
    Click("BitBtn1");
    const double range = form1_->State().YRange;
    ClickHidden("SpeedButton3");  // Overlay keeps the doubled scale for the re-run
    QCOMPARE(form1_->State().YRange, 2 * range);
    const QString top = Label("Label11")->text();
    QCOMPARE(QString(top).replace(sep, ".").toDouble(), 2 * std::abs(range));
    ClickHidden("SpeedButton4");
    QCOMPARE(form1_->State().YRange, range);
    QVERIFY(watcher_->Seen().isEmpty());
  }

  void SaveAndLoadThroughTheButtons() {
    QTemporaryDir dir;
    const QString path = dir.filePath("oscillator");  // no suffix is added
    QList<QFileDialog::AcceptMode> asked;
    form1_->SetFileNameProvider([&](QFileDialog::AcceptMode mode) {
      asked << mode;
      return path;
    });
    EnterOscillator();
    Click("SpeedButton7");
    QCOMPARE(ReadAll(path), QByteArray("DEQ V7.S DEF\r\n[section 1]\r\n0\r\n1\r\n[section 2]\r\n"
                                       "-1\r\n0\r\n[section 3]\r\n1\r\n0\r\n[end]\r\n"));

    TForm1 other;
    other.SetFileNameProvider([&](QFileDialog::AcceptMode mode) {
      asked << mode;
      return path;
    });
    other.show();
    QTest::mouseClick(other.findChild<QAbstractButton*>("SpeedButton6"), Qt::LeftButton);
    QCOMPARE(asked, (QList{QFileDialog::AcceptSave, QFileDialog::AcceptOpen}));
    QCOMPARE(other.Table().RowCount(), 2);
    QCOMPARE(other.findChild<QListView*>("ListBox2")->model()->index(0, 0).data().toString(),
             QString("-1"));
    QVERIFY(watcher_->Seen().isEmpty());
  }

  void CancelledDialogChangesNothing() {
    form1_->SetFileNameProvider([](QFileDialog::AcceptMode) { return QString(); });
    EnterOscillator();
    Click("SpeedButton7");
    Click("SpeedButton6");
    QCOMPARE(form1_->Table().RowCount(), 2);
    QVERIFY(QDir::current().isEmpty());
    QVERIFY(watcher_->Seen().isEmpty());
  }

  void LoadOfAMissingFileGivesTheErrorBox() {
    QTemporaryDir dir;
    const QString path = dir.filePath("missing.edf");
    form1_->SetFileNameProvider([&](QFileDialog::AcceptMode) { return path; });
    EnterOscillator();
    Click("SpeedButton6");
    QCOMPARE(watcher_->Seen().size(), 1);
    QCOMPARE(watcher_->Seen().front().icon, QMessageBox::Critical);
    QCOMPARE(watcher_->Seen().front().title, kTitle);
    QVERIFY2(watcher_->Seen().front().text.startsWith("Cannot open file \"" + path + "\". "),
             qPrintable(watcher_->Seen().front().text));
    QCOMPARE(form1_->Table().RowCount(), 2);
  }

  void LoadOfBadDataShowsTheOwnMessage() {
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.edf");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        "DEQ V7.S DEF\r\n[section 1]\r\n0\r\n1\r\n[section 2]\r\n-1\r\n[section 3]\r\n[end]\r\n");
    file.close();
    form1_->SetFileNameProvider([&](QFileDialog::AcceptMode) { return path; });
    EnterOscillator();
    Click("SpeedButton6");
    QCOMPARE(watcher_->Seen().size(), 1);
    QCOMPARE(watcher_->Seen().front().text,
             QString::fromUtf8(torvik::equations::kBadDataMessage.data(),
                               torvik::equations::kBadDataMessage.size()));
    QCOMPARE(watcher_->Seen().front().icon, QMessageBox::NoIcon);
    QCOMPARE(form1_->Table().RowCount(), 0);
    QCOMPARE(form1_->findChild<QListView*>("ListBox1")->model()->rowCount(), 0);
  }

  void ExportWritesNumberedFiles() {
    QTemporaryDir dir;
    form1_->findChild<QLineEdit*>("Edit6")->setText(dir.path() + "/");
    EnterOscillator();
    Click("BitBtn1");
    const QImage afterRun = Rgb(form1_->Picture().Image());
    Click("Button2");
    Click("Button2");
    QVERIFY(watcher_->Seen().isEmpty());
    const QByteArray first = ReadAll(dir.filePath("graph0.bmp"));
    QVERIFY(!first.isEmpty());
    QCOMPARE(ReadAll(dir.filePath("graph1.bmp")), first);
    // The file holds the plot with its two caption lines; the window redrew the plot.
    const QImage saved = Rgb(QImage::fromData(first, "BMP"));
    QCOMPARE(saved.size(), QSize(494, 452));
    QCOMPARE(saved.copy(0, 0, 494, 422), afterRun.copy(0, 0, 494, 422));
    QVERIFY(saved.copy(0, 422, 494, 30) != afterRun.copy(0, 422, 494, 30));
    QCOMPARE(Rgb(form1_->Picture().Image()), afterRun);
    QCOMPARE(Panel0(), QString("Готово"));
  }

  void ExportBeforeAnyDrawingDrawsTheGridAfterwards() {
    QTemporaryDir dir;
    form1_->findChild<QLineEdit*>("Edit6")->setText(dir.path() + "/");
    Click("Button2");
    const QImage saved = Rgb(QImage(dir.filePath("graph0.bmp"), "BMP"));
    QCOMPARE(saved.size(), QSize(494, 452));
    QCOMPARE(CountColour(saved.copy(0, 0, 494, 422), Qt::white), 494 * 422);
    const QImage now = Rgb(form1_->Picture().Image());
    QCOMPARE(now.pixelColor(3, 3), torvik::plot::ButtonFaceColor());
    QCOMPARE(CountColour(now, Qt::red), 0);
  }

  void ExportRefusesAnOrderAboveTheModel() {
    QTemporaryDir dir;
    form1_->findChild<QLineEdit*>("Edit6")->setText(dir.path() + "/");
    Enter("700", "1", "0");
    Click("Button2");
    QCOMPARE(watcher_->Seen().size(), 1);
    QCOMPARE(watcher_->Seen().front().text, QString::fromUtf8(torvik::kOrderTooHighMessage.data(),
                                                              torvik::kOrderTooHighMessage.size()));
    QCOMPARE(watcher_->Seen().front().icon, QMessageBox::NoIcon);
    QVERIFY(QDir(dir.path()).isEmpty());
  }

  void ExportIntoAMissingDirectoryGivesTheErrorBox() {
    QTemporaryDir dir;
    const QString missing = dir.filePath("no-such-dir") + "/";
    form1_->findChild<QLineEdit*>("Edit6")->setText(missing);
    Click("Button2");
    QCOMPARE(watcher_->Seen().size(), 1);
    QCOMPARE(watcher_->Seen().front().icon, QMessageBox::Critical);
    QVERIFY2(watcher_->Seen().front().text.startsWith("Cannot create file \"" + missing +
                                                      "graph0.bmp\". "),
             qPrintable(watcher_->Seen().front().text));
  }

  void ExportWithATableTextThatIsNoNumber() {
    QTemporaryDir dir;
    form1_->findChild<QLineEdit*>("Edit6")->setText(dir.path() + "/");
    Enter("x", "1", "0");
    Click("Button2");
    QCOMPARE(watcher_->Seen().size(), 1);
    QCOMPARE(watcher_->Seen().front().text, QString("'x' is not a valid integer value"));
    QVERIFY(QDir(dir.path()).isEmpty());
  }

  void HelpDisablesTheMainWindowWhileShown_data() {
    QTest::addColumn<bool>("byOk");
    QTest::newRow("OK") << true;
    QTest::newRow("frame close") << false;
  }
  void HelpDisablesTheMainWindowWhileShown() {
    QFETCH(bool, byOk);
    for (int time = 0; time < 2; ++time) {
      Click("BitBtn2");
      QVERIFY(form2_->isVisible());
      QVERIFY(!form1_->isEnabled());
      // A close of the main window is refused while help is shown.
      QVERIFY(!form1_->close());
      QVERIFY(form1_->isVisible());
      QVERIFY(!form1_->StopRequested());
      if (byOk)
        QTest::mouseClick(form2_->findChild<QPushButton*>("Button1"), Qt::LeftButton);
      else
        QVERIFY(!form2_->close());  // hidden, not closed for good
      QVERIFY(!form2_->isVisible());
      QVERIFY(form1_->isEnabled());
    }
  }

  void ClosingDuringALongRunEndsItAtTheNextYield() {
    EnterOscillator();
    // Far more steps than the test could wait for: only the close ends this run.
    form1_->findChild<QLineEdit*>("Edit2")->setText("2000000000");
    QTimer::singleShot(0, form1_, [this] { form1_->close(); });
    Click("BitBtn1");
    QVERIFY(form1_->StopRequested());
    QVERIFY(!form1_->isVisible());
    QVERIFY(!form1_->Picture().Exists());  // no hand-over
    QVERIFY(watcher_->Seen().isEmpty());
  }

 private:
  QLabel* Label(const QString& name) { return form1_->findChild<QLabel*>(name); }
  QString Panel0() { return Label("StatusBar1Panel0")->text(); }
  void Click(const char* name) {
    QTest::mouseClick(form1_->findChild<QAbstractButton*>(name), Qt::LeftButton);
  }
  void ClickHidden(const char* name) { form1_->findChild<QAbstractButton*>(name)->click(); }
  void Choose(const char* combo, int index) {
    auto* box = form1_->findChild<QComboBox*>(combo);
    for (int i = 0; i < index; ++i) QTest::keyClick(box, Qt::Key_Down);
  }
  void Enter(const QString& order, const QString& coefficient, const QString& initial) {
    form1_->findChild<QLineEdit*>("Edit5")->setText(order);
    form1_->findChild<QLineEdit*>("Edit3")->setText(coefficient);
    form1_->findChild<QLineEdit*>("Edit4")->setText(initial);
    Click("SpeedButton5");
  }
  // y'' = -y, y(0) = 1, y'(0) = 0.
  void EnterOscillator() {
    Enter("0", "-1", "1");
    Enter("1", "0", "0");
  }

  std::unique_ptr<ProgramWindows> windows_;
  TForm1* form1_ = nullptr;
  TForm2* form2_ = nullptr;
  std::unique_ptr<MessageBoxWatcher> watcher_;
  std::unique_ptr<QTemporaryDir> workDir_;
  QString previousDir_;
};

int RunWindowCommandsTest(int argc, char** argv) {
  WindowCommandsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "window_commands_test.moc"
