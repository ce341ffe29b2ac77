// The main window and its equation file: the title names the file last loaded or saved
// and marks a change since; a close that would lose a change asks first; the file dialogs
// add the suffix to a name typed without one, ask before replacing, and offer every file.

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "window_driver.h"
#include "window_session.h"

namespace {

// Drives the main window through its equation file buttons and its close, and checks the title,
// the table, the bytes on disk and the message boxes that appeared. Qt Test runs init, one test
// row and cleanup in turn, so each row gets a new window session and a new folder. Modal boxes are
// answered by the session's watcher, and file names come either from a provider set on the window
// or from a real file dialog operated by NextFileDialog. Both must be arranged before the click or
// close that needs them, because a modal dialog blocks that call.
const QString kTitle = QStringLiteral("Интегратор V7 by Trelmor 'n' ZEL Software");
// One section per column of the table, one line per row: reading across the sections gives the
// rows (0, -1, 1) and (1, 0, 0). The save tests compare a written file with this byte for byte, so
// the CRLF line ends and the number format count too.
const QByteArray kOscillatorFile =
    "DEQ V7.S DEF\r\n[section 1]\r\n0\r\n1\r\n[section 2]\r\n-1\r\n0\r\n[section 3]\r\n1\r\n0\r\n"
    "[end]\r\n";

// Opened without QIODevice::Text, so the CRLF in `bytes` reaches the disk unchanged; an existing
// file is truncated. A failed QVERIFY records the failure but returns only from this helper, and
// the calling test goes on.
void Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// A file that cannot be opened reads as empty, so comparing the result with expected contents also
// fails when the file was never written.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Acts once on the next file dialog that opens, from inside its exec, as a user would.
class NextFileDialog : public QObject {
 public:
  // Create it before the click that opens the dialog: the click does not return while exec runs,
  // and the timer fires from exec's own event loop. The object must outlive that click.
  explicit NextFileDialog(std::function<void(QFileDialog*)> act) : act_(std::move(act)) {
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, [this] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      // The active modal widget may be missing or be a message box; the cast then gives null and
      // the next tick tries again.
      if (!dialog || !dialog->isVisible() || done_) return;
      // Set before act_ runs, since act_ can open a nested question whose event loop keeps this
      // timer ticking; a later tick must not act a second time.
      done_ = true;
      act_(dialog);
    });
    timer_.start();
  }
  bool Done() const { return done_; }

 private:
  QTimer timer_;
  std::function<void(QFileDialog*)> act_;
  bool done_ = false;
};

// Types `name` into the dialog's name box in `directory` and presses its accept button;
// a dialog that stays open after that (a replacement refused) is cancelled.
void TypeAndAccept(QFileDialog* dialog, const QString& directory, const QString& name) {
  dialog->setDirectory(directory);
  // "fileNameEdit" is the object name inside Qt's own widget dialog; a native platform dialog has
  // no such child, and the lookup would give null.
  dialog->findChild<QLineEdit*>("fileNameEdit")->setText(name);
  // accept() is protected in QFileDialog, so it is called by name through the meta-object. The
  // direct connection makes it finish, any replace question included, before the visibility check
  // below.
  QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);  // its accept button
  // Without this, a dialog left open would keep exec, and with it the test, waiting forever.
  if (dialog->isVisible()) dialog->reject();
}

// What the user does before looking at the title.
enum class Action { None, Plus, Minus, FailedLoad, NotAnEquation, BadData, SaveAgain };

}  // namespace

// Lets Action be a QTest data column. The macro specialises a Qt template, so it has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Action)

class EquationFileTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The file dialogs keep their history in the user's configuration: not this user's.
    QVERIFY(config_.isValid());
    // Set once here, ahead of the first init(), so that no window or file dialog exists before the
    // paths are redirected.
    qputenv("XDG_CONFIG_HOME", config_.filePath("config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", config_.filePath("data").toLocal8Bit());
  }
  void init() {
    session_ = std::make_unique<WindowSession>();
    form1_ = session_->windows->main.get();
    watcher_ = session_->watcher.get();
    QVERIFY(session_->exposed);
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
  }
  // The windows go before the folder whose files they were using.
  void cleanup() {
    session_.reset();
    folder_.reset();
  }

  void TitleNamesTheFileAndMarksChanges_data() {
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("title");  // %t: the window's own title
    QTest::newRow("loaded") << Action::None << "%t — осциллятор.edf";
    QTest::newRow("a row entered") << Action::Plus << "%t — осциллятор.edf*";
    QTest::newRow("a row deleted") << Action::Minus << "%t — осциллятор.edf*";
    QTest::newRow("a load that failed") << Action::FailedLoad << "%t — осциллятор.edf";
    QTest::newRow("not an equation file") << Action::NotAnEquation << "%t — осциллятор.edf";
    // The table was emptied; it holds nothing of the file that failed.
    QTest::newRow("bad data") << Action::BadData << "%t — осциллятор.edf*";
    QTest::newRow("changed, then saved under a name without a suffix")
        << Action::SaveAgain << "%t — копия";
  }
  void TitleNamesTheFileAndMarksChanges() {
    QFETCH(Action, action);
    QFETCH(QString, title);
    QCOMPARE(form1_->windowTitle(), kTitle);
    const QString file = folder_->filePath("осциллятор.edf");
    Write(file, kOscillatorFile);
    form1_->OpenEquationFile(file);
    QString other = folder_->filePath("other.edf");
    // Captures `other` by reference, so the SaveAgain case can redirect the next answer just by
    // assigning to it.
    form1_->SetFileNameProvider([&](QFileDialog::AcceptMode) { return other; });
    switch (action) {
      case Action::None:
        break;
      case Action::Plus:
        Enter(form1_, "2", "1", "0");
        break;
      case Action::Minus: {
        auto* list = form1_->findChild<QListView*>("ListBox2");
        list->selectionModel()->select(list->model()->index(0, 0),
                                       QItemSelectionModel::ClearAndSelect);
        Click(form1_, "SpeedButton8");
        QCOMPARE(form1_->Table().RowCount(), 1);
        break;
      }
      case Action::FailedLoad:
        Click(form1_, "SpeedButton6");  // other.edf does not exist
        QCOMPARE(watcher_->Seen().size(), 1);
        break;
      case Action::NotAnEquation:
        Write(other, "not an equation\r\n");
        Click(form1_, "SpeedButton6");
        break;
      // The header is valid but section 1 has one value and the other two have none, so the loader
      // gets past recognising the file and fails on its data. Unlike NotAnEquation, this costs the
      // table its two rows, hence the star beside the old name.
      case Action::BadData:
        Write(other, "DEQ V7.S DEF\r\n[section 1]\r\n0\r\n[section 2]\r\n[section 3]\r\n[end]\r\n");
        Click(form1_, "SpeedButton6");
        QCOMPARE(form1_->Table().RowCount(), 0);
        break;
      case Action::SaveAgain:
        Enter(form1_, "2", "1", "0");
        // The provider stands in for the dialog, and it is the dialog that adds a suffix; the name
        // is therefore used as it is and the title shows "копия" without ".edf".
        other = folder_->filePath("копия");
        Click(form1_, "SpeedButton7");
        QVERIFY(QFile::exists(other));
        break;
    }
    QCOMPARE(form1_->windowTitle(), QString(title).replace("%t", kTitle));
  }

  // A table typed in and never saved has no file to name.
  void TitleWithoutAFileIsTheWindowsOwn() {
    EnterOscillator(form1_);
    QCOMPARE(form1_->windowTitle(), kTitle);
  }

  void CloseAsksWhenAChangeWouldBeLost_data() {
    QTest::addColumn<QString>("table");   // "typed", "loaded", "loaded, changed", "emptied"
    QTest::addColumn<int>("answer");      // QMessageBox::StandardButton
    QTest::addColumn<QString>("saveAs");  // the save dialog's answer; empty: cancelled
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    // Marks the rows where no question may appear; for them the test requires that the watcher saw
    // no box at all.
    const int none = QMessageBox::NoButton;
    QTest::newRow("nothing typed") << "" << none << "" << false << true;
    QTest::newRow("typed, then emptied") << "emptied" << none << "" << false << true;
    QTest::newRow("loaded, unchanged") << "loaded" << none << "" << false << true;
    QTest::newRow("typed, not saved") << "typed" << int{QMessageBox::Discard} << "" << true << true;
    QTest::newRow("typed, close cancelled")
        << "typed" << int{QMessageBox::Cancel} << "" << true << false;
    QTest::newRow("typed, saved") << "typed" << int{QMessageBox::Save} << "saved.edf" << true
                                  << true;
    QTest::newRow("typed, save dialog cancelled")
        << "typed" << int{QMessageBox::Save} << "" << true << false;
    // The directory is never created, so the file cannot be opened for writing.
    QTest::newRow("typed, save failed")
        << "typed" << int{QMessageBox::Save} << "no-such-dir/saved.edf" << true << false;
    QTest::newRow("loaded, changed, not saved")
        << "loaded, changed" << int{QMessageBox::Discard} << "" << true << true;
  }
  void CloseAsksWhenAChangeWouldBeLost() {
    QFETCH(QString, table);
    QFETCH(int, answer);
    QFETCH(QString, saveAs);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    if (table.startsWith("loaded")) {
      Write(folder_->filePath("oscillator.edf"), kOscillatorFile);
      form1_->OpenEquationFile(folder_->filePath("oscillator.edf"));
    }
    if (table == "typed" || table == "emptied") EnterOscillator(form1_);
    if (table == "loaded, changed") Enter(form1_, "0", "-4", "1");
    if (table == "emptied") {
      auto* list = form1_->findChild<QListView*>("ListBox2");
      // Row 0 is deleted twice: after the first deletion the second row has moved up into its
      // place.
      for (int row = 0; row < 2; ++row) {
        list->selectionModel()->select(list->model()->index(0, 0),
                                       QItemSelectionModel::ClearAndSelect);
        Click(form1_, "SpeedButton8");
      }
      QCOMPARE(form1_->Table().RowCount(), 0);
    }
    // A null path is how the provider reports a cancelled save dialog.
    const QString path = saveAs.isEmpty() ? QString() : folder_->filePath(saveAs);
    form1_->SetFileNameProvider([&](QFileDialog::AcceptMode) { return path; });
    // Chosen in advance, because close() does not return until its question has been answered.
    watcher_->Answer(static_cast<QMessageBox::StandardButton>(answer));

    QCOMPARE(form1_->close(), closed);
    QCOMPARE(form1_->isVisible(), !closed);
    const QList<SeenBox>& seen = watcher_->Seen();
    if (!asked) {
      QVERIFY(seen.isEmpty());
      return;
    }
    QVERIFY(!seen.isEmpty());
    QCOMPARE(seen.front().title, QString("Интегратор V7"));
    QCOMPARE(seen.front().text, QString("Сохранить изменения в уравнении?"));
    QCOMPARE(seen.front().icon, QMessageBox::Question);
    QStringList buttons = seen.front().buttons;
    // Sorted so that the check does not depend on the order in which the buttons are listed.
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"Не сохранять", "Отмена", "Сохранить"}));
    // A failed save shows its error and keeps the window; a good one wrote the table.
    QCOMPARE(seen.size(), saveAs.startsWith("no-such-dir") ? 2 : 1);
    // Only the "typed, saved" row gets here: the other two Save rows leave the window open.
    if (closed && answer == QMessageBox::Save) QCOMPARE(ReadAll(path), kOscillatorFile);
  }

  // The real dialogs, driven as a user would.
  void SaveDialogAddsTheSuffix_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("no suffix") << "осциллятор"
                               << "осциллятор.edf";
    QTest::newRow("the suffix typed") << "b.edf"
                                      << "b.edf";
    QTest::newRow("another suffix") << "c.txt"
                                    << "c.txt";
  }
  void SaveDialogAddsTheSuffix() {
    QFETCH(QString, typed);
    QFETCH(QString, written);
    EnterOscillator(form1_);
    QStringList filters;
    NextFileDialog dialog([&](QFileDialog* d) {
      // Read while the dialog is open; once the click has returned, it may no longer exist.
      filters = d->nameFilters();
      TypeAndAccept(d, folder_->path(), typed);
    });
    Click(form1_, "SpeedButton7");
    QVERIFY(dialog.Done());
    QCOMPARE(filters, (QStringList{"Определение уравнения (*.edf)", "Все файлы (*)"}));
    QCOMPARE(ReadAll(folder_->filePath(written)), kOscillatorFile);
    QCOMPARE(form1_->windowTitle(), kTitle + " — " + written);
    QVERIFY(watcher_->Seen().isEmpty());
  }

  void SaveDialogAsksBeforeReplacing_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("replace") << int{QMessageBox::Yes} << true;
    QTest::newRow("keep") << int{QMessageBox::No} << false;
  }
  // The name is typed as "taken" while the file on disk is "taken.edf", so the question appears
  // only if the suffix is added before the check for an existing file. On No the dialog stays
  // open, TypeAndAccept cancels it, and the old bytes must remain.
  void SaveDialogAsksBeforeReplacing() {
    QFETCH(int, answer);
    QFETCH(bool, replaced);
    const QString path = folder_->filePath("taken.edf");
    Write(path, "old");
    EnterOscillator(form1_);
    watcher_->Answer(static_cast<QMessageBox::StandardButton>(answer));
    NextFileDialog dialog([&](QFileDialog* d) { TypeAndAccept(d, folder_->path(), "taken"); });
    Click(form1_, "SpeedButton7");
    QVERIFY(dialog.Done());
    QCOMPARE(watcher_->Seen().size(), 1);
    QCOMPARE(ReadAll(path), replaced ? kOscillatorFile : QByteArray("old"));
  }

  // The open dialog lists every file on request: an equation file under another name.
  void OpenDialogOffersEveryFile() {
    Write(folder_->filePath("oscillator.txt"), kOscillatorFile);
    QStringList filters;
    NextFileDialog dialog([&](QFileDialog* d) {
      filters = d->nameFilters();
      // With the default *.edf filter the .txt file would not be listed.
      d->selectNameFilter("Все файлы (*)");
      TypeAndAccept(d, folder_->path(), "oscillator.txt");
    });
    Click(form1_, "SpeedButton6");
    QVERIFY(dialog.Done());
    QCOMPARE(filters, (QStringList{"Определение уравнения (*.edf)", "Все файлы (*)"}));
    QCOMPARE(form1_->Table().RowCount(), 2);
    QCOMPARE(form1_->windowTitle(), kTitle + " — oscillator.txt");
  }

 private:
  QTemporaryDir config_;
  std::unique_ptr<QTemporaryDir> folder_;  // where the files go, fresh for each test
  std::unique_ptr<WindowSession> session_;
  // Borrowed from session_, as is watcher_: both are set in init() and are valid only until
  // cleanup().
  TForm1* form1_ = nullptr;
  MessageBoxWatcher* watcher_ = nullptr;
};

QTEST_MAIN(EquationFileTest)

#include "equation_file_test.moc"
