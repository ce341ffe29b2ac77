/*
 * Builds the help window from three fixed lists of lines, each joined into one text and put into
 * its own read-only box by the constructor. After that the window only changes between shown and
 * hidden. The button and the frame's close both hide it and then emit Hidden, which TForm1 answers
 * by enabling itself and the view window again. A path that hid the window without the signal
 * would leave the main window disabled.
 */
#include "app/Help_main.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QStringList>

#include "app/appearance.h"
#include "plot/picture.h"
#include "ui_Help_main.h"

namespace {

// Each entry is one line of its box, trailing and double spaces included.
const QStringList kPurposeLines{
    QStringLiteral("Программа предназначена для интегрирования линейных дифференциальных "
                   "уравнений с постоянными "),
    QStringLiteral("коэффициентами и правой частью  вида f(x) = C"),
    QString(),
    QString(),
};

// Lines are broken by hand: a comma starts a new line, while adjacent literals inside one
// QStringLiteral run together, and an empty QString() is a blank line. The text quotes button
// captions, keys and method names that are set elsewhere, such as F9 and Ctrl+O in
// TForm1::ConnectShortcuts, so a change there needs one here too.
const QStringList kEquationLines{
    QStringLiteral("(Далее под словом \"порядок\" понимается число, обозначающее порядок "
                   "производной)"),
    QString(),
    QStringLiteral("Для задания уравнения введите последовательность строк в виде"),
    QStringLiteral("Порядок       Коэффициент          Начальное условие"),
    QString(),
    QStringLiteral("в соответствующие поля и нажмите кнопку \"+\""),
    QStringLiteral("Чтобы удалить ненужные строки, выделите соответствующий коэффициент и "
                   "нажмите кнопку \"-\""),
    QString(),
    QStringLiteral("Программа работает только с диф. уравнениями, нормированными по "
                   "коэффициенту при производной "),
    QStringLiteral("максимального порядка. Соответственно, для ввода диф. уравнения n-го "
                   "порядка Вам необходимо задать "),
    QStringLiteral("n пар \"коэффициент/начальное условие\"."),
    QString(),
    QStringLiteral("Чтобы изменить значение коэффициента и начального условия для уже "
                   "введенного порядка, выполните те "),
    QStringLiteral("же действия, что и для задания нового порядка."),
    QString(),
    QStringLiteral("Для ввода правой части уравнения введите порядок -1 с коэффициентом, "
                   "равным правой части и "),
    QStringLiteral("произвольным начальным условием."),
    QString(),
    QStringLiteral("Полученное задание уравнения можно сохранять файл, чтобы затем "
                   "продолжить работу с ним."),
    QStringLiteral("Для этого воспользуйтесь кнопками \"Загрузить\" и \"Сохранить\"."),
    QString(),
    QStringLiteral("Для запуска процесса интегрирования нажмите кнопку \"Счет\". Перед "
                   "этим, если вас не устраивают "),
    QStringLiteral("стандартные значения, измените параметры \"Период дискретизации\", "
                   "\"Время интегрирования\" и \"Метод "),
    QStringLiteral("интегрирования\"."),
    QString(),
    QStringLiteral("В программе предусмотрены средства управления визуализацией "
                   "(масштабирование). По умолчанию "),
    QStringLiteral("используется нормированный масштаб."),
    QStringLiteral("ВНИМАНИЕ! При использовании метода отображения \"Наложение\" управление "
                   "масштабированием "),
    QStringLiteral("недоступно!"),
    // What this program adds, in the same voice.
    QString(),
    QStringLiteral("Окно графика открывается клавишей F2, двойным щелчком по графику или пунктом"),
    QStringLiteral(
        "\"График…\" его контекстного меню. Оно показывает решение по времени t от 0 до N·h, "
        "в режиме"),
    QStringLiteral("\"Наложение\" - все расчеты после последней перерисовки, точное решение "
                   "пунктиром и фазовый"),
    QStringLiteral("портрет. График можно сохранить как PNG, SVG или таблицу CSV."),
    QString(),
    QStringLiteral("Клавиши: Enter в полях ввода - кнопка \"+\", Delete в списке коэффициентов - "
                   "кнопка \"-\","),
    QStringLiteral("F9 - \"Счет\", Ctrl+O - \"Загрузить\", Ctrl+S - \"Сохранить\", F1 - "
                   "\"Помощь\", Esc прерывает счет."),
    QString(),
    QStringLiteral("Методы интегрирования:"),
    QStringLiteral("\"Прямоугольник\" - метод Эйлера, явный, первого порядка; на незатухающем "
                   "колебании растет."),
    QStringLiteral("\"Трапеция\" - усредняет вход интегратора на этом и предыдущем шаге; тоже "
                   "первого порядка."),
    QStringLiteral("\"Полунеявный Эйлер\" - интеграторы пересчитываются от старшего порядка к "
                   "младшему; первого"),
    QStringLiteral("порядка, на колебании y'' = -y амплитуда остается ограниченной (при h < 2)."),
    QStringLiteral("\"Неявная трапеция\" - неявный метод трапеций, второго порядка; затухающее "
                   "решение"),
    QStringLiteral("затухает при любом шаге."),
    QStringLiteral("\"Рунге — Кутта 4\" - классический явный метод четвертого порядка."),
    QString(),
    QStringLiteral("Под графиком окна графика указаны наибольшая ошибка счета относительно "
                   "точного решения"),
    QStringLiteral("и оценка шага: \"Шаг устойчив\", \"Численная неустойчивость\" (с советом, "
                   "до какого h"),
    QStringLiteral("уменьшить шаг) или \"Численное затухание\"."),
};

const QStringList kLicenceLines{
    QStringLiteral("Торвик (Интегратор V7) интегрирует линейные дифференциальные уравнения "
                   "с постоянными"),
    QStringLiteral("коэффициентами на модели аналоговой вычислительной машины."),
    QStringLiteral("Авторы программы: Trelmor 'n' ZEL Software."),
    QString(),
    QStringLiteral("Исходные тексты программы распространяются по лицензии MIT (файл LICENSE)."),
    QStringLiteral("Программа в сборке с Qt Charts распространяется на условиях GNU GPL версии 3"),
    QStringLiteral("(файл copyright). Она предоставляется \"как есть\", без каких-либо гарантий."),
};

// Can be called again on the same box, since setPlainText replaces the old content instead of
// adding to it.
void Fill(QPlainTextEdit* memo, const QStringList& lines) {
  // Fixed line breaks, no wrapping: each entry stays one line.
  memo->document()->setDocumentMargin(2);
  // The separator goes between entries, not after the last: the four entries of kPurposeLines get
  // three line feeds and show as four lines, the last two blank.
  memo->setPlainText(lines.join(QLatin1Char('\n')));
  // Read, selected and copied, never edited; in the normal text colour.
  memo->setReadOnly(true);
  // Must follow setReadOnly, which sets the interaction flags itself and leaves selection by mouse
  // alone. In the other order the keyboard could no longer select text.
  memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

}  // namespace

TForm2::TForm2(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::TForm2>()) {
  // Comes first: it creates the boxes, labels and button used below and sets the design size that
  // size() returns on the next line.
  ui_->setupUi(this);
  setMinimumSize(size());  // never smaller than the design, which shows the whole text
  torvik::app::SetUpWindowLook(this, torvik::plot::ButtonFaceColor());

  // The boxes are matched to the lists by hand, in the order purpose, equation entry and use,
  // licence.
  Fill(ui_->Memo1, kPurposeLines);
  Fill(ui_->Memo2, kEquationLines);
  Fill(ui_->Memo3, kLicenceLines);
  // adjustSize measures a label with the text and font it has at this moment, so code that changes
  // either belongs above this line.
  for (QLabel* label : findChildren<QLabel*>()) label->adjustSize();

  connect(ui_->Button1, &QAbstractButton::clicked, this, &TForm2::Button1Click);
  // For a top-level window these are screen coordinates: 295 pixels from the left, at the upper
  // edge.
  move(295, 0);
}

// Defaulted here and not in the header, where Ui::TForm2 is only declared: unique_ptr needs the
// complete type to delete it, and ui_Help_main.h provides that.
TForm2::~TForm2() = default;

// Hides first and signals second: a directly connected receiver runs inside the emit, and
// TForm1::closeEvent refuses to close while help is still visible. hide() sends no close event, so
// Hidden is emitted once per click.
void TForm2::Button1Click() {
  hide();
  emit Hidden();
}

// Because the event is ignored, close() returns false to its caller although the window does
// disappear. An accepted event would let Qt finish the close itself, and would delete the window
// if it had the delete-on-close attribute.
void TForm2::closeEvent(QCloseEvent* event) {
  // Hidden, not destroyed; the main window is enabled only once help is out of the way.
  event->ignore();
  hide();
  emit Hidden();
}
