#include "app/Torvik_Main.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMimeData>
#include <QScopeGuard>
#include <QScrollBar>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QValidator>
#include <array>

#include "app/Help_main.h"
#include "app/appearance.h"
#include "app/error_report.h"
#include "app/keyb_thread.h"
#include "app/view_window.h"
#include "engine/errors.h"
#include "equations/codec.h"
#include "equations/edf_file.h"
#include "equations/locale_numbers.h"
#include "equations/table_list_model.h"
#include "plot/export.h"
#include "plot/run_rendering.h"
#include "ui_Torvik_Main.h"

using torvik::app::Guarded;
namespace equations = torvik::equations;
namespace plot = torvik::plot;

namespace {

constexpr int kListRowHeight = 13;
constexpr int kStatusBarHeight = 19;
constexpr int kYLabelWidth = 40;

// The table holds Windows-1251 texts, so an entry box takes nothing else. Nor does it
// take a line break or the end-of-file mark: the table's file is read line by line up to
// that mark, so such an entry would not read back. Invalid refuses a paste whole.
class EncodableValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& /*pos*/) const override {
    for (const char refused : {'\r', '\n', '\x1a'})
      if (input.contains(QLatin1Char(refused))) return Invalid;
    return equations::IsEncodable(input) ? Acceptable : Invalid;
  }
};

// Every row of the list boxes is 13 pixels high, whatever the font says.
class FixedRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), kListRowHeight};
  }
};

// The one local .edf file that a drag carries; empty when it carries anything else.
QString DraggedEquationFile(const QMimeData* data) {
  if (!data || !data->hasUrls() || data->urls().size() != 1) return {};
  const QUrl url = data->urls().front();
  if (!url.isLocalFile()) return {};
  const QString path = url.toLocalFile();
  return QFileInfo(path).suffix().compare(QLatin1String("edf"), Qt::CaseInsensitive) == 0
             ? path
             : QString();
}

// An equation file dropped anywhere on the window is the window's, also over an entry
// box, which would otherwise take the file's name as dropped text. Other drags go on as
// they would.
class EquationFileDrops : public QObject {
 public:
  EquationFileDrops(QObject* parent, std::function<void(const QString&)> open)
      : QObject(parent), open_(std::move(open)) {}

  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
    auto* drop = static_cast<QDropEvent*>(event);  // the base of all three
    const QString fileName = DraggedEquationFile(drop->mimeData());
    if (fileName.isEmpty()) return false;
    drop->acceptProposedAction();
    if (type == QEvent::Drop) {
      // After the drop has ended: a message box must not hold the drag source waiting.
      QMetaObject::invokeMethod(
          this, [this, fileName] { open_(fileName); }, Qt::QueuedConnection);
    }
    return true;
  }

 private:
  std::function<void(const QString&)> open_;
};

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::TForm1>()) {
  ui_->setupUi(this);
  // Never smaller than the design: the table and "Счет" would be out of reach.
  setMinimumSize(size());
  torvik::app::SetUpWindowLook(this, torvik::app::MainBackgroundColor());

  // The step's default is written with the user's decimal separator, so that it converts.
  ui_->Edit1->setText(QStringLiteral("0") + QChar(DecimalSeparator()) + QStringLiteral("0001"));
  ui_->PaintBox1->SetPicture(&picture_);

  SetUpEntryBoxes();
  SetUpListBoxes();
  ConnectHandlers();
  ConnectShortcuts();
  setAcceptDrops(true);
  auto* drops =
      new EquationFileDrops(this, [this](const QString& file) { OpenEquationFile(file); });
  installEventFilter(drops);
  for (QLineEdit* edit : findChildren<QLineEdit*>()) edit->installEventFilter(drops);
  SetUpViewWindowCommand();

  // The authorship label's drawn text effect: a soft bronze shadow.
  auto* shadow = new QGraphicsDropShadowEffect(ui_->sLabelFX1);
  shadow->setOffset(1, 1);
  shadow->setBlurRadius(3);
  shadow->setColor(QColor(107, 79, 29));
  ui_->sLabelFX1->setGraphicsEffect(shadow);

  torvik::app::ApplySkin(this, QStringLiteral("Golden"));
  // Labels fit their captions, as the form's auto-sized labels do.
  for (QLabel* label : findChildren<QLabel*>()) {
    if (label->objectName().startsWith(QLatin1String("Label"))) label->adjustSize();
  }
  move(84, 4);
  PlaceStatusBar();
}

