#pragma once
// The equation table: three parallel lists of texts (ListBox1 orders, ListBox2
// coefficients, ListBox3 initial conditions), kept as Windows-1251 bytes exactly as typed
// or read. The lists are the store (compact: text_list.h); views show them without
// copying.

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "engine/integrator.h"
#include "equations/text_list.h"

namespace torvik::equations {

enum class Column { Orders = 0, Coefficients = 1, Initials = 2 };
inline constexpr int kColumnCount = 3;

class EquationTable : public EquationRows {
 public:
  using Lists = std::array<TextList, kColumnCount>;

  // Told of every change so views can follow: which column, and whether it was a reset
  // (Clear, Assign), an append at `row`, a change of `row` or a removal of `row`. The
  // About* calls come before the lists change (with the row the change will touch), the
  // others after, so an item model can bracket the change as Qt expects.
  enum class Change {
    Reset,
    Appended,
    Changed,
    Removed,
    AboutToReset,
    AboutToAppend,
    AboutToRemove
  };
  using Listener = std::function<void(Column, Change, int row)>;

  // Rows that all three lists hold: under the invariant of equal counts, every entry.
  int RowCount() const override;
  std::string_view OrderText(int row) const override;
  std::string_view CoefficientText(int row) const override;
  std::string_view InitialText(int row) const override;

  int Count(Column column) const;
  // Valid until the table next changes.
  std::string_view Entry(Column column, int row) const;
  const Lists& AllLists() const { return lists_; }

  // "+": replaces the values of the first row whose order text is byte-equal, else appends.
  void SetRow(std::string_view order, std::string_view coefficient, std::string_view initial);
  // "-": removes row k from all three lists; a row outside the table removes nothing.
  void DeleteRow(int row);
  // For the file reader, which restores the equal counts itself before it returns.
  void Clear();
  void Append(Column column, std::string_view text);
  // Replaces the whole content at once, reported to views as one reset per list; the
  // reader's fast path for large files.
  void Assign(Lists lists);

  // One listener; EquationTableModels (table_list_model.h) fans it out to three views.
  void SetListener(Listener listener);

 private:
  void Notify(Column column, Change change, int row) const;
  void ResetAll(Lists lists);

  Lists lists_;
  Listener listener_;
};

}  // namespace torvik::equations
