// What the user sees right after start-up: every control of both windows where it
// belongs, with its caption, default text and items; the status bar; the help texts.

#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTextBlock>
#include <array>
#include <memory>

#include "app/Help_main.h"
#include "app/Torvik_Main.h"
#include "app/appearance.h"
#include "app/keyb_thread.h"
#include "program_windows.h"

namespace {

// -1: the form's own choice, not checked.
constexpr int kAny = -1;

// Tries the widget types in turn and returns the text of the first that fits; check boxes, push
// buttons and tool buttons all go through QAbstractButton. A list, scroll bar, frame, paint box or
// memo fits none and gives an empty string, which is why their rows in the tables expect "".
QString Caption(const QWidget* widget) {
  if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  if (auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text();
  if (auto* group = qobject_cast<const QGroupBox*>(widget)) return group->title();
  if (auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->currentText();
  return {};
}

// Counts the paint events each watched widget receives.
class PaintCounter : public QObject {
 public:
  // QHash::value gives 0 for a widget with no entry, so a panel that was not painted reads 0 and
  // no entry is made for it.
  int Count(const QObject* widget) const { return counts_.value(widget); }
  void Clear() { counts_.clear(); }

 protected:
  // Sees the event before the widget does. Returning false passes it on, so the watched widget
  // still paints itself; true would swallow the paint.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++counts_[watched];
    return false;
  }

 private:
  // The pointers serve only as keys and are not followed.
  QHash<const QObject*, int> counts_;
};

// One string per text block, that is per paragraph, so word wrap in the box does not change the
// result. Empty lines count too: "a\n" gives {"a", ""}.
QStringList Lines(const QPlainTextEdit* memo) {
  QStringList lines;
  for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next())
    lines << block.text();
  return lines;
}

}  // namespace

