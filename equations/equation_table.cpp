/*
 * Keeps three parallel text lists in step and reports their changes to one optional listener. Row
 * edits go list by list, so a listener called midway through SetRow or DeleteRow can see lists of
 * different lengths. Clear and Assign instead swap all three lists in one move inside ResetAll.
 * Appends, removals and resets are announced before and after the change, a replaced value only
 * after it.
 */
#include "equations/equation_table.h"

#include <algorithm>
#include <utility>

namespace torvik::equations {

namespace {
constexpr std::array<Column, kColumnCount> kColumns = {Column::Orders, Column::Coefficients,
                                                       Column::Initials};
}  // namespace

int EquationTable::RowCount() const {
  // The shortest list decides: sizes 3, 3 and 2 give 2 rows, so a row below this count exists in
  // every list.
  return static_cast<int>(std::min({lists_[0].size(), lists_[1].size(), lists_[2].size()}));
}

std::string_view EquationTable::OrderText(int row) const {
  return Entry(Column::Orders, row);
}

std::string_view EquationTable::CoefficientText(int row) const {
  return Entry(Column::Coefficients, row);
}

std::string_view EquationTable::InitialText(int row) const {
  return Entry(Column::Initials, row);
}

int EquationTable::Count(Column column) const {
  return static_cast<int>(lists_[static_cast<int>(column)].size());
}

std::string_view EquationTable::Entry(Column column, int row) const {
  return lists_[static_cast<int>(column)].at(static_cast<std::size_t>(row));
}

void EquationTable::SetRow(std::string_view order, std::string_view coefficient,
                           std::string_view initial) {
  const TextList& orders = lists_[static_cast<int>(Column::Orders)];
  // Text equality is byte equality: "1", "01" and "1 " are three orders.
  const auto found = std::find(orders.begin(), orders.end(), order);
  if (found != orders.end()) {
    const int row = static_cast<int>(std::distance(orders.begin(), found));
    // A loaded file may leave a coefficient list shorter than the orders only while its
    // bad-data message is up; "+" cannot run then, but stay within the lists regardless.
    if (row < Count(Column::Coefficients)) {
      lists_[static_cast<int>(Column::Coefficients)].replace(static_cast<std::size_t>(row),
                                                             coefficient);
      Notify(Column::Coefficients, Change::Changed, row);
    }
    if (row < Count(Column::Initials)) {
      lists_[static_cast<int>(Column::Initials)].replace(static_cast<std::size_t>(row), initial);
      Notify(Column::Initials, Change::Changed, row);
    }
    return;
  }
  // With two full rows, the first append makes the orders 3 long, yet RowCount stays 2 until the
  // initial value is in.
  Append(Column::Orders, order);
  Append(Column::Coefficients, coefficient);
  Append(Column::Initials, initial);
}

void EquationTable::DeleteRow(int row) {
  // Since RowCount is the shortest length, a row that passes is in range for all three erases
  // below.
  if (row < 0 || row >= RowCount()) return;
  // The order the lists lose their entry in: orders, initial conditions, coefficients.
  for (Column column : {Column::Orders, Column::Initials, Column::Coefficients}) {
    auto& list = lists_[static_cast<int>(column)];
    Notify(column, Change::AboutToRemove, row);
    list.erase(static_cast<std::size_t>(row));
    Notify(column, Change::Removed, row);
  }
}

void EquationTable::Clear() {
  ResetAll(Lists{});
}

void EquationTable::Append(Column column, std::string_view text) {
  auto& list = lists_[static_cast<int>(column)];
  // The size before the push is the index the new entry will get, so both notifications name the
  // same row.
  const int row = static_cast<int>(list.size());
  Notify(column, Change::AboutToAppend, row);
  list.push_back(text);
  Notify(column, Change::Appended, row);
}

void EquationTable::Assign(Lists lists) {
  ResetAll(std::move(lists));
}

void EquationTable::SetListener(Listener listener) {
  listener_ = std::move(listener);
}

void EquationTable::Notify(Column column, Change change, int row) const {
  if (listener_) listener_(column, change, row);
}

// Equal lengths are not checked here, because a bad-data load assigns uneven lists while its
// message is up.
void EquationTable::ResetAll(Lists lists) {
  // All three announcements must precede the move, which replaces every list at once; the row 0
  // passed here selects nothing.
  for (Column column : kColumns) Notify(column, Change::AboutToReset, 0);
  lists_ = std::move(lists);
  for (Column column : kColumns) Notify(column, Change::Reset, 0);
}

}  // namespace torvik::equations