TForm1::~TForm1() {
  view_.reset();
  keyb_.reset();  // the monitor stops before anything of the window goes away
  ui_->PaintBox1->SetPicture(nullptr);
  models_.reset();
}

void TForm1::SetHelpWindow(TForm2* help) {
  help_ = help;
  connect(help_, &TForm2::Hidden, this, [this] {
    setEnabled(true);
    if (view_) view_->setEnabled(true);
  });
}

void TForm1::SetFileNameProvider(FileNameProvider provider) {
  fileNameProvider_ = std::move(provider);
}

void TForm1::SetUpEntryBoxes() {
  for (QLineEdit* edit : {ui_->Edit1, ui_->Edit2, ui_->Edit3, ui_->Edit4, ui_->Edit5})
    edit->setValidator(new EncodableValidator(edit));
}

void TForm1::SetUpListBoxes() {
  models_ = std::make_unique<equations::EquationTableModels>(table_);
  const std::array<std::pair<QListView*, equations::Column>, 3> lists{{
      {ui_->ListBox1, equations::Column::Orders},
      {ui_->ListBox2, equations::Column::Coefficients},
      {ui_->ListBox3, equations::Column::Initials},
  }};
  for (const auto& [view, column] : lists) {
    view->setModel(models_->Model(column));
    view->setItemDelegate(new FixedRowDelegate(view));
    view->setTextElideMode(Qt::ElideNone);
    // Scrolled by whole rows, so that a bar's value is the top row, the same in all four.
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  }
  LinkListScrolling();
}

// The three lists always show the same rows: scrolling any of them, or ScrollBar1, brings
// the other three to the same top row. A bar set to its own value emits nothing, so the
// echo ends there.
void TForm1::LinkListScrolling() {
  const std::array<QScrollBar*, 4> bars{ui_->ListBox1->verticalScrollBar(),
                                        ui_->ListBox2->verticalScrollBar(),
                                        ui_->ListBox3->verticalScrollBar(), ui_->ScrollBar1};
  for (QScrollBar* bar : bars) {
    connect(bar, &QScrollBar::valueChanged, this, [bars](int top) {
      for (QScrollBar* other : bars) other->setValue(top);
    });
  }
  // ScrollBar1 ranges over the rows that do not fit, as the lists' own bars count them.
  QScrollBar* rows = ui_->ListBox2->verticalScrollBar();
  ui_->ScrollBar1->setRange(0, 0);
  connect(rows, &QScrollBar::rangeChanged, ui_->ScrollBar1, [this, rows](int min, int max) {
    ui_->ScrollBar1->setPageStep(rows->pageStep());
    ui_->ScrollBar1->setRange(min, max);
  });
}

void TForm1::ConnectHandlers() {
  connect(ui_->SpeedButton5, &QAbstractButton::clicked, this, &TForm1::SpeedButton5Click);
  connect(ui_->SpeedButton8, &QAbstractButton::clicked, this, &TForm1::SpeedButton8Click);
  connect(ui_->SpeedButton6, &QAbstractButton::clicked, this, &TForm1::SpeedButton6Click);
  connect(ui_->SpeedButton7, &QAbstractButton::clicked, this, &TForm1::SpeedButton7Click);
  connect(ui_->BitBtn1, &QAbstractButton::clicked, this, &TForm1::BitBtn1Click);
  connect(ui_->Button1, &QAbstractButton::clicked, this, &TForm1::Button1Click);
  connect(ui_->SpeedButton1, &QAbstractButton::clicked, this, &TForm1::SpeedButton1Click);
  connect(ui_->SpeedButton2, &QAbstractButton::clicked, this, &TForm1::SpeedButton2Click);
  connect(ui_->SpeedButton3, &QAbstractButton::clicked, this, &TForm1::SpeedButton3Click);
  connect(ui_->SpeedButton4, &QAbstractButton::clicked, this, &TForm1::SpeedButton4Click);
  connect(ui_->Button2, &QAbstractButton::clicked, this, &TForm1::Button2Click);
  connect(ui_->BitBtn2, &QAbstractButton::clicked, this, &TForm1::BitBtn2Click);
}

