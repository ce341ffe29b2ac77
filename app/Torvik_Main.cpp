#include "app/Torvik_Main.h"

#include <QAction>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QLineEdit>
#include <QMimeData>
#include <QShortcut>
#include <array>

#include "app/Help_main.h"
#include "app/appearance.h"
#include "app/encodable_validator.h"
#include "app/equation_document.h"
#include "app/equation_editor.h"
#include "app/error_report.h"
#include "app/file_dialogs.h"
#include "app/keyb_thread.h"
#include "app/view_window.h"
#include "engine/errors.h"
#include "equations/codec.h"
#include "equations/edf_file.h"
#include "equations/file_names.h"
#include "equations/locale_numbers.h"
#include "plot/export.h"
#include "ui_Torvik_Main.h"

using torvik::app::Guarded;
namespace equations = torvik::equations;
namespace plot = torvik::plot;

namespace {

constexpr int kStatusBarHeight = 19;
// Panel 0 after an export that failed, until the next command sets the panel.
const QString kFailedStatus = QStringLiteral("Ошибка");

// The one local .edf file that a drag carries; empty when it carries anything else.
QString DraggedEquationFile(const QMimeData* data) {
  if (!data || !data->hasUrls() || data->urls().size() != 1) return {};
  const QUrl url = data->urls().front();
  if (!url.isLocalFile()) return {};
  // The URL's own bytes: toLocalFile() would make a name that is not UTF-8 another name.
  const QString path = torvik::equations::FileNameFromBytes(
      QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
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

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::TForm1>()) {
  ui_->setupUi(this);
  // ComboBox2's items are the engine's methods in the table's order, so item i is
  // MethodFromIndex(i); each names its order and character in its tooltip.
  for (const torvik::MethodInfo& method : torvik::kMethods) {
    ui_->ComboBox2->addItem(QString::fromStdString(std::string(method.russianName)));
    ui_->ComboBox2->setItemData(ui_->ComboBox2->count() - 1,
                                QString::fromStdString(std::string(method.toolTip)),
                                Qt::ToolTipRole);
  }
  // Never smaller than the design: the table and "Счет" would be out of reach.
  setMinimumSize(size());
  torvik::app::SetUpWindowLook(this, torvik::app::MainBackgroundColor());

  // The step's default is written with the user's decimal separator, so that it converts.
  ui_->Edit1->setText(QStringLiteral("0") + QChar(DecimalSeparator()) + QStringLiteral("0001"));
  ui_->PaintBox1->SetPicture(&picture_);

  for (QLineEdit* edit : {ui_->Edit1, ui_->Edit2})
    edit->setValidator(new torvik::app::EncodableValidator(edit));
  CreateEditor();
  document_ = new torvik::app::EquationDocument(this);
  for (const auto column :
       {equations::Column::Orders, equations::Column::Coefficients, equations::Column::Initials})
    document_->Watch(editor_->Model(column));
  CreateRunSession();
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
  session_.reset();
  editor_.reset();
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

torvik::equations::EquationTable& TForm1::Table() {
  return editor_->Table();
}

void TForm1::CreateEditor() {
  editor_ = std::make_unique<torvik::app::EquationEditor>(
      torvik::app::EquationEditor::Widgets{{ui_->ListBox1, ui_->ListBox2, ui_->ListBox3},
                                           ui_->ScrollBar1,
                                           ui_->Edit5,
                                           ui_->Edit3,
                                           ui_->Edit4,
                                           ui_->SpeedButton5,
                                           ui_->SpeedButton8},
      this);
}

void TForm1::CreateRunSession() {
  const torvik::app::RunSession::Panels panels{
      ui_->StatusBar1Panel0,
      ui_->StatusBar1Panel4,
      {ui_->Label11, ui_->Label12, ui_->Label13, ui_->Label14, ui_->Label15, ui_->Label16,
       ui_->Label17, ui_->Label18, ui_->Label19, ui_->Label20, ui_->Label21}};
  session_ =
      std::make_unique<torvik::app::RunSession>(*this, editor_->Table(), picture_, panels, this);
  // Only while the view window is open: it alone shows the trajectory.
  session_->SetPhaseWanted([this] { return view_ && view_->isVisible(); });
  // Also while hidden, so that reopening shows every Overlay run since the last Redraw.
  connect(session_.get(), &torvik::app::RunSession::RunFinished, this,
          [this](const torvik::RunResult& result) {
            if (view_) view_->ShowRun(result);
          });
  connect(session_.get(), &torvik::app::RunSession::RunFailed, this,
          [this](const torvik::FailedRun& run) {
            if (view_) view_->ShowFailedRun(run);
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

// The keys of the commands (the table's own are the editor's); each does what a click on
// its button does, so a disabled button stays deaf to its key too. The tooltips name the
// keys.
void TForm1::ConnectShortcuts() {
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
  connect(stop, &QShortcut::activated, session_.get(), &torvik::app::RunSession::RequestStop);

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

// --- RunControls ---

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

std::optional<torvik::Method> TForm1::SelectedMethod() const {
  return torvik::MethodFromIndex(ui_->ComboBox2->currentIndex());
}

char TForm1::DecimalSeparator() const {
  return equations::LocaleDecimalSeparator();
}

void TForm1::ShowMessage(std::string_view text) {
  torvik::app::ShowOwnMessage(this, text);
}

// --- Handlers ---

void TForm1::SpeedButton5Click() {
  editor_->Add();
}

void TForm1::SpeedButton8Click() {
  editor_->DeleteSelected();
}

QString TForm1::AskFileName(QFileDialog::AcceptMode mode) {
  if (fileNameProvider_) return fileNameProvider_(mode);
  QFileDialog dialog(this);
  torvik::app::SetUpEquationFileDialog(dialog, mode);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles().value(0);
}

void TForm1::SpeedButton6Click() {
  const QString fileName = AskFileName(QFileDialog::AcceptOpen);
  if (!fileName.isEmpty()) OpenEquationFile(fileName);
}

void TForm1::OpenEquationFile(const QString& fileName) {
  Guarded(this, [this, &fileName] {
    const auto outcome = equations::LoadEquationFile(
        Table(), fileName, [this](std::string_view message) { ShowMessage(message); });
    if (outcome == equations::LoadOutcome::Loaded) document_->SetFile(fileName);
  });
}

void TForm1::SpeedButton7Click() {
  SaveEquation();
}

bool TForm1::SaveEquation() {
  bool saved = false;
  Guarded(this, [this, &saved] {
    const QString fileName = AskFileName(QFileDialog::AcceptSave);
    if (fileName.isEmpty()) return;
    equations::SaveEquationFile(Table(), fileName);
    document_->SetFile(fileName);
    saved = true;
  });
  return saved;
}

void TForm1::BitBtn1Click() {
  session_->Run(&torvik::Integrator::BitBtn1Click);
}

void TForm1::Button1Click() {
  session_->ResetSummator();
}

void TForm1::SpeedButton1Click() {
  session_->Run(&torvik::Integrator::SpeedButton1Click);
}

void TForm1::SpeedButton2Click() {
  session_->Run(&torvik::Integrator::SpeedButton2Click);
}

void TForm1::SpeedButton3Click() {
  session_->Run(&torvik::Integrator::SpeedButton3Click);
}

void TForm1::SpeedButton4Click() {
  session_->Run(&torvik::Integrator::SpeedButton4Click);
}

void TForm1::Button2Click() {
  QString written;
  const bool saved = Guarded(this, [this, &written] {
    const plot::ExportTexts texts{ui_->Edit6->text(), ui_->Label11->text(), ui_->Edit1->text(),
                                  ui_->Edit2->text()};
    const auto redraw = [this] { session_->Redraw(); };
    plot::ExportResult result;
    try {
      // The captions state the run that is drawn; before any run, the window's texts.
      result = Engine().HasResult()
                   ? plot::ExportPicture(picture_, texts.exportDirectory, texts.yLabelCaption,
                                         Engine().LastResult(), DecimalSeparator())
                   : plot::ExportPicture(picture_, texts, Table(), DecimalSeparator());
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
    written = result.path;
  });
  // Where the picture went, or that it went nowhere.
  ui_->StatusBar1Panel0->setText(
      saved && !written.isEmpty() ? QStringLiteral("Сохранено: ") + written : kFailedStatus);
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
    if (Engine().HasResult()) view_->ShowRun(Engine().LastResult());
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
  if (!document_->MayClose([this] { return SaveEquation(); })) {
    event->ignore();
    return;
  }
  session_->WindowClosing();  // a run in progress ends at its next yield
  if (view_) view_->close();
  event->accept();
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceStatusBar();
}
