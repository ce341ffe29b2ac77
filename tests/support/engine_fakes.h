#pragma once
// Stand-ins for the equation table and the main window, so the engine runs without a
// toolkit. The host records what the engine asks of it and can act during a yield.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/integrator.h"

namespace torvik::testing {

// (order, coefficient, initial condition) texts, one per row.
using Row = std::tuple<std::string, std::string, std::string>;

class FakeRows : public EquationRows {
 public:
  FakeRows() = default;
  FakeRows(std::initializer_list<Row> rows) : rows_(rows) {}

  int RowCount() const override { return static_cast<int>(rows_.size()); }
  std::string_view OrderText(int row) const override { return std::get<0>(rows_.at(row)); }
  std::string_view CoefficientText(int row) const override { return std::get<1>(rows_.at(row)); }
  std::string_view InitialText(int row) const override { return std::get<2>(rows_.at(row)); }

  std::vector<Row> rows_;
};

struct FakeHost : RunHost {
  std::string StepText() const override { return step; }
  void SetStepText(std::string_view text) override { step = text; }
  std::string StepCountText() const override { return stepCount; }
  bool AutoReset() const override { return autoReset; }
  int DisplayModeIndex() const override { return displayMode; }
  // As the window reads it: ComboBox2's index.
  std::optional<Method> SelectedMethod() const override { return MethodFromIndex(method); }
  char DecimalSeparator() const override { return separator; }
  int PictureWidth() const override { return width; }
  void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
  void SetStatus(std::string_view text) override { statuses.emplace_back(text); }
  void ProcessEvents() override {
    ++yields;
    if (onYield) onYield();
  }
  bool StopRequested() const override { return closing; }
  void ReportProgress(std::int64_t done, std::int64_t total) override {
    progress.emplace_back(done, total);
  }
  bool RecordPhase() const override { return recordPhase; }
  void HandOver(const RunResult& result) override {
    calls.emplace_back("HandOver");
    handedOver = result;
    if (onHandOver) onHandOver(result);
  }

  std::string step = "0,0001";
  std::string stepCount = "100000";
  bool autoReset = true;
  int displayMode = 0;
  int method = 0;
  char separator = ',';
  int width = 494;
  bool closing = false;
  bool recordPhase = false;
  std::function<void()> onYield;
  std::function<void(const RunResult&)> onHandOver;

  int yields = 0;
  std::vector<std::string> messages;
  std::vector<std::string> statuses;
  std::vector<std::string> calls;
  std::vector<std::pair<std::int64_t, std::int64_t>> progress;
  RunResult handedOver;
};

}  // namespace torvik::testing
