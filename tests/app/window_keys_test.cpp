// The main window as a desktop program: the keys of its commands and their tooltips, Esc
// and the progress of a long run, an equation file dropped onto the window or named on
// the command line, and Torvik's command line itself.

#include <fcntl.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app/Help_main.h"
#include "app/Torvik_Main.h"
#include "app/command_line.h"
#include "child_process.h"
#include "equations/edf_file.h"
#include "message_box_watcher.h"
#include "program_windows.h"

using torvik::app::CommandLine;
Q_DECLARE_METATYPE(CommandLine::Action)

namespace {

const QByteArray kOscillatorFile =
    "DEQ V7.S DEF\r\n[section 1]\r\n0\r\n1\r\n[section 2]\r\n-1\r\n0\r\n[section 3]\r\n1\r\n"
    "0\r\n[end]\r\n";
// Two orders, one coefficient: the load's own message.
const QByteArray kBadDataFile =
    "DEQ V7.S DEF\r\n[section 1]\r\n0\r\n1\r\n[section 2]\r\n-1\r\n[section 3]\r\n1\r\n"
    "0\r\n[end]\r\n";
const QString kBadDataMessage = QStringLiteral("Ошибка загрузки файла - неверные данные");

// The tests' entries are ASCII, the same in Windows-1251 and Latin-1.
QStringList Column(TForm1& form, torvik::equations::Column column) {
  QStringList texts;
  const auto& table = form.Table();
  for (int row = 0; row < table.Count(column); ++row) {
    const std::string_view entry = table.Entry(column, row);
    texts << QString::fromLatin1(entry.data(), static_cast<qsizetype>(entry.size()));
  }
  return texts;
}

// Runs the built Torvik; the offscreen platform in case the line gets past --help.
struct ProgramRun {
  int exitCode = -1;
  QString out;
  QString err;
};
ProgramRun RunProgram(const QStringList& arguments, bool withDisplay) {
  torvik::test::Launch launch;
  for (const QString& argument : arguments) launch.arguments.push_back(argument.toStdString());
  // Qt warns on standard error without one; the program's own lines are checked there.
  const QTemporaryDir runtimeDir;
  launch.environment = {
      {"XDG_RUNTIME_DIR", runtimeDir.path().toStdString()},
      {"DISPLAY", std::nullopt},
      {"WAYLAND_DISPLAY", std::nullopt},
      {"QT_QPA_PLATFORM", withDisplay ? std::optional<std::string>("offscreen") : std::nullopt}};
  launch.timeLimitMs = 30000;
  const torvik::test::Outcome outcome = torvik::test::RunToEnd(TORVIK_PROGRAM, launch);
  return {outcome.status, QString::fromStdString(outcome.out), QString::fromStdString(outcome.err)};
}

}  // namespace

class WindowKeysTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    windows_ = std::make_unique<ProgramWindows>();
    form1_ = windows_->main.get();
    form1_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form1_));
    watcher_ = std::make_unique<MessageBoxWatcher>();
    QVERIFY(dir_.isValid());
  }
  void cleanup() {
    watcher_.reset();
    windows_.reset();
  }

  void EnterInAnEntryBoxIsPlus_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("key");
    for (const char* box : {"Edit5", "Edit3", "Edit4"}) {
      QTest::addRow("%s, Return", box) << box << int(Qt::Key_Return);
      QTest::addRow("%s, keypad Enter", box) << box << int(Qt::Key_Enter);
    }
  }
  void EnterInAnEntryBoxIsPlus() {
    QFETCH(QString, box);
    QFETCH(int, key);
    Edit("Edit5")->setText("2");
    Edit("Edit3")->setText("-3");
    Edit("Edit4")->setText("4");
    Edit(box)->setFocus();
    QTest::keyClick(Edit(box), Qt::Key(key));
    QCOMPARE(Column(*form1_, torvik::equations::Column::Orders), QStringList{"2"});
    QCOMPARE(Column(*form1_, torvik::equations::Column::Coefficients), QStringList{"-3"});
    QCOMPARE(Column(*form1_, torvik::equations::Column::Initials), QStringList{"4"});
    // The same row again replaces its values, as "+" does.
    Edit("Edit3")->setText("5");
    QTest::keyClick(Edit(box), Qt::Key(key));
    QCOMPARE(Column(*form1_, torvik::equations::Column::Coefficients), QStringList{"5"});
  }

  // Only in the coefficient list, and only with a row selected there.
  void DeleteInTheCoefficientListIsMinus() {
    form1_->Table().SetRow("0", "-1", "1");
    form1_->Table().SetRow("1", "0", "0");
    QListView* coefficients = form1_->findChild<QListView*>("ListBox2");
    QListView* orders = form1_->findChild<QListView*>("ListBox1");

    coefficients->setFocus();
    QTest::keyClick(coefficients, Qt::Key_Delete);  // nothing selected
    QCOMPARE(form1_->Table().RowCount(), 2);

    orders->setFocus();
    orders->setCurrentIndex(orders->model()->index(0, 0));
    QTest::keyClick(orders, Qt::Key_Delete);
    QCOMPARE(form1_->Table().RowCount(), 2);

    coefficients->setFocus();
    coefficients->setCurrentIndex(coefficients->model()->index(0, 0));
    QTest::keyClick(coefficients, Qt::Key_Delete);
    QCOMPARE(Column(*form1_, torvik::equations::Column::Orders), QStringList{"1"});
    QVERIFY(watcher_->Seen().isEmpty());
  }

  void F9IsCount() {
    form1_->Table().SetRow("-1", "5", "0");
    Edit("Edit2")->setText("4");
    QTest::keyClick(form1_, Qt::Key_F9);
    QVERIFY(form1_->Engine().HasResult());
    QCOMPARE(form1_->Engine().LastResult().StepCount, 4);
    QCOMPARE(Panel(0), QString("Готово"));
    QVERIFY(watcher_->Seen().isEmpty());
  }

  void CtrlOAndCtrlSAreLoadAndSave() {
    const QString path = dir_.filePath("keys.edf");
    QList<QFileDialog::AcceptMode> asked;
    form1_->SetFileNameProvider([&](QFileDialog::AcceptMode mode) {
      asked << mode;
      return path;
    });
    form1_->Table().SetRow("0", "-1", "1");
    QTest::keyClick(form1_, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(asked, QList{QFileDialog::AcceptSave});
    QVERIFY(QFile::exists(path));

    form1_->Table().Clear();
    QTest::keyClick(form1_, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(asked, (QList{QFileDialog::AcceptSave, QFileDialog::AcceptOpen}));
    QCOMPARE(Column(*form1_, torvik::equations::Column::Coefficients), QStringList{"-1"});
    QVERIFY(watcher_->Seen().isEmpty());
  }

  void F1IsHelp() {
    QTest::keyClick(form1_, Qt::Key_F1);
    QVERIFY(windows_->help->isVisible());
    QVERIFY(!form1_->isEnabled());
    // The disabled window's keys are dead while help is shown.
    form1_->Table().SetRow("-1", "5", "0");
    QTest::keyClick(form1_, Qt::Key_F9);
    QVERIFY(!form1_->Engine().HasResult());
  }

  void TooltipsNameTheKeys_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("key");
    QTest::newRow("+") << "SpeedButton5"
                       << "Enter";
    QTest::newRow("-") << "SpeedButton8"
                       << "Delete";
    QTest::newRow("Счет") << "BitBtn1"
                          << "F9";
    QTest::newRow("Счет stops") << "BitBtn1"
                                << "Esc";
    QTest::newRow("Загрузить") << "SpeedButton6"
                               << "Ctrl+O";
    QTest::newRow("Сохранить") << "SpeedButton7"
                               << "Ctrl+S";
    QTest::newRow("Помощь") << "BitBtn2"
                            << "F1";
  }
  void TooltipsNameTheKeys() {
    QFETCH(QString, button);
    QFETCH(QString, key);
    const QString tip = form1_->findChild<QAbstractButton*>(button)->toolTip();
    QVERIFY2(tip.contains(QRegularExpression("\\b" + QRegularExpression::escape(key) + "\\b")),
             qPrintable(tip));
  }

  // Stopped at a yield as a close would stop it: no hand-over, so the picture and the
  // labels stay as the previous run left them, and the panels say so.
  void EscStopsALongRunAtItsNextYield() {
    form1_->Table().SetRow("-1", "5", "0");
    Edit("Edit2")->setText("4");
    QTest::keyClick(form1_, Qt::Key_F9);
    const QImage before = form1_->Picture().Image();
    const QString topBefore = Label("Label11")->text();

    form1_->Table().Clear();
    form1_->Table().SetRow("0", "-1", "1");
    form1_->Table().SetRow("1", "0", "0");
    Edit("Edit2")->setText("2000000000");  // only Esc ends this run within the test
    QString statusDuringRun;
    QTimer::singleShot(20, form1_, [&] {
      statusDuringRun = Panel(0);
      QTest::keyClick(form1_, Qt::Key_Escape);
    });
    QTest::keyClick(form1_, Qt::Key_F9);
    QCOMPARE(statusDuringRun, QString("Интегрирование..."));
    QCOMPARE(Panel(0), QString("Прервано"));
    QCOMPARE(Panel(4), QString());
    QCOMPARE(form1_->Picture().Image(), before);
    QCOMPARE(Label("Label11")->text(), topBefore);
    QCOMPARE(form1_->Engine().LastResult().StepCount, 4);
    QVERIFY(!form1_->StopRequested());
    QVERIFY(watcher_->Seen().isEmpty());

    // The stop was that run's: the next one runs to its end.
    Edit("Edit2")->setText("4");
    QTest::keyClick(form1_, Qt::Key_F9);
    QCOMPARE(Panel(0), QString("Готово"));
    QVERIFY(Label("Label11")->text() != topBefore);
  }

  void EscAtRestDoesNothing() {
    form1_->Table().SetRow("-1", "5", "0");
    Edit("Edit2")->setText("4");
    QTest::keyClick(form1_, Qt::Key_Escape);
    QCOMPARE(Panel(0), QString("Готово"));
    QVERIFY(!form1_->StopRequested());
    QTest::keyClick(form1_, Qt::Key_F9);  // not stopped by the earlier Esc
    QCOMPARE(Panel(0), QString("Готово"));
    QVERIFY(form1_->Engine().HasResult());
  }

  // The Y scale buttons run again too: Esc stops that run as it stops "Счет", and the stop
  // is that run's only. The stopped run leaves no plot to scale until the next "Счет".
  void EscStopsARunOfTheYScaleButtonsAndOnlyThatRun() {
    form1_->Table().SetRow("0", "-1", "1");
    form1_->Table().SetRow("1", "0", "0");
    Edit("Edit2")->setText("4");
    QTest::keyClick(form1_, Qt::Key_F9);
    const QString topBefore = Label("Label11")->text();
    auto* enlarge = form1_->findChild<QAbstractButton*>("SpeedButton3");

    Edit("Edit2")->setText("2000000000");  // only Esc ends this run within the test
    QTimer::singleShot(20, form1_, [&] { QTest::keyClick(form1_, Qt::Key_Escape); });
    enlarge->click();
    QCOMPARE(form1_->Engine().LastResult().StepCount, 4);
    QCOMPARE(Label("Label11")->text(), topBefore);
    QVERIFY(!form1_->StopRequested());

    enlarge->click();
    QCOMPARE(form1_->Engine().LastResult().StepCount, 4);
    // Overlay keeps the doubled range, so the labels show that the run went to its end.
    form1_->findChild<QComboBox*>("ComboBox1")->setCurrentIndex(1);
    Edit("Edit2")->setText("20000");
    QTest::keyClick(form1_, Qt::Key_F9);
    const QString topAfterRun = Label("Label11")->text();
    enlarge->click();
    QVERIFY(Label("Label11")->text() != topAfterRun);
    QVERIFY(watcher_->Seen().isEmpty());
  }

  // Panel 4 stays empty for the first half second, then shows the share of steps done
  // at the yields, growing; it is empty again once the run has stopped.
  void ProgressShowsAtTheYieldsOfALongRun() {
    form1_->Table().SetRow("0", "-1", "1");
    form1_->Table().SetRow("1", "0", "0");
    Edit("Edit2")->setText("2000000000");
    QStringList early;
    QStringList late;
    QElapsedTimer clock;
    QTimer sampler;
    sampler.setInterval(10);
    connect(&sampler, &QTimer::timeout, form1_, [&] {
      if (clock.elapsed() < 400) early << Panel(4);
      if (clock.elapsed() > 700) late << Panel(4);
      if (clock.elapsed() > 1200) QTest::keyClick(form1_, Qt::Key_Escape);
    });
    clock.start();
    sampler.start();
    QTest::keyClick(form1_, Qt::Key_F9);
    sampler.stop();
    QCOMPARE(Panel(0), QString("Прервано"));
    QCOMPARE(Panel(4), QString());
    QVERIFY(!early.isEmpty());
    QCOMPARE(early.filter(QRegularExpression(".")), QStringList());
    QVERIFY(!late.isEmpty());
    int previous = 0;
    for (const QString& text : late) {
      const QRegularExpressionMatch match = QRegularExpression("^(\\d{1,3})%$").match(text);
      QVERIFY2(match.hasMatch(), qPrintable(text));
      const int percent = match.captured(1).toInt();
      QVERIFY(percent >= previous && percent < 100);
      previous = percent;
    }
  }

  void DroppedEquationFileLoads() {
    const QString path = Write("dropped.EDF", kOscillatorFile);
    QVERIFY(form1_->acceptDrops());
    QVERIFY(Drop(Urls({QUrl::fromLocalFile(path)})));
    QCOMPARE(Column(*form1_, torvik::equations::Column::Orders), (QStringList{"0", "1"}));
    QVERIFY(watcher_->Seen().isEmpty());
  }

  // A name that is not UTF-8 travels percent-encoded in the URL and must lead to its file.
  void DroppedFileNamedInLatin1Loads() {
    const QByteArray name = QFile::encodeName(dir_.path()) + "/osc\xe9.edf";
    QFile file;
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0 && file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
    file.write(kOscillatorFile);
    file.close();
    const QUrl url = QUrl::fromEncoded("file://" + name.toPercentEncoding("/"));
    QVERIFY(Drop(Urls({url})));
    QVERIFY(watcher_->Seen().isEmpty());
    QCOMPARE(Column(*form1_, torvik::equations::Column::Orders), (QStringList{"0", "1"}));
  }

  // File managers send the path as text too, which an entry box would take as typed.
  void EquationFileDroppedOnAnEntryBoxIsTheWindows() {
    const QString path = Write("dropped.edf", kOscillatorFile);
    auto data = Urls({QUrl::fromLocalFile(path)});
    data->setText(path);
    QVERIFY(Drop(std::move(data), Edit("Edit3")));
    QCOMPARE(Edit("Edit3")->text(), QString("0"));
    QCOMPARE(Column(*form1_, torvik::equations::Column::Orders), (QStringList{"0", "1"}));
    // Plain text dropped there is still the box's.
    auto text = std::make_unique<QMimeData>();
    text->setText("7");
    Edit("Edit3")->clear();
    QVERIFY(Drop(std::move(text), Edit("Edit3")));
    QCOMPARE(Edit("Edit3")->text(), QString("7"));
  }

  void DropOfAnythingElseIsRefused_data() {
    QTest::addColumn<QList<QUrl>>("urls");
    const QString edf = Write("a.edf", kOscillatorFile);
    QTest::newRow("a text file") << QList{QUrl::fromLocalFile(Write("a.txt", kOscillatorFile))};
    QTest::newRow("two files") << QList{QUrl::fromLocalFile(edf), QUrl::fromLocalFile(edf)};
    QTest::newRow("not local") << QList{QUrl("https://example.org/a.edf")};
  }
  void DropOfAnythingElseIsRefused() {
    QFETCH(QList<QUrl>, urls);
    form1_->Table().SetRow("5", "5", "5");
    QVERIFY(!Drop(Urls(urls)));
    QCOMPARE(Column(*form1_, torvik::equations::Column::Orders), QStringList{"5"});
  }

  // A dropped file and one named at start load as "Загрузить" does, messages included.
  void OpenedFilesFailAsLoadDoes_data() {
    QTest::addColumn<bool>("dropped");
    QTest::newRow("dropped") << true;
    QTest::newRow("from the command line") << false;
  }
  void OpenedFilesFailAsLoadDoes() {
    QFETCH(bool, dropped);
    const QString bad = Write("bad.edf", kBadDataFile);
    const QString missing = dir_.filePath("missing.edf");
    form1_->Table().SetRow("5", "5", "5");
    for (const QString& path : {bad, missing}) {
      if (dropped)
        QVERIFY(Drop(Urls({QUrl::fromLocalFile(path)})));
      else
        form1_->OpenEquationFile(path);
    }
    QCOMPARE(watcher_->Seen().size(), 2);
    QCOMPARE(watcher_->Seen()[0].text, kBadDataMessage);
    QCOMPARE(watcher_->Seen()[0].icon, QMessageBox::NoIcon);
    QCOMPARE(watcher_->Seen()[1].icon, QMessageBox::Critical);
    QVERIFY2(watcher_->Seen()[1].text.startsWith("Cannot open file"),
             qPrintable(watcher_->Seen()[1].text));
    QCOMPARE(form1_->Table().RowCount(), 0);  // emptied by the bad data
  }

  void CommandLineForms_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Action>("action");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("error");
    using A = CommandLine::Action;
    QTest::newRow("nothing") << QStringList{} << A::Run << ""
                             << "";
    QTest::newRow("a file") << QStringList{"a.edf"} << A::Run << "a.edf"
                            << "";
    QTest::newRow("help") << QStringList{"--help"} << A::Help << ""
                          << "";
    QTest::newRow("version") << QStringList{"--version"} << A::Version << ""
                             << "";
    QTest::newRow("help wins") << QStringList{"a.edf", "--version", "--help"} << A::Help << ""
                               << "";
    QTest::newRow("dash file") << QStringList{"--", "--help"} << A::Run << "--help"
                               << "";
    QTest::newRow("lone dash") << QStringList{"-"} << A::Run << "-"
                               << "";
    QTest::newRow("unknown") << QStringList{"-x", "--help"} << A::Error << ""
                             << "Unknown option \"-x\".";
    QTest::newRow("two files") << QStringList{"a.edf", "b.edf"} << A::Error << ""
                               << "Only one equation file can be given.";
    QTest::newRow("file after --") << QStringList{"a.edf", "--", "b.edf"} << A::Error << ""
                                   << "Only one equation file can be given.";
  }
  void CommandLineForms() {
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, file);
    QFETCH(QString, error);
    const CommandLine line = torvik::app::ParseCommandLine(arguments);
    QCOMPARE(line.action, action);
    QCOMPARE(line.file, file);
    QCOMPARE(line.error, error);
  }

  // The program itself: --help and --version need no display; Qt's own options are
  // taken before the line is read; anything else is exit status 2 with the reason.
  void ProgramCommandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("withDisplay");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");  // all of it, or its start for the usage text
    QTest::addColumn<QString>("err");  // its first line
    const QString version = "Torvik " + torvik::app::ProgramVersion() + "\n";
    QTest::newRow("help") << QStringList{"--help"} << false << 0 << "Usage: Torvik [FILE.edf]\n"
                          << "";
    QTest::newRow("version") << QStringList{"--version"} << false << 0 << version << "";
    QTest::newRow("Qt option first")
        << QStringList{"-platform", "offscreen", "--version"} << true << 0 << version << "";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << true << 2 << ""
                                    << "Torvik: Unknown option \"--bogus\".\n";
    QTest::newRow("two files") << QStringList{"a.edf", "b.edf"} << true << 2 << ""
                               << "Torvik: Only one equation file can be given.\n";
    // A bad line is refused before Qt would need the display it cannot reach.
    QTest::newRow("unknown option, no display") << QStringList{"--bogus"} << false << 2 << ""
                                                << "Torvik: Unknown option \"--bogus\".\n";
    QTest::newRow("two files, no display") << QStringList{"a.edf", "b.edf"} << false << 2 << ""
                                           << "Torvik: Only one equation file can be given.\n";
    QTest::newRow("Qt options, then unknown, no display")
        << QStringList{"-display", ":77", "-style=fusion", "--reverse", "-x"} << false << 2 << ""
        << "Torvik: Unknown option \"-x\".\n";
    QTest::newRow("Qt option's value, then two files, no display")
        << QStringList{"-geometry", "100x100", "a.edf", "b.edf"} << false << 2 << ""
        << "Torvik: Only one equation file can be given.\n";
  }
  void ProgramCommandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, withDisplay);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const ProgramRun run = RunProgram(arguments, withDisplay);
    QCOMPARE(run.exitCode, exitCode);
    if (err.isEmpty()) {
      QCOMPARE(run.out, out.startsWith("Usage") ? torvik::app::UsageText() : out);
      QCOMPARE(run.err, QString());
    } else {
      QVERIFY2(run.err.startsWith(err), qPrintable(run.err));
      QVERIFY(run.err.contains("Usage: Torvik"));
      QCOMPARE(run.out, QString());
    }
  }

 private:
  QLineEdit* Edit(const QString& name) { return form1_->findChild<QLineEdit*>(name); }
  QLabel* Label(const QString& name) { return form1_->findChild<QLabel*>(name); }
  QString Panel(int k) { return Label(QString("StatusBar1Panel%1").arg(k))->text(); }

  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    return path;
  }

  static std::unique_ptr<QMimeData> Urls(const QList<QUrl>& urls) {
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    return data;
  }

  // A drag that enters the window and, when the window takes it, is dropped; true when it
  // was taken. The load comes after the drop, from the event loop.
  bool Drop(std::unique_ptr<QMimeData> data, QWidget* target = nullptr) {
    if (!target) target = form1_;
    const QPoint at(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QApplication::sendEvent(target, &drop);
    QCoreApplication::processEvents();
    return drop.isAccepted();
  }

  std::unique_ptr<ProgramWindows> windows_;
  TForm1* form1_ = nullptr;
  std::unique_ptr<MessageBoxWatcher> watcher_;
  QTemporaryDir dir_;
};

QTEST_MAIN(WindowKeysTest)
#include "window_keys_test.moc"
