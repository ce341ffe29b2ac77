#pragma once
// Stand-ins for the equation table and the main window, so the engine runs without a
// toolkit. The host is engine/headless_host.h: it records what the engine asks of it and
// can act during a yield.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/headless_host.h"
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

// The window: the programs' own headless host, which keeps all it is told.
using FakeHost = HeadlessHost;

}  // namespace torvik::testing
