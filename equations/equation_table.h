#pragma once
// The equation table: three parallel lists of texts (ListBox1 orders, ListBox2
// coefficients, ListBox3 initial conditions), kept as Windows-1251 bytes exactly as typed
// or read. The lists are the store; views show them without copying.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/integrator.h"

namespace torvik::equations {

enum class Column { Orders = 0, Coefficients = 1, Initials = 2 };

class EquationTable : public EquationRows {
 public:
  // Told of every change so views can follow: which column, and whether it was a reset
  // (Clear), an append at `row`, a change of `row` or a removal of `row`.
  enum class Change { Reset, Appended, Changed, Removed };
  using Listener = std::function<void(Column, Change, int row)>;

  int RowCount() const override;
  std::string_view OrderText(int row) const override;
  std::string_view CoefficientText(int row) const override;
  std::string_view InitialText(int row) const override;

  int Count(Column column) const;
  const std::string& Entry(Column column, int row) const;

  // "+": replaces the values of the first row whose order text is byte-equal, else appends.
  void SetRow(std::string order, std::string coefficient, std::string initial);
  // "-": removes row k from all three lists.
  void DeleteRow(int row);
  // For the file reader, which restores the equal counts itself before it returns.
  void Clear();
  void Append(Column column, std::string text);

  void SetListener(Listener listener);

 private:
  std::array<std::vector<std::string>, 3> lists_;
  Listener listener_;
};

}  // namespace torvik::equations
