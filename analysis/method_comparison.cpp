#include "analysis/method_comparison.h"

#include <string>

#include "engine/errors.h"
#include "engine/integrator.h"
#include "engine/method.h"
#include "engine/numbers.h"

namespace torvik::analysis {

namespace {

// The loaded equation as table rows whose texts read back as the very doubles.
class LoadedRows : public EquationRows {
 public:
  explicit LoadedRows(const LoadedEquation& equation) {
    for (std::int32_t i = 0; i <= equation.MaxLvl; ++i) {
      const auto k = static_cast<std::size_t>(i);
      rows_.push_back({std::to_string(i), RoundTripNumber(equation.Coef[k]),
                       RoundTripNumber(equation.Initial[k])});
    }
    // The right side travels as a row of order -1: MaxLvl 1 with right side 3 gives the rows 0, 1
    // and -1. A zero right side gets no row.
    if (equation.RightSide != 0) rows_.push_back({"-1", RoundTripNumber(equation.RightSide), "0"});
  }
  int RowCount() const override { return static_cast<int>(rows_.size()); }
  std::string_view OrderText(int row) const override { return Row(row).order; }
  std::string_view CoefficientText(int row) const override { return Row(row).coefficient; }
  std::string_view InitialText(int row) const override { return Row(row).initial; }

 private:
  struct Texts {
    std::string order;
    std::string coefficient;
    std::string initial;
  };
  // No bounds check: row must lie in 0..RowCount() - 1. The views handed out point into rows_,
  // which does not change after construction.
  const Texts& Row(int row) const { return rows_[static_cast<std::size_t>(row)]; }
  std::vector<Texts> rows_;
};

// A window that is never shown: the setup's step, count and method, Redraw mode, no reset.
class HeadlessHost : public RunHost {
 public:
  HeadlessHost(const RunResult& setup, Method method)
      : step_(RoundTripNumber(setup.Period)),
        count_(std::to_string(setup.StepCount)),
        method_(method),
        width_(setup.Width) {}

  std::string StepText() const override { return step_; }
  void SetStepText(std::string_view) override {}
  std::string StepCountText() const override { return count_; }
  bool AutoReset() const override { return false; }
  int DisplayModeIndex() const override { return 0; }
  std::optional<Method> SelectedMethod() const override { return method_; }
  char DecimalSeparator() const override { return '.'; }
  int PictureWidth() const override { return width_; }
  void ShowMessage(std::string_view) override {}
  void SetStatus(std::string_view) override {}
  void ProcessEvents() override {}
  bool StopRequested() const override { return false; }
  void HandOver(const RunResult&) override {}

 private:
  std::string step_;
  std::string count_;
  Method method_;
  int width_;
};

}  // namespace

std::vector<MethodRun> CompareMethods(const RunResult& setup, const AnalysisOptions& options) {
  std::vector<MethodRun> runs;
  // The order is MaxLvl + 1, so MaxLvl 3 passes a limit of 4 and returns empty at 3. A limit of 0
  // or less means none.
  if (options.orderLimit > 0 && setup.equation.MaxLvl + 1 > options.orderLimit) return runs;
  const LoadedRows rows(setup.equation);
  for (const MethodInfo& info : kMethods) {
    // The reference holds only until the next emplace_back, so each entry is completed within its
    // own pass.
    MethodRun& entry = runs.emplace_back();
    entry.method = info.method;
    HeadlessHost host(setup, info.method);
    Integrator integrator(rows, host);
    integrator.State().Summator = info.method == setup.method ? setup.StartSummator : 0;
    try {
      // Any other outcome without an exception leaves both result and failure empty.
      if (integrator.Calculate() == RunOutcome::Finished) entry.result = integrator.LastResult();
    } catch (const FloatError&) {
      entry.failure = integrator.LastFailure();
    }
    if (entry.result) {
      entry.analysis = AnalyseRun(*entry.result, options);
    } else {
      // Stability needs only the equation, method, step and count, so it can be given without a
      // finished run.
      entry.analysis.order = setup.equation.MaxLvl + 1;
      entry.analysis.stability =
          AnalyseStability(setup.equation, info.method, setup.Period, setup.StepCount);
    }
  }
  return runs;
}

}  // namespace torvik::analysis
