#pragma once
// The main window's runs. The session is the engine's host: it reads the window's controls
// through RunControls, yields to the event loop, stops a run at Esc or when the window
// closes, shows the share of steps done in the last status panel and hands a finished run
// over onto the picture and the Y labels (plot's RenderRun). "Счет" and the scale buttons
// start their runs through Run; each finished run is announced by RunFinished once the
// command that made it has returned, so the view window's analysis is never part of a run.

#include <QElapsedTimer>
#include <QObject>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/integrator.h"
#include "plot/picture.h"
#include "plot/run_rendering.h"

class QLabel;
class QWidget;

namespace torvik::app {

// What a run reads of the main window's controls, and its own message box; the form
// implements it. Texts of controls in Windows-1251, messages in UTF-8.
class RunControls {
 public:
  virtual ~RunControls() = default;
  virtual std::string StepText() const = 0;                  // Edit1
  virtual void SetStepText(std::string_view text) = 0;       // Edit1, by the X scale buttons
  virtual std::string StepCountText() const = 0;             // Edit2
  virtual bool AutoReset() const = 0;                        // CheckBox1
  virtual int DisplayModeIndex() const = 0;                  // ComboBox1
  virtual std::optional<Method> SelectedMethod() const = 0;  // ComboBox2; empty: none
  virtual char DecimalSeparator() const = 0;
  virtual void ShowMessage(std::string_view text) = 0;
};

class RunSession : public QObject {
  Q_OBJECT

 public:
  // What a run writes besides the picture.
  struct Panels {
    QLabel* status;                   // panel 0 of StatusBar1
    QLabel* progress;                 // panel 4: the share of steps done
    std::array<QLabel*, 11> yLabels;  // Label11..Label21, top to bottom
  };

  // `window` shows the error boxes of the commands.
  RunSession(RunControls& controls, const EquationRows& table, plot::Picture& picture,
             const Panels& panels, QWidget* window);
  ~RunSession() override;

  Integrator& Engine() { return *integrator_; }
  const Integrator& Engine() const { return *integrator_; }

  // Whether a run records its phase trajectory (the form says: while the view window is
  // open). Read once per run.
  void SetPhaseWanted(std::function<bool()> wanted);
  bool PhaseWanted() const { return phaseWanted_ && phaseWanted_(); }

  // A command of the engine that may start a run ("Счет", the scale buttons): Esc and the
  // progress belong to the run it starts. During a run the engine ignores it and the run
  // in progress keeps its own.
  void Run(void (Integrator::*command)());
  void ResetSummator();  // "Ручной сброс"; also during a run, whose next step feeds 0
  void RequestStop();    // Esc: the run in progress ends at its next yield; at rest nothing
  void WindowClosing();  // a run in progress ends at its next yield, and so does any later
  bool StopRequested() const { return closing_ || stopKey_; }

  // After an export: the grid in the display mode the window shows now and, while a plot
  // exists, the last run's curve; the labels stay as they are.
  void Redraw();

 signals:
  // A finished run, after the command that made it has returned.
  void RunFinished(const torvik::RunResult& result);
  // A run that ended in a floating-point error, before its error box shows.
  void RunFailed(const torvik::FailedRun& run);

 private:
  class Host;
  friend class Host;

  void SetStatus(std::string_view text);
  void ReportProgress(std::int64_t done, std::int64_t total);
  void SetProgressText(const QString& text);
  void HandOver(const RunResult& result);
  // The picture of `result`, or the grid alone, with "Визуализация..." in panel 0 meanwhile.
  std::optional<plot::YLabels> Render(DisplayMode mode, const RunResult* result);

  RunControls& controls_;
  plot::Picture& picture_;
  Panels panels_;
  QWidget* window_;
  std::function<bool()> phaseWanted_;
  std::unique_ptr<Host> host_;
  std::unique_ptr<Integrator> integrator_;
  bool closing_ = false;
  bool stopKey_ = false;     // Esc during the run in progress
  bool handedOver_ = false;  // by the command in progress
  QElapsedTimer runClock_;   // since the start of that run; invalid at rest
};

}  // namespace torvik::app
