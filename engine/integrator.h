#pragma once
// The analog-computer model: a chain of integrators, one per derivative order, fed by one
// summator. Integrator owns the integration state and runs the two rules over it. It
// knows no window, no file and no picture: it reads the equation through EquationRows,
// talks to its surroundings through RunHost and hands each finished run over as a
// RunResult. The work is split by job: equation_load.cpp, kernels.h (the per-step
// expressions and the wavefront), run.cpp, commands.cpp.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/run_result.h"

namespace torvik {

inline constexpr int kYieldInterval = 10000;

// Shown (own message box) instead of loading a table whose highest order the arrays
// cannot hold.
inline constexpr std::string_view kOrderTooHighMessage =
    "Порядок производной не может быть больше 699";
inline constexpr std::string_view kEmptyEquationMessage =
    "Введено некорректное дифференциальное уравнение";
// Shown (own message box) instead of running when the host names no method of the table.
inline constexpr std::string_view kUnknownMethodMessage = "Не выбран метод интегрирования";

// The equation table as the engine reads it: texts in Windows-1251, row r from 0.
class EquationRows {
 public:
  virtual ~EquationRows() = default;
  virtual int RowCount() const = 0;
  virtual std::string_view OrderText(int row) const = 0;
  virtual std::string_view CoefficientText(int row) const = 0;
  virtual std::string_view InitialText(int row) const = 0;
};

// What a run needs of the main window. Texts of controls in Windows-1251; messages and
// status texts in UTF-8.
class RunHost {
 public:
  virtual ~RunHost() = default;
  virtual std::string StepText() const = 0;             // Edit1
  virtual void SetStepText(std::string_view text) = 0;  // Edit1, written by the X scale buttons
  virtual std::string StepCountText() const = 0;        // Edit2
  virtual bool AutoReset() const = 0;                   // CheckBox1
  virtual int DisplayModeIndex() const = 0;             // ComboBox1: 0 Redraw, else Overlay
  // ComboBox2's method; empty when it names none (the run is refused).
  virtual std::optional<Method> SelectedMethod() const = 0;
  virtual char DecimalSeparator() const = 0;
  virtual int PictureWidth() const = 0;                 // 0..kClearedColumns
  virtual void ShowMessage(std::string_view text) = 0;  // own message box, no icon
  virtual void SetStatus(std::string_view text) = 0;    // StatusBar1, panel 0
  virtual void ProcessEvents() = 0;                     // pending window messages
  // The run ends at its next yield, without hand-over (the window is closing, or the
  // user stopped it).
  virtual bool StopRequested() const = 0;
  // At every yield, before the pending messages are processed: steps done of `total`.
  virtual void ReportProgress(std::int64_t /*done*/, std::int64_t /*total*/) {}
  // Whether the run records its phase trajectory into RunResult::phase.
  virtual bool RecordPhase() const { return false; }
  // The end of a finished run: grid, curve and labels from `result`, in this order.
  // HasPlot is already true; the curve starts at the centre row.
  virtual void HandOver(const RunResult& result) = 0;
};

// The fields of TForm1 that the engine keeps, in their declared order.
struct IntegrationState {
  std::array<double, kLevelCount> LvlValue{};
  std::array<double, kLevelCount> LvlCoef{};
  std::array<double, kLevelCount> ColumnPeak{};
  std::array<double, kLevelCount> LvlPrev{};
  double YRange = 0;
  double Summator = 0;
  double RightSide = 0;
  std::int32_t MaxLvl = -1;
  std::int32_t StepCount = 10000;
  bool HasPlot = false;
  double Period = 0;
  double HalfPeriod = 0;
};

// Highest order of the table (texts converted as integers), -1 for an empty table, 0
// when every order is negative. Throws ConversionError.
std::int32_t FindMaxLvl(const EquationRows& rows);

// The first row of each order -1..maxLvl (maxLvl <= kMaxOrder, as FindMaxLvl gave it),
// found in one pass, so that reading every order's parameters costs O(rows + orders)
// instead of a scan of the table per order.
class FirstRowsOfOrders {
 public:
  FirstRowsOfOrders(const EquationRows& rows, std::int32_t maxLvl);
  // Coefficient and initial condition of the first row of -1 <= order <= maxLvl; false and
  // zeros when there is none. Throws ConversionError.
  bool Parameters(std::int32_t order, char decimalSeparator, double& coefficient,
                  double& initial) const;

