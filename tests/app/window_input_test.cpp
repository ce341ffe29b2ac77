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
#include <memory>

#include "app/Help_main.h"
#include "app/Torvik_Main.h"
#include "type_text.h"
#include "window_driver.h"

class WindowInputTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    window_ = std::make_unique<TForm1>();
    form1_ = window_.get();
    form1_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form1_));
  }
  void cleanup() { window_.reset(); }

  // Which index the program reads after the user's action on a combo box.
  void ComboIndexFollowsTheUser_data() {
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    for (const char* combo : {"ComboBox1", "ComboBox2"}) {
      auto row = [combo](const char* what, const char* action, int index, const QString& text) {
        QTest::addRow("%s %s", combo, what) << QString(combo) << QString(action) << index << text;
      };
      const QString first = combo == QByteArray("ComboBox1") ? "Перерисовка" : "Прямоугольник";
      const QString second = combo == QByteArray("ComboBox1") ? "Наложение" : "Трапеция";
      row("typed text", "type:abc", -1, first + "abc");
      row("typed text of an item, Enter", "clear;type:" + second.toUtf8() + ";enter", -1, second);
      row("typed text, focus lost", "type:x;unfocus", -1, first + "x");
      row("one character deleted", "backspace", -1, first.chopped(1));
      row("second item chosen", "down", 1, second);
      row("typed, then first item chosen", "type:x;popup:0", 0, first);
      row("typed, then second item chosen", "type:x;popup:1", 1, second);
      row("second then first chosen", "down;up", 0, first);
    }
  }
  void ComboIndexFollowsTheUser() {
    QFETCH(QString, combo);
    QFETCH(QString, action);
    QFETCH(int, index);
    QFETCH(QString, text);
    auto* box = form1_->findChild<QComboBox*>(combo);
    box->setFocus();
    box->lineEdit()->end(false);
    for (const QString& step : action.split(';')) {
      if (step.startsWith("type:")) {
        TypeText(box->lineEdit(), step.mid(5));
      } else if (step == "clear") {
        box->lineEdit()->selectAll();
        QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
      } else if (step == "enter") {
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
      } else if (step == "unfocus") {
        form1_->findChild<QLineEdit*>("Edit2")->setFocus();
      } else if (step == "backspace") {
        QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);
      } else if (step == "down") {
        QTest::keyClick(box, Qt::Key_Down);
      } else if (step == "up") {
        QTest::keyClick(box, Qt::Key_Up);
      } else if (step.startsWith("popup:")) {
        box->showPopup();
        QAbstractItemView* view = box->view();
        QVERIFY(QTest::qWaitForWindowExposed(view->window()));
        const QModelIndex item = view->model()->index(step.mid(6).toInt(), 0);
        const QPoint centre = view->visualRect(item).center();
        QTest::mouseMove(view->viewport(), centre);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
        QTRY_VERIFY(!view->isVisible());
      }
    }
    const int read = combo == "ComboBox1" ? form1_->DisplayModeIndex() : form1_->MethodIndex();
    QCOMPARE(read, index);
    QCOMPARE(box->currentText(), text);
    QCOMPARE(box->count(), 2);  // nothing is ever inserted
  }

  void PlusAddsOrReplacesRows() {
    // Untouched entry boxes: the row ("0", "0", "0").
    Click(form1_, "SpeedButton5");
    QCOMPARE(Rows(), (QList<QStringList>{{"0", "0", "0"}}));
    Click(form1_, "SpeedButton5");
    QCOMPARE(Rows(), (QList<QStringList>{{"0", "0", "0"}}));
    Enter(form1_, "1", "-2,5", "3");
    QCOMPARE(Rows(), (QList<QStringList>{{"0", "0", "0"}, {"1", "-2,5", "3"}}));
    Enter(form1_, "0", "a", "b");
    QCOMPARE(Rows(), (QList<QStringList>{{"0", "a", "b"}, {"1", "-2,5", "3"}}));
    Enter(form1_, "01", "п", "й");
    QCOMPARE(Rows(), (QList<QStringList>{{"0", "a", "b"}, {"1", "-2,5", "3"}, {"01", "п", "й"}}));
    // The entry boxes keep their texts; the table holds Windows-1251.
    QCOMPARE(form1_->findChild<QLineEdit*>("Edit3")->text(), QString("п"));
    QCOMPARE(form1_->Table().CoefficientText(2), std::string_view("\xEF"));
  }

  void MinusDeletesTheSelectedCoefficientsRow() {
    Enter(form1_, "0", "a", "b");
    Enter(form1_, "1", "c", "d");
    Enter(form1_, "2", "e", "f");
    Click(form1_, "SpeedButton8");  // nothing selected
    QCOMPARE(Rows().size(), 3);
    Select("ListBox1", 1);
    Select("ListBox3", 2);
    Click(form1_, "SpeedButton8");  // only the coefficients' selection counts
    QCOMPARE(Rows().size(), 3);
    Select("ListBox2", 1);
    QVERIFY(List("ListBox1")->selectionModel()->isRowSelected(1, {}));  // selections apart
    Click(form1_, "SpeedButton8");
    QCOMPARE(Rows(), (QList<QStringList>{{"0", "a", "b"}, {"2", "e", "f"}}));
    QVERIFY(!List("ListBox2")->selectionModel()->hasSelection());
    Click(form1_, "SpeedButton8");  // no new selection: nothing
    QCOMPARE(Rows().size(), 2);
  }

  void MinusOnAnEmptyTableDoesNothing() {
    Click(form1_, "SpeedButton8");
    QCOMPARE(Rows().size(), 0);
  }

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

  void ListsAndScrollBarScrollApart() {
    for (int i = 0; i < 100; ++i) Enter(form1_, QString::number(i), "c", "d");
    QListView* coefficients = List("ListBox2");
    QTRY_VERIFY(coefficients->verticalScrollBar()->maximum() > 30);
    coefficients->verticalScrollBar()->setValue(30);
    QCOMPARE(List("ListBox1")->verticalScrollBar()->value(), 0);
    QCOMPARE(List("ListBox3")->verticalScrollBar()->value(), 0);
    auto* scrollBar = form1_->findChild<QScrollBar*>("ScrollBar1");
    QCOMPARE(scrollBar->value(), 0);
    scrollBar->setValue(scrollBar->maximum());
    QCOMPARE(List("ListBox1")->verticalScrollBar()->value(), 0);
    QCOMPARE(coefficients->verticalScrollBar()->value(), 30);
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
    box->clear();
    box->setFocus();
    TypeText(box, QString::fromUtf8("1漢ж€ẞ№"));
    QCOMPARE(box->text(), QString::fromUtf8("1ж€№"));
  }

  // A line break or end-of-file mark inside an entry would not read back from a saved
  // table, so a paste holding one is refused whole.
  void EntryBoxesRefusePastedLineBreaks_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("pasted");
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
    box->end(false);
    QGuiApplication::clipboard()->setText(pasted);
    QCOMPARE(QGuiApplication::clipboard()->text(), pasted);
    box->paste();
    QCOMPARE(box->text(), QString("7"));
    // Inserted in one piece at the cursor, the validator has the same say.
    box->insert(pasted);
    QCOMPARE(box->text(), QString("7"));
    Click(form1_, "SpeedButton5");
    QCOMPARE(form1_->Table().RowCount(), 1);
    for (std::string_view text : {form1_->Table().OrderText(0), form1_->Table().CoefficientText(0),
                                  form1_->Table().InitialText(0)})
      QVERIFY2(text.find_first_of("\r\n\x1a") == std::string_view::npos, std::string(text).c_str());
  }

 private:
  QListView* List(const char* name) { return form1_->findChild<QListView*>(name); }
  void Select(const char* name, int row) {
    QListView* list = List(name);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(row, 0)).center());
  }
  // The table as the three list views show it.
  QList<QStringList> Rows() {
    QList<QStringList> rows;
    const int count = List("ListBox1")->model()->rowCount();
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
  TForm1* form1_ = nullptr;
};

QTEST_MAIN(WindowInputTest)

#include "window_input_test.moc"