// The keys of the commands; each does what a click on its button does, so a disabled
// button stays deaf to its key too. The tooltips name the keys.
void TForm1::ConnectShortcuts() {
  for (QLineEdit* edit : {ui_->Edit5, ui_->Edit3, ui_->Edit4})
    connect(edit, &QLineEdit::returnPressed, ui_->SpeedButton5, &QAbstractButton::click);
  auto* deleteRow = new QShortcut(QKeySequence(Qt::Key_Delete), ui_->ListBox2);
  deleteRow->setContext(Qt::WidgetShortcut);
  connect(deleteRow, &QShortcut::activated, ui_->SpeedButton8, &QAbstractButton::click);

  const std::array<std::pair<QAbstractButton*, QKeySequence>, 4> keys{{
      {ui_->BitBtn1, QKeySequence(Qt::Key_F9)},
      {ui_->SpeedButton6, QKeySequence(Qt::CTRL | Qt::Key_O)},
      {ui_->SpeedButton7, QKeySequence(Qt::CTRL | Qt::Key_S)},
      {ui_->BitBtn2, QKeySequence(Qt::Key_F1)},
  }};
  for (const auto& [button, key] : keys) {
    auto* shortcut = new QShortcut(key, this);
    connect(shortcut, &QShortcut::activated, button, &QAbstractButton::click);
  }
  // Esc stops a run at its next yield, as a close does; at rest it does nothing.
  auto* stop = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(stop, &QShortcut::activated, this, [this] {
    if (integrator_.Running()) stopKey_ = true;
  });

  ui_->SpeedButton5->setToolTip(QStringLiteral("Добавить строку (Enter в полях ввода)"));
  ui_->SpeedButton8->setToolTip(
      QStringLiteral("Удалить выделенную строку (Delete в списке коэффициентов)"));
  ui_->BitBtn1->setToolTip(QStringLiteral("Счет (F9); Esc прерывает счет"));
  ui_->SpeedButton6->setToolTip(QStringLiteral("Загрузить (Ctrl+O)"));
  ui_->SpeedButton7->setToolTip(QStringLiteral("Сохранить (Ctrl+S)"));
  ui_->BitBtn2->setToolTip(QStringLiteral("Помощь (F1)"));
}

void TForm1::SetUpViewWindowCommand() {
  // The plot's own context menu; the window gets no menu bar.
  auto* open = new QAction(QStringLiteral("График…"), ui_->PaintBox1);
  open->setShortcut(Qt::Key_F2);
  open->setShortcutContext(Qt::WindowShortcut);
  connect(open, &QAction::triggered, this, &TForm1::OpenViewWindow);
  ui_->PaintBox1->addAction(open);
  ui_->PaintBox1->setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(ui_->PaintBox1, &TPaintBox::DoubleClicked, this, &TForm1::OpenViewWindow);
}

void TForm1::PlaceStatusBar() {
  ui_->StatusBar1->setGeometry(0, height() - kStatusBarHeight, width(), kStatusBarHeight);
}

// --- RunHost ---

std::string TForm1::StepText() const {
  return equations::EncodeText(ui_->Edit1->text());
}

void TForm1::SetStepText(std::string_view text) {
  ui_->Edit1->setText(equations::DecodeText(text));
}

std::string TForm1::StepCountText() const {
  return equations::EncodeText(ui_->Edit2->text());
}

bool TForm1::AutoReset() const {
  return ui_->CheckBox1->isChecked();
}

// Drop-down lists that take no typed text: the index is always that of an item.
int TForm1::DisplayModeIndex() const {
  return ui_->ComboBox1->currentIndex();
}

int TForm1::MethodIndex() const {
  return ui_->ComboBox2->currentIndex();
}

char TForm1::DecimalSeparator() const {
  return equations::LocaleDecimalSeparator();
}