 private:
  const EquationRows& rows_;
  std::array<int, kLevelCount + 1> firstRow_;  // index order + 1; -1 where there is none
};

// Plot column of step `step` (1..stepCount, stepCount > 0) on a picture `width` pixels wide: the
// quotient step / stepCount times width in extended precision, rounded half to even.
std::int32_t ColumnIndex(std::int32_t step, std::int32_t stepCount, int width);

// The column rule as boundaries, for whoever walks the steps in order: starts[c] is the
// first step (1..stepCount) whose ColumnIndex is c or more, for c in 0..width, and
// starts[width + 1] is stepCount + 1 (1 where stepCount < 1). `starts` holds width + 2
// entries.
void FillColumnStarts(std::int32_t stepCount, int width, std::span<std::int64_t> starts);

// How a call of Calculate ended.
enum class RunOutcome {
  Finished,  // handed over
  Stopped,   // StopRequested at a yield: no hand-over
  Refused,   // not run: the table was refused or empty (message shown), or a run is in progress
};

class Integrator {
 public:
  Integrator(const EquationRows& rows, RunHost& host) : rows_(rows), host_(host) {}

  IntegrationState& State() { return state_; }
  const IntegrationState& State() const { return state_; }
  bool Running() const { return running_; }
  // The result of the last finished run; HasResult() is false before the first one.
  const RunResult& LastResult() const { return result_; }
  bool HasResult() const { return hasResult_; }
  // Set when the last Calculate ended in a floating-point error during the steps; empty
  // from the start of every run.
  const std::optional<FailedRun>& LastFailure() const { return lastFailure_; }

  // Loads the table into the state. False when the table was refused (highest order
  // above kMaxOrder) or is empty: the message is shown, nothing is changed, and the
  // caller does not run.
  bool LoadEquation();
  // One complete run with the host's current inputs. Throws the error family.
  RunOutcome Calculate();

  // Commands of the main window. "Счет" and the scale buttons are ignored while a run
  // is in progress (they would start a nested run over the same state).
  void BitBtn1Click();       // "Счет"
  void Button1Click();       // "Ручной сброс"
  void SpeedButton1Click();  // X "+": halves the step
  void SpeedButton2Click();  // X "-": doubles the step
  void SpeedButton3Click();  // Y "+": YRange * 2
  void SpeedButton4Click();  // Y "-": YRange / 2

 private:
  RunOutcome RunRectangle();
  RunOutcome RunTrapezoid();
  RunOutcome RunTextbook(Method method);
  // The run of one method; `stepper` advances the chain (engine/run.cpp).
  template <class Stepper>
  RunOutcome Run(Method method, Stepper& stepper);
  // The run's inputs as they stand after the load and the reset, before the first step.
  void BeginResult(RunResult& result, Method method) const;
  void ScaleStep(bool halve);
  void ScaleRange(bool enlarge);

  const EquationRows& rows_;
  RunHost& host_;
  IntegrationState state_;
  bool running_ = false;
  // FillColumnStarts for this run, so a step finds its column without rounding.
  std::array<std::int64_t, kClearedColumns + 2> columnStart_{};
  // The chain as it was before the steps being advanced together, to replay them one
  // by one when one of them leaves the double range.
  std::array<double, kLevelCount> savedValue_{};
  std::array<double, kLevelCount> savedPrev_{};
  // The textbook methods' work arrays: Runge-Kutta 4's stage and slope sums, the implicit
  // trapezoid's powers of h/2 (in stage_).
  std::array<double, kLevelCount> stage_{};
  std::array<double, kLevelCount> slope_{};
  // Summator as Calculate found it, given back when the steps end in a floating-point error.
  double summatorBefore_ = 0;
  std::optional<FailedRun> lastFailure_;
  // Built while a run lasts and published only when it finishes, so that LastResult()
  // never shows a run that stopped or failed.
  RunResult pending_;
  RunResult result_;
  bool hasResult_ = false;
};

}  // namespace torvik