// Checks the two windows against fixed tables and values. In the table-driven tests the tag of a
// row is the object name of the control, which the test body looks up with currentDataTag(), so a
// renamed control fails at the lookup. Since init() builds new windows for every run of a test
// body, a test may resize, show or click without restoring anything.
class WindowLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this before each test function and, for a function with a _data table, before
  // each of its rows.
  void init() {
    windows_ = std::make_unique<ProgramWindows>();
    // Borrowed pointers: windows_ keeps the ownership, and they are valid until cleanup() resets
    // it.
    form1_ = windows_->main.get();
    form2_ = windows_->help.get();
  }
  void cleanup() { windows_.reset(); }

  // The column names and types here must match the QFETCH lines of the test body. Positions are
  // relative to the parent named in the row, not to the window.
  void ControlsOfTheMainWindow_data() {
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    // kAny survives the trip through QRect, which stores edges rather than sizes: x = -1 and w =
    // -1 give a right edge of -1 + -1 - 1 = -3, and width() returns -3 - (-1) + 1 = -1 again.
    auto row = [](const char* name, const char* parent, const char* kind, int x, int y, int w,
                  int h, const QString& caption) {
      QTest::newRow(name) << QString(parent) << QString(kind) << QRect(x, y, w, h) << caption;
    };
    row("GroupBox1", "Form1", "QGroupBox", 48, 0, 217, 153, "Управление визуализацией");
    row("GroupBox4", "Form1", "QGroupBox", 272, 0, 265, 153, "Управление интегрированием");
    row("GroupBox3", "Form1", "QGroupBox", 544, 0, 361, 569, "Задание диф. уравнения*");
    row("GroupBox2", "GroupBox1", "QGroupBox", kAny, kAny, kAny, kAny, "Масштабирование");
    row("Label3", "GroupBox2", "QLabel", kAny, kAny, kAny, kAny, "X");
    row("Label4", "GroupBox2", "QLabel", kAny, kAny, kAny, kAny, "Y");
    row("SpeedButton1", "GroupBox2", "QToolButton", kAny, kAny, kAny, kAny, "+");
    row("SpeedButton2", "GroupBox2", "QToolButton", kAny, kAny, kAny, kAny, "-");
    row("SpeedButton3", "GroupBox2", "QToolButton", kAny, kAny, kAny, kAny, "+");
    row("SpeedButton4", "GroupBox2", "QToolButton", kAny, kAny, kAny, kAny, "-");
    row("Label6", "GroupBox1", "QLabel", kAny, kAny, kAny, kAny, "Метод отображения");
    row("ComboBox1", "GroupBox1", "QComboBox", kAny, kAny, kAny, kAny, "Перерисовка");
    row("Label35", "GroupBox1", "QLabel", kAny, kAny, kAny, kAny, "Каталог для экспорта:");
    row("Edit6", "GroupBox1", "QLineEdit", kAny, kAny, kAny, kAny, "/tmp/");
    row("Button2", "GroupBox1", "QPushButton", kAny, kAny, kAny, kAny, "Экспорт");
    row("Label1", "GroupBox4", "QLabel", kAny, kAny, kAny, kAny, "Период дискретизации");
    row("Label2", "GroupBox4", "QLabel", kAny, kAny, kAny, kAny, "Время интегрирования");
    // Edit1 has no row here because its default text depends on the locale;
    // StepDefaultUsesTheLocalesSeparator() checks it.
    row("Edit2", "GroupBox4", "QLineEdit", kAny, kAny, kAny, kAny, "100000");
    row("Label5", "GroupBox4", "QLabel", kAny, kAny, kAny, kAny, "Метод интегрирования");
    row("ComboBox2", "GroupBox4", "QComboBox", kAny, kAny, kAny, kAny, "Прямоугольник");
    row("CheckBox1", "GroupBox4", "QCheckBox", kAny, kAny, kAny, kAny,
        "Автоматический сброс сумматора");
    row("Button1", "GroupBox4", "QPushButton", kAny, kAny, kAny, kAny, "Ручной сброс");
    row("Label7", "GroupBox3", "QLabel", kAny, kAny, kAny, kAny, "Порядок");
    row("Label8", "GroupBox3", "QLabel", kAny, kAny, kAny, kAny, "Коэффициент");
    row("Label9", "GroupBox3", "QLabel", kAny, kAny, kAny, kAny, "Нач. условие");
    // The three lists and the scroll bar share top 32 and height 457, so they stand side by side:
    // the lists cover x from 33 to 65, 81 to 185 and 193 to 273, and the bar starts at 296.
    row("ListBox1", "GroupBox3", "QListView", 33, 32, 33, 457, "");
    row("ListBox2", "GroupBox3", "QListView", 81, 32, 105, 457, "");
    row("ListBox3", "GroupBox3", "QListView", 193, 32, 81, 457, "");
    row("ScrollBar1", "GroupBox3", "QScrollBar", 296, 32, 33, 457, "");
    row("Edit5", "GroupBox3", "QLineEdit", kAny, kAny, 33, kAny, "0");
    row("Edit3", "GroupBox3", "QLineEdit", kAny, kAny, 103, kAny, "0");
    row("Edit4", "GroupBox3", "QLineEdit", kAny, kAny, 81, kAny, "0");
    row("SpeedButton5", "GroupBox3", "QToolButton", kAny, kAny, kAny, kAny, "+");
    row("SpeedButton8", "GroupBox3", "QToolButton", kAny, kAny, kAny, kAny, "-");
    row("SpeedButton6", "GroupBox3", "QToolButton", kAny, kAny, kAny, kAny, "Загрузить");
    row("SpeedButton7", "GroupBox3", "QToolButton", kAny, kAny, kAny, kAny, "Сохранить");
    row("BitBtn1", "GroupBox3", "QPushButton", kAny, kAny, kAny, kAny, "Счет");
    row("BitBtn2", "GroupBox3", "QPushButton", kAny, kAny, kAny, kAny, "Помощь");
    for (int k = 1; k <= 6; ++k) {
      // Lives for one pass of the loop, which is enough because newRow() copies the tag.
      const QByteArray name = "Bevel" + QByteArray::number(k);
      row(name, "GroupBox3", "QFrame", kAny, kAny, kAny, kAny, "");
    }
    row("PaintBox1", "Form1", "TPaintBox", 43, 158, 494, 452, "");
    const char* yCaptions[] = {"5", "4", "3", "2", "1", "0", "-1", "-2", "-3", "-4", "-5"};
    // Label11 to Label21, from top to bottom. The captions with a minus sign start 3 pixels
    // further left: k = 6 is Label17 with caption "-1" at x = 1, y = 154 + 41 * 6 = 400.
    for (int k = 0; k <= 10; ++k) {
      const QByteArray name = "Label" + QByteArray::number(11 + k);
      row(name, "Form1", "QLabel", k <= 5 ? 4 : 1, 154 + 41 * k, kAny, kAny, yCaptions[k]);
    }
    // Label22 to Label32, from left to right: k = 10 is Label32 with caption "10" at x = 43 + 49 *
    // 10 = 533.
    for (int k = 0; k <= 10; ++k) {
      const QByteArray name = "Label" + QByteArray::number(22 + k);
      row(name, "Form1", "QLabel", 43 + 49 * k, 615, kAny, kAny, QString::number(k));
    }
    row("Label33", "Form1", "QLabel", 8, 136, kAny, kAny, "A(t)");
    row("Label34", "Form1", "QLabel", 552, 616, kAny, kAny, "t, x10%");
    row("Label10", "Form1", "QLabel", 56, 648, kAny, kAny,
        "*Перед заданием уравнения ОБЯЗАТЕЛЬНО ознакомьтесь со справкой!");
    row("sLabelFX1", "Form1", "QLabel", 640, 648, 238, 21,
        "© Trelmor 'n' ZEL Software, лицензия MIT");
  }
  void ControlsOfTheMainWindow() {
    QFETCH(QString, parent);
    QFETCH(QString, kind);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    auto* control = form1_->findChild<QWidget*>(QTest::currentDataTag());
    // A failed check returns from the test function, so a missing control is reported by name and
    // the lines below do not follow a null pointer.
    QVERIFY2(control, QTest::currentDataTag());
    // findChild() searches the whole tree under the form, so the lookup alone would also accept a
    // control that sits in the wrong group.
    QCOMPARE(control->parentWidget()->objectName(), parent);
    // inherits() also accepts subclasses, so a control may be of a class derived from the one
    // named in the row.
    QVERIFY(control->inherits(kind.toLatin1()));
    // Each of the four numbers is skipped on its own: the row of Edit5 checks just the width, that
    // of Label33 just the position.
    if (geometry.x() != kAny) QCOMPARE(control->x(), geometry.x());
    if (geometry.y() != kAny) QCOMPARE(control->y(), geometry.y());
    if (geometry.width() != kAny) QCOMPARE(control->width(), geometry.width());
    if (geometry.height() != kAny) QCOMPARE(control->height(), geometry.height());
    QCOMPARE(Caption(control), caption);
    // Every caption fits its control: nothing is cut off.
    if (auto* label = qobject_cast<QLabel*>(control))
      QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(label->text()));
  }

  void ControlsInsideTheirGroups() {
    // Each control of a group lies within the group box, under its title.
    for (const char* group : {"GroupBox1", "GroupBox4", "GroupBox3"}) {
      auto* box = form1_->findChild<QGroupBox*>(group);
      // Direct children only: the controls inside GroupBox2 have positions relative to GroupBox2
      // and could not be compared with the rectangle of the outer box.
      for (QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Passes over children that were explicitly hidden, such as GroupBox2, whose place does
        // not matter to the user.
        if (child->isHidden()) continue;
        // Both rectangles are in the coordinates of the box: rect() starts at 0, 0 and geometry()
        // is relative to the parent.
        QVERIFY2(box->rect().contains(child->geometry()), qPrintable(child->objectName()));
        QVERIFY2(child->y() >= 12, qPrintable(child->objectName()));
      }
    }
  }

  void StepDefaultUsesTheLocalesSeparator() {
    // The test has to be started with the variable set to "ru" to check the comma; any other
    // value, or none, expects the point.
    const QString expected =
        qEnvironmentVariable("TORVIK_TEST_LOCALE") == QLatin1String("ru") ? "0,0001" : "0.0001";
    QCOMPARE(form1_->findChild<QLineEdit*>("Edit1")->text(), expected);
    // Character 1 of the expected text is the separator itself: ',' in "0,0001" and '.' in
    // "0.0001".
    QCOMPARE(form1_->DecimalSeparator(), expected[1].toLatin1());
  }

  void ComboBoxesHoldTheirItems() {
    for (const auto& [name, items] :
         {std::pair{"ComboBox1", QStringList{"Перерисовка", "Наложение"}},
          std::pair{"ComboBox2", QStringList{"Прямоугольник", "Трапеция", "Полунеявный Эйлер",
                                             "Неявная трапеция", "Рунге — Кутта 4"}}}) {
      auto* combo = form1_->findChild<QComboBox*>(name);
      QVERIFY(!combo->isEditable());  // no typed text
      QStringList actual;
      for (int i = 0; i < combo->count(); ++i) actual << combo->itemText(i);
      QCOMPARE(actual, items);
      QCOMPARE(combo->currentIndex(), 0);
    }
    // The form's own accessors must agree with the first item of each box, so the order of the
    // items and the values behind them have to change together.
    QCOMPARE(form1_->DisplayModeIndex(), 0);
    QCOMPARE(form1_->SelectedMethod(), torvik::Method::Rectangle);
  }

  // Each method's item has a tooltip of one line, and every name shows whole in the box
  // and in its list, the box keeping the form's size.
  void MethodItemsShowWholeWithTheirTooltips() {
    auto* combo = form1_->findChild<QComboBox*>("ComboBox2");
    QCOMPARE(combo->size(), QSize(249, 21));
    QStyleOptionComboBox option;
    // Copies the rectangle, font metrics and state of the box into the option. Without it the
    // style would compute the text field from an empty rectangle.
    option.initFrom(combo);
    // The part of the box left for the text once the style has taken away the frame and the arrow;
    // the names must fit this and not the full 249 pixels.
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                       QStyle::SC_ComboBoxEditField, combo);
    for (int i = 0; i < combo->count(); ++i) {
      const QString tip = combo->itemData(i, Qt::ToolTipRole).toString();
      QVERIFY2(tip.startsWith("Порядок "), qPrintable(tip));
      QVERIFY(!tip.contains('\n'));
      const int width = combo->fontMetrics().horizontalAdvance(combo->itemText(i));
      QVERIFY2(width <= field.width(), qPrintable(combo->itemText(i)));
    }
    // The list gets its real width only when the popup is laid out and shown, so it is opened
    // before it is measured.
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    QVERIFY(QTest::qWaitForWindowExposed(list->window()));
    // The hint is the width the widest item asks for; if the viewport is at least that wide, no
    // name is cut short.
    QVERIFY(list->sizeHintForColumn(0) <= list->viewport()->width());
    combo->hidePopup();
  }

  void StartStateOfTheOtherControls() {
    QVERIFY(form1_->findChild<QAbstractButton*>("CheckBox1")->isChecked());
    for (const char* list : {"ListBox1", "ListBox2", "ListBox3"})
      QCOMPARE(form1_->findChild<QListView*>(list)->model()->rowCount(), 0);
    // Nothing has been computed yet, so there is neither a picture nor a plot.
    QVERIFY(!form1_->Picture().Exists());
    QCOMPARE(form1_->State().HasPlot, false);
  }

  void ScaleGroupIsNeverShown() {
    for (const char* name : {"GroupBox2", "Label3", "Label4", "SpeedButton1", "SpeedButton2",
                             "SpeedButton3", "SpeedButton4"}) {
      auto* widget = form1_->findChild<QWidget*>(name);
      QVERIFY2(!widget->isVisible(), name);
      // isVisible() is false for everything in a window that is not shown. isVisibleTo() asks
      // whether the widget would show together with the form, so it proves that the group itself
      // is hidden.
      QVERIFY2(!widget->isVisibleTo(form1_), name);
    }
    // The counter-check: the form is on screen, so the invisible controls above are not invisible
    // merely because of the form.
    QVERIFY(form1_->findChild<QWidget*>("PaintBox1")->isVisible());
  }

  void MainWindowFrame() {
    QCOMPARE(form1_->windowTitle(), QString("Интегратор V7 by Trelmor 'n' ZEL Software"));
    QCOMPARE(form1_->size(), QSize(914, 708));
    QCOMPARE(form1_->palette().color(QPalette::Window), QColor(210, 183, 125));
    QVERIFY(form1_->windowIcon().availableSizes().contains(QSize(32, 32)));
    // With no display name set, Qt returns the application name instead, so equal names mean that
    // none was set. On some platforms Qt appends a separate display name to the window title.
    QVERIFY(qApp->applicationDisplayName() == qApp->applicationName());
    // The stand-in for "MS Sans Serif" 8 pt.
    QCOMPARE(QFontInfo(form1_->font()).family(), QString("Liberation Sans"));
    // QFontInfo reports the font actually matched, where font() would just repeat the request. At
    // 96 dots per inch 8 pt is 8 * 96 / 72 = 10.67, rounded to 11 pixels.
    QCOMPARE(QFontInfo(form1_->font()).pixelSize(), 11);
    QCOMPARE(QFontInfo(form2_->font()).family(), QString("Liberation Sans"));
  }

  void SkinIsFoundNextToTheExecutable() {
    QCOMPARE(torvik::app::FindSkinFile("Golden"),
             QCoreApplication::applicationDirPath() + "/skins/Golden/skin.qss");
    QVERIFY(form1_->styleSheet().contains("QPushButton"));
    QVERIFY(form2_->styleSheet().isEmpty());  // help has no skin
  }

  void MissingSkinLeavesThePlainLook() {
    QWidget window;
    QVERIFY(torvik::app::FindSkinFile("NoSuchSkin").isEmpty());
    // A skin that is not found is reported by the return value and leaves the style sheet of the
    // window untouched.
    QVERIFY(!torvik::app::ApplySkin(&window, "NoSuchSkin"));
    QVERIFY(window.styleSheet().isEmpty());
  }

  void StatusBarPanels() {
    auto* bar = form1_->findChild<QWidget*>("StatusBar1");
    // Each panel starts where the one before it ends: 0, 700, 750, 800, 850. They end at 900, so
    // 14 of the 914 pixels of the window stay free at the right.
    const int widths[] = {700, 50, 50, 50, 50};
    int left = 0;
    for (int i = 0; i < 5; ++i) {
      auto* panel = bar->findChild<QLabel*>(QString("StatusBar1Panel%1").arg(i));
      QVERIFY(panel);
      QCOMPARE(panel->x(), left);
      QCOMPARE(panel->width(), widths[i]);
      QCOMPARE(panel->text(), i == 0 ? QString("Готово") : QString());
      left += widths[i];
    }
    // QRect::bottom() is the last row inside the rectangle, top + height - 1, hence 707 for a
    // window 708 high.
    QCOMPARE(bar->geometry().bottom(), form1_->height() - 1);
    QCOMPARE(bar->width(), form1_->width());
  }

  void StatusBarFollowsTheBottomEdge() {
    auto* bar = form1_->findChild<QWidget*>("StatusBar1");
    const QRect listBefore = form1_->findChild<QWidget*>("ListBox2")->geometry();
    form1_->resize(1000, 800);
    QCOMPARE(bar->geometry().bottom(), 799);
    QCOMPARE(bar->width(), 1000);
    // The bar moves with the window edge while the controls above it keep their place and size.
    QCOMPARE(form1_->findChild<QWidget*>("ListBox2")->geometry(), listBefore);
    form1_->resize(914, 708);
    QCOMPARE(bar->geometry().bottom(), 707);
  }

  // Neither window can be made smaller than its design size; growing keeps every control
  // where it was, at the top left.
  void WindowsAreNeverSmallerThanTheirDesign_data() {
    QTest::addColumn<bool>("main");
    QTest::addColumn<QSize>("design");
    QTest::newRow("main window") << true << QSize(914, 708);
    QTest::newRow("help window") << false << QSize(603, 689);
  }
  void WindowsAreNeverSmallerThanTheirDesign() {
    QFETCH(bool, main);
    QFETCH(QSize, design);
    // The cast gives both branches the common type QWidget*; the two form classes have no
    // conversion to each other.
    QWidget* window = main ? static_cast<QWidget*>(form1_) : form2_;
    // The help window starts hidden and is shown here; for the main window, already visible, this
    // changes nothing.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->size(), design);
    QCOMPARE(window->minimumSize(), design);
    QList<QPair<QWidget*, QRect>> controls;
    // The status bar is left out because it follows the bottom edge and the width, and so has to
    // move when the window grows.
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (child->objectName() != "StatusBar1") controls.append({child, child->geometry()});
    // Too small in both directions, then in the width alone, then in the height alone, so each
    // limit is tried by itself.
    for (const QSize& asked : {QSize(300, 200), QSize(design.width() - 1, design.height() + 50),
                               QSize(design.width() + 50, design.height() - 1)}) {
      window->resize(asked);
      // expandedTo() takes the larger value for each direction: the main window asked for 913 x
      // 758 must become 914 x 758, and asked for 964 x 707 it must become 964 x 708.
      QCOMPARE(window->size(), asked.expandedTo(design));
    }
    window->resize(design + QSize(200, 150));
    QCOMPARE(window->size(), design + QSize(200, 150));
    for (const auto& [child, geometry] : controls)
      QVERIFY2(child->geometry() == geometry, qPrintable(child->objectName()));
  }

  // The monitor starts with the first show and only then; hiding and showing again
  // starts no second one; it has stopped when the window is gone.
  void LockKeyMonitorStartsOnceAtTheFirstShow() {
    // A form of its own, as the one made by init() is already shown and would not let the state
    // before the first show be seen.
    auto form = std::make_unique<TForm1>();
    QCOMPARE(form->findChildren<TKeybThread*>().size(), 0);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const QList<TKeybThread*> started = form->findChildren<TKeybThread*>();
    QCOMPARE(started.size(), 1);
    QVERIFY(started.first()->isRunning());
    form->hide();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Compares the pointers, so a monitor that had been stopped and replaced by a new one would
    // fail as well as a second one beside it.
    QCOMPARE(form->findChildren<TKeybThread*>(), started);
    QVERIFY(started.first()->isRunning());

    // QPointer turns null when its object is destroyed, so it can be asked about the monitor after
    // the form that owns it is gone.
    QPointer<TKeybThread> monitor = started.first();
    // The spy has to be connected before the form goes. It records the signal directly in the
    // thread that emits it, so no event loop is needed before the count is read, and it keeps its
    // records after the sender is destroyed.
    QSignalSpy finished(monitor.data(), &QThread::finished);
    form.reset();
    QVERIFY(monitor.isNull());
    // Exactly one signal shows that the thread ended by itself before its object was destroyed; Qt
    // aborts the program when a running QThread is destroyed.
    QCOMPARE(finished.size(), 1);
  }

  // Panels 1 to 3 show what the monitor hands over; a panel whose text stays is not
  // drawn again; panel 4 stays empty.
  void LockPanelsFollowTheMonitor() {
    // Without an exposed window the panels would get no paint events and there would be nothing to
    // count.
    QVERIFY(QTest::qWaitForWindowExposed(form1_));
    auto* monitor = form1_->findChild<TKeybThread*>();
    QVERIFY(monitor);
    std::array<QLabel*, 5> panels{};
    for (int i = 0; i < 5; ++i)
      panels[i] = form1_->findChild<QLabel*>(QString("StatusBar1Panel%1").arg(i));
    PaintCounter painted;
    for (QLabel* panel : panels) panel->installEventFilter(&painted);
    // Reads panels 1 to 4 as one list, so that a single comparison covers the changed panels and
    // those that must stay.
    const auto texts = [&panels] {
      return QStringList{panels[1]->text(), panels[2]->text(), panels[3]->text(),
                         panels[4]->text()};
    };

    // The test emits the signal in place of the thread, which makes the texts independent of the
    // lock keys of the machine.
    emit monitor->LockTexts("NUM", "", "SCROLL");
    QTRY_COMPARE(texts(), (QStringList{"NUM", "", "SCROLL", ""}));
    // Waits until the paints of this step have arrived before the counts are cleared; a late one
    // would otherwise be counted in the next step.
    QTRY_VERIFY(painted.Count(panels[1]) > 0 && painted.Count(panels[3]) > 0);
    painted.Clear();

    emit monitor->LockTexts("NUM", "CAPS", "SCROLL");
    QTRY_COMPARE(texts(), (QStringList{"NUM", "CAPS", "SCROLL", ""}));
    // Waiting for the paint of the changed panel also gives unwanted paints of the others time to
    // arrive, so the zeros below mean something.
    QTRY_VERIFY(painted.Count(panels[2]) > 0);
    QCOMPARE(painted.Count(panels[1]), 0);
    QCOMPARE(painted.Count(panels[3]), 0);
    painted.Clear();

    emit monitor->LockTexts("NUM", "CAPS", "SCROLL");  // nothing new
    // Panels 1 and 3 go empty and must be drawn again to remove the old text, while panel 2 keeps
    // "CAPS" through both signals and must not be drawn at all.
    emit monitor->LockTexts("", "CAPS", "");
    QTRY_COMPARE(texts(), (QStringList{"", "CAPS", "", ""}));
    QTRY_VERIFY(painted.Count(panels[1]) > 0 && painted.Count(panels[3]) > 0);
    QCOMPARE(painted.Count(panels[2]), 0);
    QCOMPARE(painted.Count(panels[4]), 0);
    QCOMPARE(panels[0]->text(), QString("Готово"));
  }

  // The memos have the caption "" because Caption() does not read them; HelpTextsLineByLine()
  // checks their contents.
  void HelpWindowControls_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    auto row = [](const char* name, const char* kind, int x, int y, int w, int h,
                  const QString& caption) {
      QTest::newRow(name) << QString(kind) << QRect(x, y, w, h) << caption;
    };
    row("Label1", "QLabel", 0, 8, kAny, kAny, "Функциональное назначение программы:");
    row("Memo1", "QPlainTextEdit", 8, 32, 585, 41, "");
    row("Label2", "QLabel", 0, 80, kAny, kAny, "Задание дифференциального уравнения:");
    row("Memo2", "QPlainTextEdit", 8, 104, 585, 401, "");
    row("Label3", "QLabel", 3, 512, kAny, kAny, "Авторские права и лицензирование:");
    row("Memo3", "QPlainTextEdit", 8, 528, 585, 97, "");
    row("Label4", "QLabel", 3, 640, kAny, kAny,
        "Информация о версии: KELM Integrator V7.STABLE, build 10");
    row("Button1", "QPushButton", 256, 664, 75, 25, "OK");
  }
  void HelpWindowControls() {
    QFETCH(QString, kind);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    // Searched in the help window, since names such as Label1 and Button1 occur in both windows.
    auto* control = form2_->findChild<QWidget*>(QTest::currentDataTag());
    QVERIFY(control);
    QCOMPARE(control->parentWidget(), form2_);
    QVERIFY(control->inherits(kind.toLatin1()));
    QCOMPARE(control->x(), geometry.x());
    QCOMPARE(control->y(), geometry.y());
    // One test for both numbers: in this table width and height are either both given or both
    // kAny.
    if (geometry.width() != kAny) QCOMPARE(control->size(), geometry.size());
    QCOMPARE(Caption(control), caption);
  }

  void HelpWindowFrame() {
    QVERIFY(!form2_->isVisible());
    QCOMPARE(form2_->windowTitle(), QString("Интегратор V7: справка"));
    QVERIFY(form2_->windowIcon().availableSizes().contains(QSize(32, 32)));
    // The whole help text is visible in a window of its size.
    QVERIFY(form2_->width() >= 600 && form2_->height() >= 689);
  }

  void HelpTextsLineByLine() {
    // Every line whole: trailing and doubled spaces are part of the text.
    QCOMPARE(Lines(form2_->findChild<QPlainTextEdit*>("Memo1")),
             (QStringList{"Программа предназначена для интегрирования линейных дифференциальных "
                          "уравнений с постоянными ",
                          "коэффициентами и правой частью  вида f(x) = C", "", ""}));
    const QStringList memo2 = Lines(form2_->findChild<QPlainTextEdit*>("Memo2"));
    QCOMPARE(
        memo2.mid(0, 29),
        (QStringList{
            "(Далее под словом \"порядок\" понимается число, обозначающее порядок производной)",
            "",
            "Для задания уравнения введите последовательность строк в виде",
            "Порядок       Коэффициент          Начальное условие",
            "",
            "в соответствующие поля и нажмите кнопку \"+\"",
            "Чтобы удалить ненужные строки, выделите соответствующий коэффициент и нажмите кнопку "
            "\"-\"",
            "",
            "Программа работает только с диф. уравнениями, нормированными по коэффициенту при "
            "производной ",
            "максимального порядка. Соответственно, для ввода диф. уравнения n-го порядка Вам "
            "необходимо задать ",
            "n пар \"коэффициент/начальное условие\".",
            "",
            "Чтобы изменить значение коэффициента и начального условия для уже введенного порядка, "
            "выполните те ",
            "же действия, что и для задания нового порядка.",
            "",
            "Для ввода правой части уравнения введите порядок -1 с коэффициентом, равным правой "
            "части и ",
            "произвольным начальным условием.",
            "",
            "Полученное задание уравнения можно сохранять файл, чтобы затем продолжить работу с "
            "ним.",
            "Для этого воспользуйтесь кнопками \"Загрузить\" и \"Сохранить\".",
            "",
            "Для запуска процесса интегрирования нажмите кнопку \"Счет\". Перед этим, если вас не "
            "устраивают ",
            "стандартные значения, измените параметры \"Период дискретизации\", \"Время "
            "интегрирования\" и \"Метод ",
            "интегрирования\".",
            "",
            "В программе предусмотрены средства управления визуализацией (масштабирование). По "
            "умолчанию ",
            "используется нормированный масштаб.",
            "ВНИМАНИЕ! При использовании метода отображения \"Наложение\" управление "
            "масштабированием ",
            "недоступно!"}));
    // Below it, after an empty line, what this program adds: the view window, the keys,
    // each method and the verdict on the step.
    QVERIFY(memo2.size() > 31);
    QCOMPARE(memo2[29], QString());
    const QString added = memo2.mid(30).join('\n');
    // The five names in quotes are the items of ComboBox2 as listed in ComboBoxesHoldTheirItems();
    // a renamed method has to be changed in the help text and in both tests.
    for (const char* named :
         {"F2", "График…", "Ctrl+O", "Ctrl+S", "F9", "F1", "Esc", "Delete", "\"Прямоугольник\"",
          "\"Трапеция\"", "\"Полунеявный Эйлер\"", "\"Неявная трапеция\"", "\"Рунге — Кутта 4\"",
          "первого порядка", "второго порядка", "четвертого порядка", "\"Шаг устойчив\"",
          "\"Численная неустойчивость\"", "\"Численное затухание\""})
      QVERIFY2(added.contains(QString::fromUtf8(named)), named);
    const QStringList memo3 = Lines(form2_->findChild<QPlainTextEdit*>("Memo3"));
    QCOMPARE(memo3.size(), 7);
    const QString notice = memo3.join('\n');
    QVERIFY(notice.contains("Trelmor 'n' ZEL Software"));
    QVERIFY(notice.contains("MIT"));
    QVERIFY(notice.contains("LICENSE"));
    QVERIFY(notice.contains("GPL"));  // the program as built links Qt Charts
    QVERIFY(!notice.contains("http") && !notice.contains("www"));
  }

  // Read-only, not disabled: the text in the normal text colour, selectable and
  // copyable, and no key or click changes it.
  void HelpTextBoxesAreReadOnly() {
    // The window starts hidden, and the clicks and keys below need it on screen.
    form2_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form2_));
    for (const char* name : {"Memo1", "Memo2", "Memo3"}) {
      auto* memo = form2_->findChild<QPlainTextEdit*>(name);
      QVERIFY(memo->isEnabled());
      QVERIFY(memo->isReadOnly());
      // The darkest pixel of the drawn text is the text colour, not the grey of a
      // disabled control.
      const QImage drawn = memo->viewport()->grab().toImage();
      // Starts at white and takes the minimum, because most of the pixels are background and
      // smoothed letter edges are lighter than the text colour itself.
      int darkest = 255;
      for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
          darkest = std::min(darkest, qGray(drawn.pixel(x, y)));
      QVERIFY2(darkest < 64, qPrintable(QString::number(darkest)));

      const QString before = memo->toPlainText();
      // The click puts the cursor into the text, so the keys that follow would have a place to
      // insert or delete at if the box were editable.
      QTest::mouseClick(memo->viewport(), Qt::LeftButton);
      QTest::keyClicks(memo, "xyz");
      QTest::keyClick(memo, Qt::Key_Delete);
      QTest::keyClick(memo, Qt::Key_Backspace);
      QCOMPARE(memo->toPlainText(), before);
      QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
      QVERIFY(memo->textCursor().hasSelection());
      QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
      // Equal to the whole text, so the selection reached from the first line to the last. Each
      // memo overwrites the clipboard, so each is compared right after its own copy.
      QCOMPARE(QGuiApplication::clipboard()->text(), before);
      QCOMPARE(memo->toPlainText(), before);
    }
  }

 private:
  // The sole owner of both windows; the two pointers below dangle from cleanup() until the next
  // init().
  std::unique_ptr<ProgramWindows> windows_;
  TForm1* form1_ = nullptr;
  TForm2* form2_ = nullptr;
};

// Makes the application object and runs the private slots in the order they are declared; init(),
// cleanup() and the _data functions are called around the tests and not as tests.
QTEST_MAIN(WindowLayoutTest)

#include "window_layout_test.moc"
