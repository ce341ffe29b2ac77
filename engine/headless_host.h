#pragma once
// The engine's host without a window, the one that torvik-batch, the benchmarks and the
// engine's tests use: the controls' values are plain fields with the window's defaults, and
// what a window would show is kept (messages, status texts, progress, the result handed
// over) and passed to a callback where one is set.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/integrator.h"
#include "engine/method.h"

namespace torvik {

struct HeadlessHost : RunHost {
  std::string StepText() const override { return step; }
  void SetStepText(std::string_view text) override { step = text; }
  std::string StepCountText() const override { return stepCount; }
  bool AutoReset() const override { return autoReset; }
  int DisplayModeIndex() const override { return displayMode; }
  // As the window reads it: ComboBox2's index.
  std::optional<Method> SelectedMethod() const override { return MethodFromIndex(method); }
  char DecimalSeparator() const override { return separator; }
  int PictureWidth() const override { return width; }
  void ShowMessage(std::string_view text) override {
    messages.emplace_back(text);
    if (onMessage) onMessage(text);
  }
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

  // The controls.
  std::string step = "0,0001";       // Edit1
  std::string stepCount = "100000";  // Edit2
  bool autoReset = true;             // CheckBox1
  int displayMode = 0;               // ComboBox1's index: 0 Redraw
  int method = 0;                    // ComboBox2's index, as MethodFromIndex reads it
  char separator = ',';              // the locale's decimal separator
  int width = 494;                   // PaintBox1's
  bool closing = false;              // StopRequested
  bool recordPhase = false;
  std::function<void()> onYield;                     // at every yield
  std::function<void(std::string_view)> onMessage;   // at every own message box
  std::function<void(const RunResult&)> onHandOver;  // at the end of a finished run

  // What the window would have shown.
  int yields = 0;
  std::vector<std::string> messages;
  std::vector<std::string> statuses;
  std::vector<std::string> calls;
  std::vector<std::pair<std::int64_t, std::int64_t>> progress;
  RunResult handedOver;
};

}  // namespace torvik