int TForm1::PictureWidth() const {
  return picture_.Width();
}

void TForm1::ShowMessage(std::string_view text) {
  torvik::app::ShowOwnMessage(this, text);
}

void TForm1::SetStatus(std::string_view text) {
  ui_->StatusBar1Panel0->setText(FromUtf8(text));
}

void TForm1::ProcessEvents() {
  QCoreApplication::processEvents();
}

bool TForm1::StopRequested() const {
  return closing_ || stopKey_;
}

void TForm1::ReportProgress(std::int64_t done, std::int64_t total) {
  constexpr qint64 kQuietMs = 500;  // a shorter run shows no progress at all
  if (total <= 0 || !runClock_.isValid() || runClock_.elapsed() < kQuietMs) return;
  SetProgressText(QStringLiteral("%1%").arg(done * 100 / total));
}

void TForm1::SetProgressText(const QString& text) {
  if (ui_->StatusBar1Panel4->text() != text) ui_->StatusBar1Panel4->setText(text);
}

bool TForm1::RecordPhase() const {
  return view_ && view_->isVisible();
}

void TForm1::HandOver(const torvik::RunResult& result) {
  UpdateYLabels(*Render(result.mode, &result));
  // Also while hidden, so that reopening shows every Overlay run since the last Redraw.
  if (view_) view_->ShowRun(result);
}

std::optional<plot::YLabels> TForm1::Render(torvik::DisplayMode mode,
                                            const torvik::RunResult* result) {
  const QString kept = ui_->StatusBar1Panel0->text();
  SetStatus("Визуализация...");
  auto labels = plot::RenderRun(picture_, mode, result, DecimalSeparator());
  ui_->StatusBar1Panel0->setText(kept);
  return labels;
}

void TForm1::UpdateYLabels(const plot::YLabels& captions) {
  const std::array<QLabel*, 11> labels{ui_->Label11, ui_->Label12, ui_->Label13, ui_->Label14,
                                       ui_->Label15, ui_->Label16, ui_->Label17, ui_->Label18,
                                       ui_->Label19, ui_->Label20, ui_->Label21};
  for (std::size_t k = 0; k < labels.size(); ++k) {
    labels[k]->setText(QString::fromStdString(captions[k]));
    labels[k]->resize(kYLabelWidth, labels[k]->height());
  }
}

// --- Handlers ---

void TForm1::SpeedButton5Click() {
  Guarded(this, [this] {
    table_.SetRow(equations::EncodeText(ui_->Edit5->text()),
                  equations::EncodeText(ui_->Edit3->text()),
                  equations::EncodeText(ui_->Edit4->text()));
  });
}

void TForm1::SpeedButton8Click() {
  Guarded(this, [this] {
    QItemSelectionModel* selection = ui_->ListBox2->selectionModel();
    const QModelIndexList selected = selection->selectedIndexes();
    if (selected.isEmpty()) return;
    table_.DeleteRow(selected.first().row());
    selection->clear();
  });
}

QString TForm1::AskFileName(QFileDialog::AcceptMode mode) {
  if (fileNameProvider_) return fileNameProvider_(mode);
  QFileDialog dialog(this);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setAcceptMode(mode);
  // Also for opening: a name that does not exist is accepted and fails on opening.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QStringLiteral("Определение уравнения (*.edf)"));
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles().value(0);
}

void TForm1::SpeedButton6Click() {
  const QString fileName = AskFileName(QFileDialog::AcceptOpen);
  if (!fileName.isEmpty()) OpenEquationFile(fileName);
}

void TForm1::OpenEquationFile(const QString& fileName) {
  Guarded(this, [this, &fileName] {
    equations::LoadEquationFile(table_, fileName,
                                [this](std::string_view message) { ShowMessage(message); });
  });
}

void TForm1::SpeedButton7Click() {
  Guarded(this, [this] {
    const QString fileName = AskFileName(QFileDialog::AcceptSave);
    if (fileName.isEmpty()) return;
    equations::SaveEquationFile(table_, fileName);
  });
}

