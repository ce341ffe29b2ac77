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
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "app/Help_main.h"
#include "app/Torvik_Main.h"
#include "app/view_window.h"
#include "engine/integrator.h"
#include "equations/edf_file.h"
#include "plot/picture.h"
#include "window_driver.h"
#include "window_session.h"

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

QString Text(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

constexpr int kUnchecked = -1;
constexpr int kNo = 0;
constexpr int kYes = 1;

// A command that ends in a message box, and what the window keeps after it.
struct BoxCase {
  QString table{};  // "oscillator", one row "order coefficient initial", or none
  QString edit{};   // an entry box given editText before the command
  QString editText{};
  QString file{};  // the name the file dialog gives, with fileBytes written to it if any
  QByteArray fileBytes{};
  const char* button = "";
  QString message{};
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString panel{};  // the status after, if checked
  int picture = kUnchecked;
  int rows = kUnchecked;  // of the table after
  bool recovers = false;  // a run with a good step count then succeeds
};

}  // namespace

Q_DECLARE_METATYPE(BoxCase)

class WindowCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    session_ = std::make_unique<WindowSession>();
    form1_ = session_->windows->main.get();
    form2_ = session_->windows->help.get();
    watcher_ = session_->watcher.get();
    QVERIFY(session_->exposed);
  }
  void cleanup() { session_.reset(); }

  void RunOfTheOscillator_data() {
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("mode");
    QTest::newRow("rectangle, redraw") << 0 << 0;
    QTest::newRow("rectangle, overlay") << 0 << 1;
    QTest::newRow("trapezoid, redraw") << 1 << 0;
    QTest::newRow("trapezoid, overlay") << 1 << 1;
    QTest::newRow("semi-implicit, redraw") << 2 << 0;
    QTest::newRow("implicit trapezoid, redraw") << 3 << 0;
    QTest::newRow("rk4, overlay") << 4 << 1;
  }
  void RunOfTheOscillator() {
    QFETCH(int, method);
    QFETCH(int, mode);
    EnterOscillator(form1_);
    Choose(form1_, "ComboBox2", method);
    Choose(form1_, "ComboBox1", mode);
    QCOMPARE(form1_->SelectedMethod(), torvik::MethodFromIndex(method));
    QCOMPARE(form1_->DisplayModeIndex(), mode);

    Click(form1_, "BitBtn1");
    QVERIFY(watcher_->Seen().isEmpty());
    QCOMPARE(Panel0(form1_), QString("Готово"));
    QVERIFY(form1_->State().HasPlot);
    // y = cos t: the scale is 1 within the method's error, the labels say so. The old rules
    // grow on it; the textbook methods start from y(0) = 1 and stay at or below it.
    const double range = std::abs(form1_->State().YRange);
    const double least = method < 2 ? 1 : 0.999;
    QVERIFY2(range >= least && range < 1.001, qPrintable(QString::number(range, 'g', 17)));
    const QString top = Label(form1_, "Label11")->text();
    QCOMPARE(QString(top).replace(form1_->DecimalSeparator(), '.').toDouble(), range);
    QCOMPARE(Label(form1_, "Label16")->text(), QString("0"));
    QCOMPARE(Label(form1_, "Label21")->text(), "-" + top);
    for (int k = 11; k <= 21; ++k) QCOMPARE(Label(form1_, QString("Label%1").arg(k))->width(), 40);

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
    Click(form1_, "BitBtn1");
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
    EnterOscillator(form1_);
    Click(form1_, "BitBtn1");
    const QImage first = Rgb(form1_->Picture().Image());
    form1_->findChild<QLineEdit*>("Edit1")->setText(
        QString("0%10002").arg(form1_->DecimalSeparator()));
    Choose(form1_, "ComboBox1", 1);
    Click(form1_, "BitBtn1");
    // Overlay keeps the first curve under the second, off the grid's rows and columns
    // (the grid is drawn again over it).
    const QImage both = Rgb(form1_->Picture().Image());
    QVERIFY(both != first);
    for (int y = 0; y < 422; ++y)
      for (int x = 0; x < 494; ++x)
        if (first.pixelColor(x, y) == Qt::red && (x - 1) % 49 != 0 && (y - 1) % 42 != 0)
          QCOMPARE(both.pixelColor(x, y), QColor(Qt::red));
  }

  // Every command that ends in a message box: the box, then what the window kept.
  void MessageBoxes_data() {
    QTest::addColumn<BoxCase>("c");
    const QString orderTooHigh = Text(torvik::kOrderTooHighMessage);
    for (const QString steps : {"abc", "сто", ""})
      QTest::addRow("step count '%s'", qPrintable(steps))
          << BoxCase{.table = "oscillator",
                     .edit = "Edit2",
                     .editText = steps,
                     .button = "BitBtn1",
                     .message = "'" + steps + "' is not a valid integer value",
                     .icon = QMessageBox::Critical,
                     // The run stopped before any step and says so once the box is closed.
                     .panel = "Ошибка",
                     .picture = kNo,
                     .recovers = true};
    QTest::newRow("step with the other separator")
        << BoxCase{.table = "oscillator",
                   .edit = "Edit1",
                   .editText = "0%other0001",
                   .button = "BitBtn1",
                   .message = "'0%other0001' is not a valid floating point value",
                   .icon = QMessageBox::Critical};
    QTest::newRow("order above the model") << BoxCase{.table = "700 1 0",
                                                      .button = "BitBtn1",
                                                      .message = orderTooHigh,
                                                      .icon = QMessageBox::NoIcon,
                                                      .picture = kNo};
    QTest::newRow("load of a missing file")
        << BoxCase{.table = "oscillator",
                   .file = "%dir/missing.edf",
                   .button = "SpeedButton6",
                   .message = "Cannot open file \"%dir/missing.edf\". %ENOENT",
                   .icon = QMessageBox::Critical,
                   .rows = 2};
    QTest::newRow("load of bad data")
        << BoxCase{.table = "oscillator",
                   .file = "%dir/bad.edf",
                   .fileBytes =
                       "DEQ V7.S DEF\r\n[section 1]\r\n0\r\n1\r\n[section 2]\r\n-1\r\n"
                       "[section 3]\r\n[end]\r\n",
                   .button = "SpeedButton6",
                   .message = Text(torvik::equations::kBadDataMessage),
                   .icon = QMessageBox::NoIcon,
                   .rows = 0};
    QTest::newRow("export of an order above the model") << BoxCase{.table = "700 1 0",
                                                                   .button = "Button2",
                                                                   .message = orderTooHigh,
                                                                   .icon = QMessageBox::NoIcon};
    QTest::newRow("export into a missing directory")
        << BoxCase{.edit = "Edit6",
                   .editText = "%dir/no-such-dir/",
                   .button = "Button2",
                   .message = "Cannot create file \"%dir/no-such-dir/graph0.bmp\". %ENOENT",
                   .icon = QMessageBox::Critical};
    QTest::newRow("export of a table text that is no number")
        << BoxCase{.table = "x 1 0",
                   .button = "Button2",
                   .message = "'x' is not a valid integer value",
                   .icon = QMessageBox::Critical};
  }
  void MessageBoxes() {
    QFETCH(BoxCase, c);
    QTemporaryDir dir;
    const QString other = form1_->DecimalSeparator() == ',' ? "." : ",";
    // A file error's reason is the C library's, in the user's language.
    const QString missing = QString::fromLocal8Bit(std::strerror(ENOENT));
    auto expand = [&](QString text) {
      return text.replace("%dir", dir.path()).replace("%other", other).replace("%ENOENT", missing);
    };
    form1_->findChild<QLineEdit*>("Edit6")->setText(dir.path() + "/");
    if (c.table == "oscillator") {
      EnterOscillator(form1_);
    } else if (!c.table.isEmpty()) {
      const QStringList row = c.table.split(' ');
      Enter(form1_, row[0], row[1], row[2]);
    }
    if (!c.edit.isEmpty()) form1_->findChild<QLineEdit*>(c.edit)->setText(expand(c.editText));
    const QString path = expand(c.file);
    if (!c.fileBytes.isEmpty()) {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(c.fileBytes);
    }
    form1_->SetFileNameProvider([&](QFileDialog::AcceptMode) { return path; });

    Click(form1_, c.button);
    QCOMPARE(watcher_->Seen().size(), 1);
    const SeenBox box = watcher_->Seen().front();
    QCOMPARE(box.title, kTitle);
    const QString message = expand(c.message);
    QCOMPARE(box.text, message);
    QCOMPARE(box.icon, c.icon);

    if (!c.panel.isEmpty()) QCOMPARE(Panel0(form1_), c.panel);
    if (c.picture != kUnchecked) QCOMPARE(form1_->Picture().Exists(), c.picture == kYes);
    if (c.rows != kUnchecked) {
      QCOMPARE(form1_->Table().RowCount(), c.rows);
      QCOMPARE(form1_->findChild<QListView*>("ListBox1")->model()->rowCount(), c.rows);
    }
    QVERIFY(QDir(dir.path()).entryList({"graph*"}).isEmpty());
    if (c.recovers) {
      // And the window goes on working.
      form1_->findChild<QLineEdit*>("Edit2")->setText("1000");
      Click(form1_, "BitBtn1");
      QCOMPARE(Panel0(form1_), QString("Готово"));
      QVERIFY(form1_->Picture().Exists());
    }
  }

  // A method the engine does not know (no item selected, which the user cannot do) is
  // refused with the own message: nothing runs, the picture stays.
  void NoMethodSelectedIsRefused() {
    EnterOscillator(form1_);
    form1_->findChild<QComboBox*>("ComboBox2")->setCurrentIndex(-1);
    Click(form1_, "BitBtn1");
    QCOMPARE(watcher_->Seen().size(), 1);
    const SeenBox box = watcher_->Seen().front();
    QCOMPARE(box.text, Text(torvik::kUnknownMethodMessage));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QVERIFY(!form1_->Picture().Exists());
    QVERIFY(!form1_->Engine().HasResult());
  }

  void EmptyTableGivesTheOwnMessageAndNothingElse() {
    const QString caption = Label(form1_, "Label11")->text();
    Click(form1_, "BitBtn1");
    QCOMPARE(watcher_->Seen().size(), 1);
    const SeenBox box = watcher_->Seen().front();
    QCOMPARE(box.title, kTitle);
    QCOMPARE(box.text, Text(torvik::kEmptyEquationMessage));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(Panel0(form1_), QString("Готово"));
    QVERIFY(!form1_->Picture().Exists());
    QCOMPARE(Label(form1_, "Label11")->text(), caption);
    QVERIFY(!form1_->Engine().HasResult());
  }

  void ManualResetClearsTheSummator() {
    EnterOscillator(form1_);
    Click(form1_, "BitBtn1");
    QVERIFY(form1_->State().Summator != 0);
    Click(form1_, "Button1");
    QCOMPARE(form1_->State().Summator, 0.0);
  }

  // The hidden scale buttons are wired, though nothing shows them.
  void ScaleButtonsChangeStepAndScale() {
    const QString sep(form1_->DecimalSeparator());
    auto* step = form1_->findChild<QLineEdit*>("Edit1");
    ClickHidden(form1_, "SpeedButton1");  // no plot: only the step changes
    QCOMPARE(step->text(), QString("5E-5"));
    QVERIFY(!form1_->Picture().Exists());
    ClickHidden(form1_, "SpeedButton2");
    QCOMPARE(step->text(), "0" + sep + "0001");
    ClickHidden(form1_, "SpeedButton3");  // no plot: nothing at all
    QCOMPARE(form1_->State().YRange, 0.0);

    EnterOscillator(form1_);
    Choose(form1_, "ComboBox1", 1);
    Click(form1_, "BitBtn1");
    const double range = form1_->State().YRange;
    ClickHidden(form1_, "SpeedButton3");  // Overlay keeps the doubled scale for the re-run
    QCOMPARE(form1_->State().YRange, 2 * range);
    const QString top = Label(form1_, "Label11")->text();
    QCOMPARE(QString(top).replace(sep, ".").toDouble(), 2 * std::abs(range));
    ClickHidden(form1_, "SpeedButton4");
    QCOMPARE(form1_->State().YRange, range);
    QVERIFY(watcher_->Seen().isEmpty());
  }

  void SaveAndLoadThroughTheButtons() {
    QTemporaryDir dir;
    const QString path = dir.filePath("oscillator");  // the name the dialog gives, as it is
    QList<QFileDialog::AcceptMode> asked;
    form1_->SetFileNameProvider([&](QFileDialog::AcceptMode mode) {
      asked << mode;
      return path;
    });
    EnterOscillator(form1_);
    Click(form1_, "SpeedButton7");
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
    EnterOscillator(form1_);
    Click(form1_, "SpeedButton7");
    Click(form1_, "SpeedButton6");
    QCOMPARE(form1_->Table().RowCount(), 2);
    QVERIFY(QDir::current().isEmpty());
    QVERIFY(watcher_->Seen().isEmpty());
  }

  void ExportWritesNumberedFiles() {
    QTemporaryDir dir;
    form1_->findChild<QLineEdit*>("Edit6")->setText(dir.path() + "/");
    EnterOscillator(form1_);
    Click(form1_, "BitBtn1");
    const QImage afterRun = Rgb(form1_->Picture().Image());
    Click(form1_, "Button2");
    Click(form1_, "Button2");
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
    QCOMPARE(Panel0(form1_), "Сохранено: " + dir.filePath("graph1.bmp"));
  }

  // The captions state the run that is drawn: a later step, step count and table change
  // nothing of the exported file.
  void ExportStatesTheRunDrawnNotTheBoxes() {
    QTemporaryDir dir;
    form1_->findChild<QLineEdit*>("Edit6")->setText(dir.path() + "/");
    EnterOscillator(form1_);
    form1_->findChild<QLineEdit*>("Edit2")->setText("1000");
    Click(form1_, "BitBtn1");
    Click(form1_, "Button2");
    Enter(form1_, "0", "-30", "2");
    Enter(form1_, "1", "-1", "0");
    const QString sep(form1_->DecimalSeparator());
    form1_->findChild<QLineEdit*>("Edit1")->setText("0" + sep + "05");
    form1_->findChild<QLineEdit*>("Edit2")->setText("200");
    Click(form1_, "Button2");
    QVERIFY(watcher_->Seen().isEmpty());
    const QByteArray first = ReadAll(dir.filePath("graph0.bmp"));
    QVERIFY(!first.isEmpty());
    QCOMPARE(ReadAll(dir.filePath("graph1.bmp")), first);
  }

  // A failed save redraws grid and curve as a successful one does, and only then shows
  // its error: the picture behind the box is already the redrawn one.
  void FailedExportRedrawsBeforeTheErrorBox_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("Redraw") << 0;
    QTest::newRow("Overlay") << 1;
  }
  void FailedExportRedrawsBeforeTheErrorBox() {
    QFETCH(int, mode);
    QTemporaryDir dir;
    auto* exportDirectory = form1_->findChild<QLineEdit*>("Edit6");
    exportDirectory->setText(dir.path() + "/");
    Choose(form1_, "ComboBox1", mode);
    EnterOscillator(form1_);
    Click(form1_, "BitBtn1");
    Click(form1_, "Button2");
    QVERIFY(watcher_->Seen().isEmpty());
    const QImage afterExport = Rgb(form1_->Picture().Image());
    QImage behindTheBox;
    watcher_->WhileShown([&] { behindTheBox = Rgb(form1_->Picture().Image()); });
    exportDirectory->setText(dir.filePath("no-such-dir") + "/");
    Click(form1_, "Button2");
    QCOMPARE(watcher_->Seen().size(), 1);
    QCOMPARE(watcher_->Seen().front().icon, QMessageBox::Critical);
    QCOMPARE(behindTheBox, afterExport);
    QCOMPARE(Rgb(form1_->Picture().Image()), afterExport);
  }

  void ExportBeforeAnyDrawingDrawsTheGridAfterwards() {
    QTemporaryDir dir;
    form1_->findChild<QLineEdit*>("Edit6")->setText(dir.path() + "/");
    Click(form1_, "Button2");
    const QImage saved = Rgb(QImage(dir.filePath("graph0.bmp"), "BMP"));
    QCOMPARE(saved.size(), QSize(494, 452));
    QCOMPARE(CountColour(saved.copy(0, 0, 494, 422), Qt::white), 494 * 422);
    const QImage now = Rgb(form1_->Picture().Image());
    QCOMPARE(now.pixelColor(3, 3), torvik::plot::ButtonFaceColor());
    QCOMPARE(CountColour(now, Qt::red), 0);
  }

  void HelpDisablesTheMainWindowWhileShown_data() {
    QTest::addColumn<bool>("byOk");
    QTest::newRow("OK") << true;
    QTest::newRow("frame close") << false;
  }
  void HelpDisablesTheMainWindowWhileShown() {
    QFETCH(bool, byOk);
    for (int time = 0; time < 2; ++time) {
      Click(form1_, "BitBtn2");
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
    EnterOscillator(form1_);
    // Far more steps than the test could wait for: only the close ends this run.
    form1_->findChild<QLineEdit*>("Edit2")->setText("2000000000");
    watcher_->Answer(QMessageBox::Discard);  // the typed table is not kept
    QTimer::singleShot(0, form1_, [this] { form1_->close(); });
    Click(form1_, "BitBtn1");
    QVERIFY(form1_->StopRequested());
    QVERIFY(!form1_->isVisible());
    QVERIFY(!form1_->Picture().Exists());  // no hand-over
    QCOMPARE(watcher_->Seen().size(), 1);  // the question about the table only
  }

  // The view window analyses a run once the command that made it has ended, so a run's
  // hand-over is as short with the view window open as without it.
  void ViewWindowAnalysesAfterTheRun_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("panel");
    QTest::newRow("Счет") << "BitBtn1"
                          << "Готово";
    QTest::newRow("Y +") << "SpeedButton3"
                         << "Готово";  // the status of the run before
  }
  void ViewWindowAnalysesAfterTheRun() {
    QFETCH(QString, button);
    EnterOscillator(form1_);
    form1_->findChild<QLineEdit*>("Edit2")->setText("1000");
    Click(form1_, "BitBtn1");
    form1_->OpenViewWindow();
    TViewWindow* view = form1_->ViewWindow();
    QVERIFY(view && view->isVisible());
    struct Seen {
      bool running;
      QString panel;
    };
    std::vector<Seen> seen;
    view->SetAnalyser([&](const torvik::RunResult& run, char separator) {
      seen.push_back({form1_->Engine().Running(), Panel0(form1_)});
      return torvik::app::AnalyseForView(run, separator);
    });
    ClickHidden(form1_, button.toUtf8().constData());
    QCOMPARE(seen.size(), std::size_t{1});
    QVERIFY(!seen.front().running);
    QCOMPARE(seen.front().panel, QString("Готово"));
    QCOMPARE(view->Runs().back().StepCount, 1000);
  }

 private:
  std::unique_ptr<WindowSession> session_;
  TForm1* form1_ = nullptr;
  TForm2* form2_ = nullptr;
  MessageBoxWatcher* watcher_ = nullptr;
};

QTEST_MAIN(WindowCommandsTest)

#include "window_commands_test.moc"
