// Keyboard and accessibility of the main window: the skin shows which control has the
// keyboard focus and the box of an unchecked check box; every control has an accessible
// name (its label's text), the entry boxes are their labels' buddies, and every button
// and the plot have a tooltip.

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <memory>
#include <utility>

#include "program_windows.h"

namespace {

// The name a screen reader is given: the control's own, else what Qt derives (a button's
// text). A combo box on X11 reports its current item as its name and its label through
// the buddy relation, so there the property is what counts.
QString AccessibleName(QWidget* widget) {
  if (!widget->accessibleName().isEmpty()) return widget->accessibleName();
  QAccessibleInterface* access = QAccessible::queryAccessibleInterface(widget);
  return access ? access->text(QAccessible::Name) : QString();
}

// The controls of the window a user can reach.
QList<QWidget*> Controls(QWidget* window) {
  QList<QWidget*> controls;
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(window) || widget->objectName().isEmpty()) continue;
    if (widget->focusPolicy() & Qt::TabFocus) controls << widget;
  }
  return controls;
}

}  // namespace

class WindowAccessTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    windows_ = std::make_unique<ProgramWindows>();
    form1_ = windows_->main.get();
    QVERIFY(QTest::qWaitForWindowExposed(form1_));
    form1_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form1_));
  }
  void cleanup() { windows_.reset(); }

  // Each control that takes the focus looks different with it: the buttons too.
  void FocusIsShownOnEveryControlThatTakesIt() {
    const QList<QWidget*> controls = Controls(form1_);
    QVERIFY(controls.size() >= 15);
    for (QWidget* control : controls) {
      QWidget* other = controls.front() == control ? controls.back() : controls.front();
      other->setFocus(Qt::TabFocusReason);
      QVERIFY(!control->hasFocus());
      const QImage without = control->grab().toImage();
      control->setFocus(Qt::TabFocusReason);
      QVERIFY2(control->hasFocus(), qPrintable(control->objectName()));
      const QImage with = control->grab().toImage();
      QVERIFY2(with != without, qPrintable(control->objectName()));
    }
  }

  // An unchecked check box shows the frame of its box, not just its caption.
  void UncheckedCheckBoxShowsItsBox() {
    auto* box = form1_->findChild<QCheckBox*>("CheckBox1");
    box->setChecked(false);
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator =
        box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QVERIFY(!indicator.isEmpty());
    // On the window, whose background shows through the box's transparent parts.
    const QImage drawn =
        form1_->grab(QRect(box->mapTo(form1_, indicator.topLeft()), indicator.size())).toImage();
    int dark = 0;
    for (int y = 0; y < drawn.height(); ++y)
      for (int x = 0; x < drawn.width(); ++x) dark += qGray(drawn.pixel(x, y)) < 128;
    QVERIFY2(dark >= 2 * (indicator.width() + indicator.height()) - 8,
             qPrintable(QString::number(dark)));
  }

  void EveryControlHasAnAccessibleName_data() {
    QTest::addColumn<QString>("name");
    const auto row = [](const char* control, const char* name) {
      QTest::newRow(control) << QString::fromUtf8(name);
    };
    row("ComboBox1", "Метод отображения");
    row("Edit6", "Каталог для экспорта:");
    row("Button2", "Экспорт");
    row("Edit1", "Период дискретизации");
    row("Edit2", "Время интегрирования");
    row("ComboBox2", "Метод интегрирования");
    row("CheckBox1", "Автоматический сброс сумматора");
    row("Button1", "Ручной сброс");
    row("ListBox1", "Порядок");
    row("ListBox2", "Коэффициент");
    row("ListBox3", "Нач. условие");
    row("Edit5", "Порядок");
    row("Edit3", "Коэффициент");
    row("Edit4", "Нач. условие");
    row("ScrollBar1", "Прокрутка таблицы");
    row("SpeedButton5", "Добавить строку");
    row("SpeedButton8", "Удалить выделенную строку");
    row("SpeedButton6", "Загрузить");
    row("SpeedButton7", "Сохранить");
    row("BitBtn1", "Счет");
    row("BitBtn2", "Помощь");
    row("PaintBox1", "График");
  }
  void EveryControlHasAnAccessibleName() {
    QFETCH(QString, name);
    auto* control = form1_->findChild<QWidget*>(QTest::currentDataTag());
    QVERIFY(control);
    QCOMPARE(AccessibleName(control), name);
  }

  // Also a control added later: none that takes the focus is nameless.
  void NoControlThatTakesTheFocusIsNameless() {
    for (QWidget* control : Controls(form1_))
      QVERIFY2(!AccessibleName(control).isEmpty(), qPrintable(control->objectName()));
  }

  void EntryBoxesAreTheirLabelsBuddies_data() {
    QTest::addColumn<QString>("control");
    QTest::newRow("Label6") << "ComboBox1";
    QTest::newRow("Label35") << "Edit6";
    QTest::newRow("Label1") << "Edit1";
    QTest::newRow("Label2") << "Edit2";
    QTest::newRow("Label5") << "ComboBox2";
    QTest::newRow("Label7") << "Edit5";
    QTest::newRow("Label8") << "Edit3";
    QTest::newRow("Label9") << "Edit4";
  }
  void EntryBoxesAreTheirLabelsBuddies() {
    QFETCH(QString, control);
    auto* label = form1_->findChild<QLabel*>(QTest::currentDataTag());
    QVERIFY(label);
    QVERIFY(label->buddy());
    QCOMPARE(label->buddy()->objectName(), control);
  }

  // The help window's text boxes are named by their headings.
  void HelpTextBoxesAreTheirHeadingsBuddies() {
    for (const auto& [heading, memo] : {std::pair{"Label1", "Memo1"}, std::pair{"Label2", "Memo2"},
                                        std::pair{"Label3", "Memo3"}}) {
      auto* label = windows_->help->findChild<QLabel*>(heading);
      QVERIFY(label->buddy());
      QCOMPARE(label->buddy()->objectName(), QString(memo));
      QCOMPARE(AccessibleName(label->buddy()), label->text());
    }
  }

  void EveryButtonAndThePlotHaveATooltip() {
    for (QAbstractButton* button : form1_->findChildren<QAbstractButton*>()) {
      if (!button->isVisibleTo(form1_) || button->objectName().isEmpty()) continue;
      QVERIFY2(!button->toolTip().isEmpty(), qPrintable(button->objectName()));
    }
    QCOMPARE(form1_->findChild<QWidget*>("PaintBox1")->toolTip(),
             QString("F2 или двойной щелчок — окно графика"));
  }

 private:
  std::unique_ptr<ProgramWindows> windows_;
  TForm1* form1_ = nullptr;
};

QTEST_MAIN(WindowAccessTest)

#include "window_access_test.moc"
