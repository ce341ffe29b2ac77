#pragma once
// TForm1, the main window: every control of the program, the equation table, the
// picture, the integration state (through Integrator) and the lock-key monitor. The
// engine reaches the window only through RunHost, which this class implements by
// forwarding to its controls and to the plot library.

#include <QElapsedTimer>
#include <QFileDialog>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "engine/integrator.h"
#include "equations/equation_table.h"
#include "plot/picture.h"
#include "plot/run_rendering.h"

namespace Ui {
class TForm1;
}
namespace torvik::equations {
class EquationTableModels;
}
class TForm2;
class TKeybThread;
class TViewWindow;

class TForm1 : public QWidget, public torvik::RunHost {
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

  torvik::equations::EquationTable& Table() { return table_; }
  const torvik::plot::Picture& Picture() const { return picture_; }
  const torvik::IntegrationState& State() const { return integrator_.State(); }

  const torvik::Integrator& Engine() const { return integrator_; }

  // RunHost
  std::string StepText() const override;
  void SetStepText(std::string_view text) override;
  std::string StepCountText() const override;
  bool AutoReset() const override;
  int DisplayModeIndex() const override;
  int MethodIndex() const override;
  char DecimalSeparator() const override;
  int PictureWidth() const override;
  void ShowMessage(std::string_view text) override;
  void SetStatus(std::string_view text) override;
  void ProcessEvents() override;
  bool StopRequested() const override;
  void ReportProgress(std::int64_t done, std::int64_t total) override;
  bool RecordPhase() const override;  // only while the view window is open
  void HandOver(const torvik::RunResult& result) override;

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
  void SetUpEntryBoxes();
  void SetUpListBoxes();
  void LinkListScrolling();
  void ConnectHandlers();
  void ConnectShortcuts();
  // A command that may start a run: Esc and the progress in panel 4 belong to that run.
  void RunCommand(void (torvik::Integrator::*command)());
  void SetProgressText(const QString& text);
  void SetUpViewWindowCommand();
  void PlaceStatusBar();
  QString AskFileName(QFileDialog::AcceptMode mode);
  // The picture of `result`, or its grid alone, with "Визуализация..." in panel 0 meanwhile.
  std::optional<torvik::plot::YLabels> Render(torvik::DisplayMode mode,
                                              const torvik::RunResult* result);
  void UpdateYLabels(const torvik::plot::YLabels& captions);

  std::unique_ptr<Ui::TForm1> ui_;
  torvik::equations::EquationTable table_;
  std::unique_ptr<torvik::equations::EquationTableModels> models_;  // views of table_
  torvik::plot::Picture picture_;
  torvik::Integrator integrator_{table_, *this};
  TForm2* help_ = nullptr;
  FileNameProvider fileNameProvider_;
  std::unique_ptr<TKeybThread> keyb_;
  std::unique_ptr<TViewWindow> view_;
  bool closing_ = false;
  bool stopKey_ = false;    // Esc during the run in progress
  QElapsedTimer runClock_;  // since the start of that run; invalid at rest
};