void TForm1::RunCommand(void (torvik::Integrator::*command)()) {
  // Pressed during a run, the command is ignored by the engine; the run keeps its own.
  if (integrator_.Running()) {
    Guarded(this, [this, command] { (integrator_.*command)(); });
    return;
  }
  stopKey_ = false;
  runClock_.start();
  Guarded(this, [this, command] {
    // Also when the run fails: the panel is empty before the error box shows.
    const auto atRest = qScopeGuard([this] {
      stopKey_ = false;
      runClock_.invalidate();
      SetProgressText({});
    });
    (integrator_.*command)();
  });
}

void TForm1::BitBtn1Click() {
  RunCommand(&torvik::Integrator::BitBtn1Click);
}

void TForm1::Button1Click() {
  Guarded(this, [this] { integrator_.Button1Click(); });
}

void TForm1::SpeedButton1Click() {
  RunCommand(&torvik::Integrator::SpeedButton1Click);
}

void TForm1::SpeedButton2Click() {
  RunCommand(&torvik::Integrator::SpeedButton2Click);
}

void TForm1::SpeedButton3Click() {
  RunCommand(&torvik::Integrator::SpeedButton3Click);
}

void TForm1::SpeedButton4Click() {
  RunCommand(&torvik::Integrator::SpeedButton4Click);
}

void TForm1::Button2Click() {
  Guarded(this, [this] {
    const plot::ExportTexts texts{ui_->Edit6->text(), ui_->Label11->text(), ui_->Edit1->text(),
                                  ui_->Edit2->text()};
    // The labels stay: they show the last run's scale already.
    const auto redraw = [this] {
      const bool hasPlot = integrator_.State().HasPlot && integrator_.HasResult();
      Render(DisplayModeIndex() == 0 ? torvik::DisplayMode::Redraw : torvik::DisplayMode::Overlay,
             hasPlot ? &integrator_.LastResult() : nullptr);
    };
    plot::ExportResult result;
    try {
      result = plot::ExportPicture(picture_, texts, table_, DecimalSeparator());
    } catch (const torvik::FileError&) {
      // The save failed: grid and curve come back as after a save, then the error is shown.
      redraw();
      throw;
    }
    if (result.refused) {
      ShowMessage(torvik::kOrderTooHighMessage);
      return;
    }
    redraw();
  });
}

void TForm1::BitBtn2Click() {
  if (!help_) return;
  setEnabled(false);
  if (view_) view_->setEnabled(false);  // like the main window, until help is closed
  help_->show();
  help_->raise();
  help_->activateWindow();
}

void TForm1::OpenViewWindow() {
  if (!view_) {
    view_ = std::make_unique<TViewWindow>(DecimalSeparator());
    if (integrator_.HasResult()) view_->ShowRun(integrator_.LastResult());
  }
  view_->setWindowState(view_->windowState() &
                        ~Qt::WindowMinimized);  // raised, not left in the task bar
  view_->show();
  view_->raise();
  view_->activateWindow();
}

void TForm1::SetLockTexts(const QString& num, const QString& caps, const QString& scroll) {
  const std::array<std::pair<QLabel*, const QString*>, 3> panels{{
      {ui_->StatusBar1Panel1, &num},
      {ui_->StatusBar1Panel2, &caps},
      {ui_->StatusBar1Panel3, &scroll},
  }};
  for (const auto& [panel, text] : panels) {
    if (panel->text() != *text) panel->setText(*text);
  }
}

// --- Window events ---

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (keyb_) return;  // the monitor is started once, at the first show
  // A child of the window, so that it can be found; keyb_ still owns it and stops it
  // first in the destructor, before the window's children go.
  keyb_ = std::make_unique<TKeybThread>(this);
  connect(keyb_.get(), &TKeybThread::LockTexts, this, &TForm1::SetLockTexts, Qt::QueuedConnection);
  keyb_->start();
}

void TForm1::closeEvent(QCloseEvent* event) {
  // While help is shown the main window takes no input, a close included.
  if (help_ && help_->isVisible()) {
    event->ignore();
    return;
  }
  closing_ = true;  // a run in progress ends at its next yield
  if (view_) view_->close();
  event->accept();
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceStatusBar();
}
