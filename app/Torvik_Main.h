#pragma once
// TForm1, the main window, as a form that wires: it holds the controls, the picture and
// the lock-key monitor, creates the equation editor (equation_editor.h: the table, its
// lists, entry boxes, "+" and "-") and the run session (run_session.h: the engine's host,
// the runs, Esc, the progress and the hand-over onto the picture), and connects them to
// its controls and to the help and view windows. Each handler is a short call into one of
// them; what is left here is the form's own: the keys, drops, file dialogs, "Загрузить",
// "Сохранить", "Экспорт" and the windows' lifetimes.

#include <QFileDialog>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/run_session.h"
#include "engine/integrator.h"
#include "equations/equation_table.h"
#include "plot/picture.h"

namespace Ui {
class TForm1;
}
namespace torvik::app {
class EquationDocument;
class EquationEditor;
}  // namespace torvik::app
class TForm2;
class TKeybThread;
class TViewWindow;

class TForm1 : public QWidget, public torvik::app::RunControls {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // The help window that "Помощь" shows; it lives as long as this window.
  void SetHelpWindow(TForm2* help);

  // Asks for a file name: the open dialog for "Загрузить" (AcceptOpen), the save dialog
  // for "Сохранить"; an empty result means cancelled. Tests put their own in place.
  using FileNameProvider = std::function<QString(QFileDialog::AcceptMode)>;
  void SetFileNameProvider(FileNameProvider provider);

  // Loads an equation file as "Загрузить" does after its dialog, with the same messages
  // and errors: for a file named on the command line or dropped onto the window.
  void OpenEquationFile(const QString& fileName);

  torvik::equations::EquationTable& Table();
  const torvik::plot::Picture& Picture() const { return picture_; }
  const torvik::IntegrationState& State() const { return Engine().State(); }

  const torvik::Integrator& Engine() const { return session_->Engine(); }

  // RunControls: what a run reads of the controls.
  std::string StepText() const override;
  void SetStepText(std::string_view text) override;
  std::string StepCountText() const override;
  bool AutoReset() const override;
  int DisplayModeIndex() const override;
  std::optional<torvik::Method> SelectedMethod() const override;
  char DecimalSeparator() const override;
  void ShowMessage(std::string_view text) override;
  // What the engine asks the run session, as the form's controls stand.
  int PictureWidth() const { return picture_.Width(); }
  bool StopRequested() const { return session_->StopRequested(); }  // Esc, or closing
  bool RecordPhase() const { return session_->PhaseWanted(); }      // only while the view is open

  // The view window, made at the first "График…"; null before.
  TViewWindow* ViewWindow() const { return view_.get(); }

 public slots:
  void SpeedButton5Click();  // "+"
  void SpeedButton8Click();  // "-"
  void SpeedButton6Click();  // "Загрузить"
  void SpeedButton7Click();  // "Сохранить"
  void BitBtn1Click();       // "Счет"
  void Button1Click();       // "Ручной сброс"
  void SpeedButton1Click();  // X "+"
  void SpeedButton2Click();  // X "-"
  void SpeedButton3Click();  // Y "+"
  void SpeedButton4Click();  // Y "-"
  void Button2Click();       // "Экспорт"
  void BitBtn2Click();       // "Помощь"
  void OpenViewWindow();     // "График…", F2, a double-click on the plot
  // Status panels 1 to 3 from the lock-key monitor; unchanged texts cause no redraw.
  void SetLockTexts(const QString& num, const QString& caps, const QString& scroll);

 protected:
  void showEvent(QShowEvent* event) override;  // FormShow
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CreateEditor();
  void CreateRunSession();
  void ConnectHandlers();
  void ConnectShortcuts();
  void SetUpViewWindowCommand();
  void PlaceStatusBar();
  QString AskFileName(QFileDialog::AcceptMode mode);
  bool SaveEquation();  // "Сохранить" after its dialog; false when cancelled or failed

  std::unique_ptr<Ui::TForm1> ui_;
  std::unique_ptr<torvik::app::EquationEditor> editor_;  // the table; before the session
  torvik::plot::Picture picture_;
  std::unique_ptr<torvik::app::RunSession> session_;
  TForm2* help_ = nullptr;
  FileNameProvider fileNameProvider_;
  torvik::app::EquationDocument* document_ = nullptr;  // the table's file; a child
  std::unique_ptr<TKeybThread> keyb_;
  std::unique_ptr<TViewWindow> view_;
};
