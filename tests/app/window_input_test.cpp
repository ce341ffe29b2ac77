// The user's input: the combo boxes' item index, the table's "+" and "-" through the
// three list views, the entry boxes' character set.

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <memory>

#include "app/Help_main.h"
#include "app/Torvik_Main.h"
#include "type_text.h"
#include "window_driver.h"

// Drives a fresh main window per test with real key presses, clicks, wheel events and pastes, then
// reads the outcome back through the form's accessors and the widgets. Qt Test pairs a test with
// the _data slot of the same name and runs it once for each row, with init and cleanup around each
// run. Table tests fill rows through Enter and Click, pick them with Select, and compare what Rows
// reads from the three list views. Scrolling tests end in ExpectSameTopRow, which holds the three
// lists and ScrollBar1 to one top row. The form updates ranges and layouts from the event loop, so
// such checks wait with QTRY macros.
class WindowInputTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    window_ = std::make_unique<TForm1>();
    form1_ = window_.get();
    form1_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form1_));
  }
  // Destroys the form, leaving form1_ dangling until the next init sets it again.
  void cleanup() { window_.reset(); }

  // Which index the program reads after the user's action on a combo box: the boxes take
  // no typed text, a typed letter selects the item it begins.
  void ComboIndexFollowsTheUser_data() {
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("index");
    // Both boxes go through the same actions; the box's name leads the row's name, so the data
    // tags stay distinct.
    for (const char* combo : {"ComboBox1", "ComboBox2"}) {
      auto row = [combo](const char* what, const QString& action, int index) {
        QTest::addRow("%s %s", combo, what) << QString(combo) << action << index;
      };
      // Comparing with a QByteArray compares the characters; two plain char pointers would compare
      // addresses.
      const QString first = combo == QByteArray("ComboBox1") ? "Перерисовка" : "Прямоугольник";
      const QString second = combo == QByteArray("ComboBox1") ? "Наложение" : "Трапеция";
      row("first letter of the second item", "type:" + second.left(1), 1);
      // Moves off the first item beforehand, since index 0 is also where an untouched box stands
      // and would prove nothing.
      row("whole text of the first item typed", "down;type:" + first, 0);
      row("whole text of the second item typed", "type:" + second, 1);
      row("letter of no item", "type:x", 0);
      row("letter of no item after the second", "down;type:x", 1);
      row("deleting keys", "down;backspace;delete", 1);
      row("second item chosen", "down", 1);
      row("second then first chosen", "down;up", 0);
      row("second item from the list", "popup:1", 1);
      row("first item from the list", "down;popup:0", 0);
    }
  }
  // An action is a list of steps split at semicolons and played in order on one box. For
  // "down;type:x" the Down key goes to index 1, then x begins no item, so the index expected is
  // still 1.
  void ComboIndexFollowsTheUser() {
    QFETCH(QString, combo);
    QFETCH(QString, action);
    QFETCH(int, index);
    auto* box = form1_->findChild<QComboBox*>(combo);
    box->setFocus();
    for (const QString& step : action.split(';')) {
      if (step.startsWith("type:")) {
        // Skips the five characters of "type:", as mid(6) below skips those of "popup:" to leave
        // the item's number.
        TypeText(box, step.mid(5));
      } else if (step == "backspace") {
        QTest::keyClick(box, Qt::Key_Backspace);
      } else if (step == "delete") {
        QTest::keyClick(box, Qt::Key_Delete);
      } else if (step == "down") {
        QTest::keyClick(box, Qt::Key_Down);
      } else if (step == "up") {
        QTest::keyClick(box, Qt::Key_Up);
      } else if (step.startsWith("popup:")) {
        // The list opens as a window of its own, so the test waits until it is exposed before it
        // takes an item's place as the target of a click.
        box->showPopup();
        QAbstractItemView* view = box->view();
        QVERIFY(QTest::qWaitForWindowExposed(view->window()));
        const QModelIndex item = view->model()->index(step.mid(6).toInt(), 0);
        const QPoint centre = view->visualRect(item).center();
        QTest::mouseMove(view->viewport(), centre);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
        // The list may close only after further events; the index is read once it is gone.
        QTRY_VERIFY(!view->isVisible());
      }
    }
    if (combo == "ComboBox1") {
      QCOMPARE(form1_->DisplayModeIndex(), index);
    } else {
      // The form reports a method, not an index, so the expected index goes through the same
      // mapping.
      QCOMPARE(form1_->SelectedMethod(), torvik::MethodFromIndex(index));
    }
    QCOMPARE(box->currentText(), box->itemText(index));
    QCOMPARE(box->count(), combo == "ComboBox1" ? 2 : 5);  // nothing is ever inserted
  }

  void PlusAddsOrReplacesRows() {
    // Untouched entry boxes: the row ("0", "0", "0").
    Click(form1_, "SpeedButton5");
    // The second "+" below enters order "0" again, and the row count stays at 1: an order already
    // in the table has its row replaced.
    QCOMPARE(Rows(), (QList<QStringList>{{"0", "0", "0"}}));
    Click(form1_, "SpeedButton5");
    QCOMPARE(Rows(), (QList<QStringList>{{"0", "0", "0"}}));
    Enter(form1_, "1", "-2,5", "3");
    QCOMPARE(Rows(), (QList<QStringList>{{"0", "0", "0"}, {"1", "-2,5", "3"}}));
    Enter(form1_, "0", "a", "b");
    // The texts a and b go in as they are: "+" does not ask for numbers.
    QCOMPARE(Rows(), (QList<QStringList>{{"0", "a", "b"}, {"1", "-2,5", "3"}}));
    Enter(form1_, "01", "п", "й");
    // Orders are matched as text: "01" is not "0" or "1", so it makes a third row instead of
    // replacing one.
    QCOMPARE(Rows(), (QList<QStringList>{{"0", "a", "b"}, {"1", "-2,5", "3"}, {"01", "п", "й"}}));
    // The entry boxes keep their texts; the table holds Windows-1251.
    QCOMPARE(form1_->findChild<QLineEdit*>("Edit3")->text(), QString("п"));
    // The letter is one byte, EF, in Windows-1251, where UTF-8 would need two; index 2 is the row
    // just added.
    QCOMPARE(form1_->Table().CoefficientText(2), std::string_view("\xEF"));
  }

  void MinusDeletesTheSelectedCoefficientsRow() {
    Enter(form1_, "0", "a", "b");
    Enter(form1_, "1", "c", "d");
    Enter(form1_, "2", "e", "f");
    Click(form1_, "SpeedButton8");  // nothing selected
    QCOMPARE(Rows().size(), 3);
    // Rows 1 and 2 are selected in the two other lists, and "-" must ignore both.
    Select("ListBox1", 1);
    Select("ListBox3", 2);
    Click(form1_, "SpeedButton8");  // only the coefficients' selection counts
    QCOMPARE(Rows().size(), 3);
    Select("ListBox2", 1);
    QVERIFY(List("ListBox1")->selectionModel()->isRowSelected(1, {}));  // selections apart
    Click(form1_, "SpeedButton8");
    QCOMPARE(Rows(), (QList<QStringList>{{"0", "a", "b"}, {"2", "e", "f"}}));
    // The deletion also clears the selection, so a repeated "-" cannot take the row that moved up
    // into the gap.
    QVERIFY(!List("ListBox2")->selectionModel()->hasSelection());
    Click(form1_, "SpeedButton8");  // no new selection: nothing
    QCOMPARE(Rows().size(), 2);
  }

  void MinusOnAnEmptyTableDoesNothing() {
    Click(form1_, "SpeedButton8");
    QCOMPARE(Rows().size(), 0);
  }

  // The scroll range test divides the viewport's height by this same 13, so the two numbers have
  // to change together.
  void ListRowsAre13PixelsHigh() {
    Enter(form1_, "0", "a", "b");
    Enter(form1_, "1", "c", "d");
    for (const char* name : {"ListBox1", "ListBox2", "ListBox3"}) {
      QListView* list = List(name);
      const QRect first = list->visualRect(list->model()->index(0, 0));
      const QRect second = list->visualRect(list->model()->index(1, 0));
      QCOMPARE(first.height(), 13);
      QCOMPARE(second.top() - first.top(), 13);
    }
  }

  // Whatever scrolls one list, the three show the same rows and ScrollBar1 follows.
  void ListsScrollTogether_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("action");
    auto row = [](const char* what, const char* control, const char* action) {
      QTest::newRow(what) << QString(control) << QString(action);
    };
    row("wheel on the orders", "ListBox1", "wheel");
    row("wheel on the coefficients", "ListBox2", "wheel");
    row("End key in the orders", "ListBox1", "end");
    row("Page Down in the initial conditions", "ListBox3", "pagedown");
    row("coefficients' own bar", "ListBox2", "bar");
    row("initial conditions' own bar", "ListBox3", "bar");
    row("ScrollBar1 paged", "ScrollBar1", "bar");
    row("ScrollBar1 to its end", "ScrollBar1", "barend");
  }
  void ListsScrollTogether() {
    QFETCH(QString, control);
    QFETCH(QString, action);
    // Each order is a new text, so every call adds a row; a repeated order would only replace one.
    for (int i = 0; i < 100; ++i) Enter(form1_, QString::number(i), "c", "d");
    auto* scrollBar = form1_->findChild<QScrollBar*>("ScrollBar1");
    // The range follows the added rows with a delay. Waiting for more than 30 also leaves the
    // actions below room to scroll.
    QTRY_VERIFY(scrollBar->maximum() > 30);
    auto* list = form1_->findChild<QListView*>(control);
    // ScrollBar1 is no QListView, so for its rows the lookup gives null and the action goes to the
    // common bar.
    QScrollBar* bar = list ? list->verticalScrollBar() : scrollBar;
    if (action == "wheel") {
      const QPointF at = list->viewport()->rect().center();
      // An angle delta of -120 is one notch of a usual wheel, turned towards the user, which
      // scrolls down.
      QWheelEvent wheel(at, list->viewport()->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(list->viewport(), &wheel);
    } else if (action == "end") {
      // The click makes row 0 the current one, the place from which the End and Page Down keys
      // move.
      Select(control.toLatin1(), 0);
      QTest::keyClick(list, Qt::Key_End);
    } else if (action == "pagedown") {
      Select(control.toLatin1(), 0);
      QTest::keyClick(list, Qt::Key_PageDown);
      // The first press can stop on a row that is already in view; the second goes beyond it and
      // makes the list scroll.
      QTest::keyClick(list, Qt::Key_PageDown);
    } else if (action == "bar") {
      bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    } else if (action == "barend") {
      bar->triggerAction(QAbstractSlider::SliderToMaximum);
    }
    // Being above 0 shows that the action scrolled at all; how far is left open, and the lists
    // must agree with whatever value ScrollBar1 took.
    QTRY_VERIFY(scrollBar->value() > 0);
    ExpectSameTopRow(scrollBar->value());
  }

  // ScrollBar1's range is the rows that do not fit; at its end the last row shows whole.
  // Rows deleted at the bottom, or a new table, keep the three lists together.
  void ScrollBarRangeIsTheRowsThatDoNotFit() {
    auto* scrollBar = form1_->findChild<QScrollBar*>("ScrollBar1");
    for (int i = 0; i < 20; ++i) Enter(form1_, QString::number(i), "c", "d");
    // Handles pending events first: the maximum should stay 0, so a waiting macro would pass at
    // once and miss a late change.
    QTest::qWait(0);
    QCOMPARE(scrollBar->maximum(), 0);
    for (int i = 20; i < 60; ++i) Enter(form1_, QString::number(i), "c", "d");
    QTRY_VERIFY(scrollBar->maximum() > 0);
    QListView* coefficients = List("ListBox2");
    // Integer division drops a row that is cut off. A viewport 330 pixels high would fit 25 rows,
    // so 60 rows would give a maximum of 35 and a page step of 25.
    const int fit = coefficients->viewport()->height() / 13;
    QCOMPARE(scrollBar->minimum(), 0);
    QCOMPARE(scrollBar->maximum(), 60 - fit);
    QCOMPARE(scrollBar->pageStep(), fit);
    scrollBar->triggerAction(QAbstractSlider::SliderToMaximum);
    ExpectSameTopRow(60 - fit);
    for (const char* name : {"ListBox1", "ListBox2", "ListBox3"}) {
      QListView* view = List(name);
      // Row 59 is the last of 60. QRect::bottom() is the last pixel inside the rectangle, hence
      // the strict comparison with the height.
      const QRect last = view->visualRect(view->model()->index(59, 0));
      QVERIFY(last.top() >= 0 && last.bottom() < view->viewport()->height());
    }
    // The row count is read anew each time, so the rows deleted are 59 down to 55. Select clicks
    // where the row is drawn, which needs it in view: the jump to the end above sees to that.
    for (int i = 0; i < 5; ++i) {
      Select("ListBox2", form1_->Table().RowCount() - 1);
      Click(form1_, "SpeedButton8");
    }
    // The bar stood at the old maximum, which no longer exists, so its value has to come down with
    // the range: from 35 to 30 if 25 rows fit.
    QTRY_COMPARE(scrollBar->maximum(), 55 - fit);
    ExpectSameTopRow(55 - fit);
    // Clears the table itself, not through a button: the views and the bar must follow the data
    // whoever changes it.
    form1_->Table().Clear();
    QTRY_COMPARE(scrollBar->maximum(), 0);
    ExpectSameTopRow(0);
  }

  // The entry boxes take only what Windows-1251 can hold.
  void EntryBoxesRefuseCharactersOutsideTheCodePage_data() {
    QTest::addColumn<QString>("edit");
    for (const char* edit : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5"})
      QTest::newRow(edit) << QString(edit);
  }
  void EntryBoxesRefuseCharactersOutsideTheCodePage() {
    QFETCH(QString, edit);
    auto* box = form1_->findChild<QLineEdit*>(edit);
    // Removes the text the box starts with, so that the comparison sees only what was typed.
    box->clear();
    box->setFocus();
    // The code page has no place for 漢 and ẞ; it does hold ж, € and №. A refused character must
    // not stop those typed after it.
    TypeText(box, QString::fromUtf8("1漢ж€ẞ№"));
    QCOMPARE(box->text(), QString::fromUtf8("1ж€№"));
  }

  // A line break or end-of-file mark inside an entry would not read back from a saved
  // table, so a paste holding one is refused whole.
  void EntryBoxesRefusePastedLineBreaks_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("pasted");
    // Each text but the last also holds a harmless digit, so a box that dropped just the break
    // would show 71 or 712 instead of 7.
    const std::pair<const char*, QString> texts[] = {{"LF", "1\n2"},
                                                     {"CR", "1\r2"},
                                                     {"CR LF", "1\r\n2"},
                                                     {"EOF mark", "1\x1a"},
                                                     {"LF alone", "\n"}};
    for (const char* edit : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5"})
      for (const auto& [what, text] : texts)
        QTest::addRow("%s %s", edit, what) << QString(edit) << text;
  }
  void EntryBoxesRefusePastedLineBreaks() {
    QFETCH(QString, edit);
    QFETCH(QString, pasted);
    auto* box = form1_->findChild<QLineEdit*>(edit);
    box->setText("7");
    box->setFocus();
    // Puts the cursor after the 7 with nothing selected, so an accepted paste would add to the
    // text, not replace it.
    box->end(false);
    QGuiApplication::clipboard()->setText(pasted);
    // Makes sure the clipboard hands back the break unchanged; otherwise the paste below would not
    // test the refusal.
    QCOMPARE(QGuiApplication::clipboard()->text(), pasted);
    box->paste();
    QCOMPARE(box->text(), QString("7"));
    // Inserted in one piece at the cursor, the validator has the same say.
    box->insert(pasted);
    QCOMPARE(box->text(), QString("7"));
    Click(form1_, "SpeedButton5");
    // The boxes that were not pasted into still hold their starting texts, so "+" adds one row,
    // and its three texts are searched for the refused characters.
    QCOMPARE(form1_->Table().RowCount(), 1);
    for (std::string_view text : {form1_->Table().OrderText(0), form1_->Table().CoefficientText(0),
                                  form1_->Table().InitialText(0)})
      QVERIFY2(text.find_first_of("\r\n\x1a") == std::string_view::npos, std::string(text).c_str());
  }

 private:
  QListView* List(const char* name) { return form1_->findChild<QListView*>(name); }
  // The three lists and ScrollBar1 all stand at the given top row, and the lists show it
  // once laid out.
  void ExpectSameTopRow(int top) {
    // ScrollBar1 must already stand at the row when this is called; only the check of the drawn
    // rows waits.
    QCOMPARE(form1_->findChild<QScrollBar*>("ScrollBar1")->value(), top);
    for (const char* name : {"ListBox1", "ListBox2", "ListBox3"}) {
      QListView* view = List(name);
      QCOMPARE(view->verticalScrollBar()->value(), top);
      // In an empty list indexAt finds no item and returns an invalid index, whose row is -1.
      const int shown = view->model()->rowCount() > 0 ? top : -1;
      // The point (2, 2) lies inside the topmost row, so this checks what is laid out there, not
      // just the bar's number.
      QTRY_COMPARE(view->indexAt(QPoint(2, 2)).row(), shown);
    }
  }
  // Selects by a plain click at the row's centre, as the user would, so the row must be within the
  // viewport.
  void Select(const char* name, int row) {
    QListView* list = List(name);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(row, 0)).center());
  }
  // The table as the three list views show it.
  QList<QStringList> Rows() {
    QList<QStringList> rows;
    const int count = List("ListBox1")->model()->rowCount();
    // Lists of unequal length give a single one-cell row. It equals no table or row count the
    // tests expect, so the comparison fails and a table comparison shows the reason.
    for (const char* name : {"ListBox2", "ListBox3"})
      if (List(name)->model()->rowCount() != count) return {{"unequal counts"}};
    for (int r = 0; r < count; ++r) {
      QStringList row;
      for (const char* name : {"ListBox1", "ListBox2", "ListBox3"})
        row << List(name)->model()->index(r, 0).data().toString();
      rows << row;
    }
    return rows;
  }

  std::unique_ptr<TForm1> window_;
  // Borrowed from window_, which owns the form.
  TForm1* form1_ = nullptr;
};

// Supplies main with a QApplication and runs the slots. The class is declared in a .cpp file, so
// its moc output has to be included after it.
QTEST_MAIN(WindowInputTest)

#include "window_input_test.moc"
