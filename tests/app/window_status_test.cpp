// Panel 0 of the status bar says what the last command that writes it came to: a run or
// a scale button that failed reads "Ошибка" once its error box is closed, an export names
// the file it wrote, and either stays until the next such command.

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "window_driver.h"
#include "window_session.h"

namespace {

// A command that fails with an error box, and what puts the window right again.
struct FailedCommand {
  QStringList rows{};  // "order coefficient initial", entered in this order
  const char* edit = nullptr;
  QString editText{};
  const char* button = "";
  bool hidden = false;  // a scale button, which no mouse can reach
  QString message{};
  const char* mendEdit = nullptr;  // then this box gets mendText, or
  QString mendText{};
  QString mendRow{};  // this row is entered
};

void EnterRow(QWidget* window, const QString& row) {
  const QStringList fields = row.split(' ');
  Enter(window, fields[0], fields[1], fields[2]);
}

}  // namespace

Q_DECLARE_METATYPE(FailedCommand)

class WindowStatusTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    session_ = std::make_unique<WindowSession>();
    form1_ = session_->windows->main.get();
    watcher_ = session_->watcher.get();
    QVERIFY(session_->exposed);
  }
  void cleanup() { session_.reset(); }

  void FailedRunLeavesErrorUntilTheNextRun_data() {
    QTest::addColumn<FailedCommand>("c");
    const QStringList oscillator{"0 -1 1", "1 0 0"};
    QTest::newRow("step count that is no number")
        << FailedCommand{.rows = oscillator,
                         .edit = "Edit2",
                         .editText = "abc",
                         .button = "BitBtn1",
                         .message = "'abc' is not a valid integer value",
                         .mendEdit = "Edit2",
                         .mendText = "1000"};
    QTest::newRow("overflow") << FailedCommand{.rows = {"0 1E300 1"},
                                               .button = "BitBtn1",
                                               .message = "Floating point overflow",
                                               .mendRow = "0 -1 1"};
    QTest::newRow("scale button with a step that is no number")
        << FailedCommand{.rows = oscillator,
                         .edit = "Edit1",
                         .editText = "x",
                         .button = "SpeedButton1",
                         .hidden = true,
                         .message = "'x' is not a valid floating point value",
                         .mendEdit = "Edit1",
                         .mendText = "1"};
  }
  void FailedRunLeavesErrorUntilTheNextRun() {
    QFETCH(FailedCommand, c);
    for (const QString& row : c.rows) EnterRow(form1_, row);
    if (c.edit) form1_->findChild<QLineEdit*>(c.edit)->setText(c.editText);
    QString behindTheBox;
    watcher_->WhileShown([&] { behindTheBox = Panel0(form1_); });
    if (c.hidden)
      ClickHidden(form1_, c.button);
    else
      Click(form1_, c.button);
    QCOMPARE(watcher_->Seen().size(), 1);
    QCOMPARE(watcher_->Seen().front().text, c.message);
    QVERIFY(behindTheBox != "Ошибка");  // set once the box is closed
    QCOMPARE(Panel0(form1_), QString("Ошибка"));

    // A command that does not write the panel leaves it so; the next run sets it.
    if (c.mendEdit) form1_->findChild<QLineEdit*>(c.mendEdit)->setText(c.mendText);
    if (!c.mendRow.isEmpty()) EnterRow(form1_, c.mendRow);
    QCOMPARE(Panel0(form1_), QString("Ошибка"));
    form1_->findChild<QLineEdit*>("Edit2")->setText("1000");
    Click(form1_, "BitBtn1");
    QCOMPARE(watcher_->Seen().size(), 1);
    QCOMPARE(Panel0(form1_), QString("Готово"));
  }

  // The export names the file it wrote by its full path, also for a directory text that
  // is relative or empty.
  void ExportNamesTheFileWritten_data() {
    QTest::addColumn<QString>("directory");  // %dir: a fresh directory
    QTest::addColumn<QString>("written");    // %cwd: the working directory
    QTest::newRow("absolute directory") << "%dir/"
                                        << "%dir/graph0.bmp";
    QTest::newRow("empty directory text") << ""
                                          << "%cwd/graph0.bmp";
    QTest::newRow("relative directory") << "sub/"
                                        << "%cwd/sub/graph0.bmp";
  }
  void ExportNamesTheFileWritten() {
    QFETCH(QString, directory);
    QFETCH(QString, written);
    QTemporaryDir dir;
    QVERIFY(QDir::current().mkdir("sub"));
    const auto expand = [&](QString text) {
      return text.replace("%dir", dir.path()).replace("%cwd", QDir::currentPath());
    };
    form1_->findChild<QLineEdit*>("Edit6")->setText(expand(directory));
    EnterOscillator(form1_);
    Click(form1_, "BitBtn1");
    Click(form1_, "Button2");
    QVERIFY(watcher_->Seen().isEmpty());
    const QString path = expand(written);
    QVERIFY(QFileInfo(path).isFile());
    QCOMPARE(Panel0(form1_), "Сохранено: " + path);

    EnterOscillator(form1_);  // the table's commands leave the panel alone
    QCOMPARE(Panel0(form1_), "Сохранено: " + path);
    Click(form1_, "BitBtn1");
    QCOMPARE(Panel0(form1_), QString("Готово"));
  }

  // An export that writes nothing does not leave an earlier export's file name standing.
  void ExportThatWritesNothingReadsError_data() {
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("row");
    QTest::newRow("missing directory") << "%dir/no-such-dir/"
                                       << "";
    QTest::newRow("order above the model") << "%dir/"
                                           << "700 1 0";
  }
  void ExportThatWritesNothingReadsError() {
    QFETCH(QString, directory);
    QFETCH(QString, row);
    QTemporaryDir dir;
    auto* exportDirectory = form1_->findChild<QLineEdit*>("Edit6");
    exportDirectory->setText(dir.path() + "/");
    Click(form1_, "Button2");
    QVERIFY(Panel0(form1_).startsWith("Сохранено: "));
    exportDirectory->setText(QString(directory).replace("%dir", dir.path()));
    if (!row.isEmpty()) EnterRow(form1_, row);
    Click(form1_, "Button2");
    QCOMPARE(watcher_->Seen().size(), 1);
    QCOMPARE(Panel0(form1_), QString("Ошибка"));
  }

 private:
  std::unique_ptr<WindowSession> session_;
  TForm1* form1_ = nullptr;
  MessageBoxWatcher* watcher_ = nullptr;
};

QTEST_MAIN(WindowStatusTest)

#include "window_status_test.moc"
