// The "+" and "-" commands of the equation table and what they tell a listener.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "case_name.h"
#include "equations/equation_table.h"

namespace torvik::equations {
namespace {

// Runs short command lists against an equation table and compares the rows they leave, then
// records what a listener is told about single commands. In the first half each Set, Delete or
// Load becomes SetRow, DeleteRow or Assign on a new table, and Rows reads the result back. In the
// second half the fixture fills two rows before it attaches its listener, so the recorded notices
// and counts come only from the command under test.
struct Row {
  std::string order, coefficient, initial;
  bool operator==(const Row&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Row.
// Without it a failed comparison would show the raw bytes of the struct.
void PrintTo(const Row& row, std::ostream* os) {
  *os << "(\"" << row.order << "\", \"" << row.coefficient << "\", \"" << row.initial << "\")";
}

struct Set {
  Row row;
};
struct Delete {
  int row;
};
// A table as only a loaded file makes it (duplicate orders).
struct Load {
  std::vector<Row> rows;
};
using Command = std::variant<Set, Delete, Load>;

// The three counts are compared first, because RowCount alone would not show that one list had
// grown or shrunk without the others.
std::vector<Row> Rows(const EquationTable& table) {
  EXPECT_EQ(table.Count(Column::Orders), table.Count(Column::Coefficients));
  EXPECT_EQ(table.Count(Column::Orders), table.Count(Column::Initials));
  std::vector<Row> rows;
  for (int r = 0; r < table.RowCount(); ++r)
    rows.push_back({std::string(table.OrderText(r)), std::string(table.CoefficientText(r)),
                    std::string(table.InitialText(r))});
  return rows;
}

struct CommandCase {
  const char* name;
  std::vector<Command> commands;
  std::vector<Row> expected;
};

void PrintTo(const CommandCase& c, std::ostream* os) {
  *os << c.name;
}

class TableCommands : public testing::TestWithParam<CommandCase> {};

TEST_P(TableCommands, LeaveTheExpectedRows) {
  EquationTable table;
  for (const Command& command : GetParam().commands) {
    if (const auto* set = std::get_if<Set>(&command)) {
      table.SetRow(set->row.order, set->row.coefficient, set->row.initial);
    } else if (const auto* del = std::get_if<Delete>(&command)) {
      table.DeleteRow(del->row);
    } else {
      EquationTable::Lists lists;
      for (const Row& row : std::get<Load>(command).rows) {
        lists[0].push_back(row.order);
        lists[1].push_back(row.coefficient);
        lists[2].push_back(row.initial);
      }
      // Assign keeps equal orders as separate rows. SetRow cannot build such a table, since a
      // second "1" would overwrite the first.
      table.Assign(std::move(lists));
    }
  }
  EXPECT_EQ(Rows(table), GetParam().expected);
}

// Rows are found by the exact order text. In OrdersCompareByteForByte six sets leave five rows:
// the last "1" hits row 0 and turns "a", "" into "f", "g", while "01", " 1", "1 " and "+1" keep
// rows of their own. In MinusThenPlusReusesNoSlot deleting row 0 moves order "1" up to row 0, so
// the new "0" lands behind it.
INSTANTIATE_TEST_SUITE_P(
    EquationTable, TableCommands,
    testing::Values(
        CommandCase{"FirstPlusAppendsZeroRow", {Set{{"0", "0", "0"}}}, {{"0", "0", "0"}}},
        CommandCase{"SamePlusTwiceGivesOneRow",
                    {Set{{"0", "0", "0"}}, Set{{"0", "0", "0"}}},
                    {{"0", "0", "0"}}},
        CommandCase{
            "OrdersCompareByteForByte",
            {Set{{"1", "a", ""}}, Set{{"01", "b", ""}}, Set{{" 1", "c", ""}}, Set{{"1 ", "d", ""}},
             Set{{"+1", "e", ""}}, Set{{"1", "f", "g"}}},
            {{"1", "f", "g"}, {"01", "b", ""}, {" 1", "c", ""}, {"1 ", "d", ""}, {"+1", "e", ""}}},
        CommandCase{"PlusReplacesInPlaceThenAppendsAtEnd",
                    {Set{{"0", "a", "b"}}, Set{{"1", "c", "d"}}, Set{{"1", "e", "f"}},
                     Set{{"2", "g", "h"}}},
                    {{"0", "a", "b"}, {"1", "e", "f"}, {"2", "g", "h"}}},
        CommandCase{"RowsAreNeverSortedByOrder",
                    {Set{{"3", "a", "b"}}, Set{{"-1", "c", "d"}}, Set{{"0", "e", "f"}}},
                    {{"3", "a", "b"}, {"-1", "c", "d"}, {"0", "e", "f"}}},
        CommandCase{"EmptyOrderIsAnOrderOfItsOwn",
                    {Set{{"", "1", "2"}}, Set{{"0", "3", "4"}}, Set{{"", "5", ""}}},
                    {{"", "5", ""}, {"0", "3", "4"}}},
        CommandCase{"PlusChangesTheFirstOfDuplicateOrders",
                    {Load{{{"1", "a", "b"}, {"1", "c", "d"}}}, Set{{"1", "e", "f"}}},
                    {{"1", "e", "f"}, {"1", "c", "d"}}},
        CommandCase{"MinusRemovesTheMiddleRow",
                    {Set{{"0", "a", "b"}}, Set{{"1", "c", "d"}}, Set{{"2", "e", "f"}}, Delete{1}},
                    {{"0", "a", "b"}, {"2", "e", "f"}}},
        CommandCase{"MinusOutsideTheTableRemovesNothing",
                    {Set{{"0", "a", "b"}}, Delete{-1}, Delete{1}},
                    {{"0", "a", "b"}}},
        CommandCase{"MinusOnEmptyTableDoesNothing", {Delete{0}}, {}},
        CommandCase{"MinusThenPlusReusesNoSlot",
                    {Set{{"0", "a", "b"}}, Set{{"1", "c", "d"}}, Delete{0}, Set{{"0", "e", "f"}}},
                    {{"1", "c", "d"}, {"0", "e", "f"}}}),
    torvik::test::CaseName());

struct Notice {
  Column column;
  EquationTable::Change change;
  int row;
  bool operator==(const Notice&) const = default;
};

void PrintTo(const Notice& n, std::ostream* os) {
  *os << "{column " << static_cast<int>(n.column) << ", change " << static_cast<int>(n.change)
      << ", row " << n.row << "}";
}

class TableListener : public testing::Test {
 protected:
  TableListener() {
    table_.SetRow("0", "a", "b");
    table_.SetRow("1", "c", "d");
    // One entry goes to each vector per call, so counts_[i] is the length of the notified list at
    // the moment of notices_[i].
    table_.SetListener([this](Column c, EquationTable::Change ch, int row) {
      // Every About* call comes while the lists still hold their old counts.
      counts_.push_back(table_.Count(c));
      notices_.push_back({c, ch, row});
    });
  }

  EquationTable table_;
  std::vector<Notice> notices_;
  std::vector<int> counts_;
};

using Change = EquationTable::Change;

// One list is finished before the next begins. When Coefficients announces its append it still has
// 2 entries while Orders already has 3, so a listener must not expect a complete row during a
// notice.
TEST_F(TableListener, AppendIsBracketedPerListInListOrder) {
  table_.SetRow("2", "e", "f");
  EXPECT_EQ(notices_, (std::vector<Notice>{{Column::Orders, Change::AboutToAppend, 2},
                                           {Column::Orders, Change::Appended, 2},
                                           {Column::Coefficients, Change::AboutToAppend, 2},
                                           {Column::Coefficients, Change::Appended, 2},
                                           {Column::Initials, Change::AboutToAppend, 2},
                                           {Column::Initials, Change::Appended, 2}}));
  EXPECT_EQ(counts_, (std::vector<int>{2, 3, 2, 3, 2, 3}));
}

// Order "1" is found in row 1 and its text stays as it is, so Orders sends nothing. A replacement
// is a single Changed notice with no About notice before it.
TEST_F(TableListener, ReplaceChangesCoefficientAndInitialOnly) {
  table_.SetRow("1", "x", "y");
  EXPECT_EQ(notices_, (std::vector<Notice>{{Column::Coefficients, Change::Changed, 1},
                                           {Column::Initials, Change::Changed, 1}}));
}

TEST_F(TableListener, DeleteRemovesOrdersThenInitialsThenCoefficients) {
  table_.DeleteRow(0);
  EXPECT_EQ(notices_, (std::vector<Notice>{{Column::Orders, Change::AboutToRemove, 0},
                                           {Column::Orders, Change::Removed, 0},
                                           {Column::Initials, Change::AboutToRemove, 0},
                                           {Column::Initials, Change::Removed, 0},
                                           {Column::Coefficients, Change::AboutToRemove, 0},
                                           {Column::Coefficients, Change::Removed, 0}}));
  EXPECT_EQ(counts_, (std::vector<int>{2, 1, 2, 1, 2, 1}));
}

TEST_F(TableListener, ClearResetsEveryList) {
  table_.Clear();
  // Fatal, because the loop below indexes up to notices_[5].
  ASSERT_EQ(notices_.size(), 6u);
  for (int c = 0; c < kColumnCount; ++c) {
    EXPECT_EQ(notices_[c], (Notice{static_cast<Column>(c), Change::AboutToReset, 0}));
    // The second half starts at index 3, one notice per list later: all lists announce the reset
    // before the first one reports it done. Append and delete instead pair the two notices list by
    // list.
    EXPECT_EQ(notices_[3 + c], (Notice{static_cast<Column>(c), Change::Reset, 0}));
  }
  EXPECT_EQ(counts_, (std::vector<int>{2, 2, 2, 0, 0, 0}));
}

}  // namespace
}  // namespace torvik::equations
