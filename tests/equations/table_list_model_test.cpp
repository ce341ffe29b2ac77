// The list models that the window's three views show the table through.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <memory>

#include "equations/table_list_model.h"

namespace torvik::equations {
namespace {

// Checks that the Qt list models follow an equation table: its bytes come out as decoded text and
// its changes as the matching model signals. The models attach to the fixture's table when they
// are built, so a test edits table_ and then looks at the models or at signal spies. A
// QAbstractItemModelTester on each model aborts the run if the model breaks Qt's rules during an
// edit. The last two tests destroy the models before the table.
class TableModels : public testing::Test {
 protected:
  TableModels() {
    // The byte 0xC0 is the Cyrillic capital A in Windows-1251 and is not valid UTF-8, so the text
    // a model returns shows how it decodes.
    table_.SetRow("0", "\xC0", "1");
    table_.SetRow("1", "2", "3");
    models_ = std::make_unique<EquationTableModels>(table_);
    for (int c = 0; c < kColumnCount; ++c)
      testers_[c] = std::make_unique<QAbstractItemModelTester>(
          Model(static_cast<Column>(c)), QAbstractItemModelTester::FailureReportingMode::Fatal);
  }

  TableListModel* Model(Column column) const { return models_->Model(column); }

  static QStringList Texts(const QAbstractItemModel* model) {
    QStringList texts;
    for (int r = 0; r < model->rowCount(); ++r) texts << model->index(r, 0).data().toString();
    return texts;
  }

  // Members are destroyed in reverse order: the testers before the models they watch, and the
  // models before the table they detach from.
  EquationTable table_;
  std::unique_ptr<EquationTableModels> models_;
  std::array<std::unique_ptr<QAbstractItemModelTester>, kColumnCount> testers_;
};

TEST_F(TableModels, EachModelShowsItsListDecoded) {
  EXPECT_EQ(Texts(Model(Column::Orders)), (QStringList{"0", "1"}));
  EXPECT_EQ(Texts(Model(Column::Coefficients)), (QStringList{QString::fromUtf8("А"), "2"}));
  EXPECT_EQ(Texts(Model(Column::Initials)), (QStringList{"1", "3"}));
  EXPECT_EQ(Model(Column::Initials)->ListColumn(), Column::Initials);
}

TEST_F(TableModels, AppendIsOneInsertedRowInEachModel) {
  std::vector<std::unique_ptr<QSignalSpy>> spies;
  for (int c = 0; c < kColumnCount; ++c)
    spies.push_back(std::make_unique<QSignalSpy>(Model(static_cast<Column>(c)),
                                                 &QAbstractItemModel::rowsInserted));
  table_.SetRow("2", "4", "5");
  for (const auto& spy : spies) {
    ASSERT_EQ(spy->count(), 1);
    // Arguments 1 and 2 of rowsInserted are the first and last new row; both are 2, the row after
    // the existing 0 and 1.
    EXPECT_EQ(spy->at(0).at(1).toInt(), 2);
    EXPECT_EQ(spy->at(0).at(2).toInt(), 2);
  }
  EXPECT_EQ(Texts(Model(Column::Initials)), (QStringList{"1", "3", "5"}));
}

TEST_F(TableModels, ReplaceChangesOnlyTheRowOfTwoModels) {
  QSignalSpy orders(Model(Column::Orders), &QAbstractItemModel::dataChanged);
  QSignalSpy coefficients(Model(Column::Coefficients), &QAbstractItemModel::dataChanged);
  QSignalSpy inserted(Model(Column::Coefficients), &QAbstractItemModel::rowsInserted);
  table_.SetRow("1", "\xFF", "6");
  EXPECT_EQ(orders.count(), 0);
  ASSERT_EQ(coefficients.count(), 1);
  // The top left and bottom right index are both in row 1, so a view redraws that row alone.
  EXPECT_EQ(coefficients.at(0).at(0).toModelIndex().row(), 1);
  EXPECT_EQ(coefficients.at(0).at(1).toModelIndex().row(), 1);
  EXPECT_EQ(inserted.count(), 0);
  EXPECT_EQ(Texts(Model(Column::Coefficients)), (QStringList{QString::fromUtf8("А"), "я"}));
}

TEST_F(TableModels, DeleteIsOneRemovedRow) {
  QSignalSpy removed(Model(Column::Coefficients), &QAbstractItemModel::rowsRemoved);
  QSignalSpy reset(Model(Column::Coefficients), &QAbstractItemModel::modelReset);
  table_.DeleteRow(0);
  ASSERT_EQ(removed.count(), 1);
  EXPECT_EQ(removed.at(0).at(1).toInt(), 0);
  // A reset would leave the same texts, but views drop their selection and current item on one.
  EXPECT_EQ(reset.count(), 0);
  EXPECT_EQ(Texts(Model(Column::Coefficients)), (QStringList{"2"}));
}

TEST_F(TableModels, LoadAndClearAreModelResets) {
  QSignalSpy reset(Model(Column::Orders), &QAbstractItemModel::modelReset);
  QSignalSpy inserted(Model(Column::Orders), &QAbstractItemModel::rowsInserted);
  EquationTable::Lists lists;
  for (int r = 0; r < 100000; ++r)
    for (auto& list : lists) list.push_back(std::to_string(r));
  table_.Assign(std::move(lists));
  EXPECT_EQ(Model(Column::Orders)->rowCount(), 100000);
  EXPECT_EQ(Model(Column::Orders)->index(99999, 0).data().toString(), "99999");
  table_.Clear();
  // One reset comes from Assign and one from Clear; 100000 loaded rows cause no insert signals.
  EXPECT_EQ(reset.count(), 2);
  EXPECT_EQ(inserted.count(), 0);
  EXPECT_EQ(Model(Column::Orders)->rowCount(), 0);
}

TEST_F(TableModels, DestroyedModelsNoLongerListen) {
  // The testers go first because they point at the models.
  testers_ = {};
  models_.reset();
  table_.SetRow("5", "6", "7");  // would reach freed models if still attached
  EXPECT_EQ(table_.RowCount(), 3);
}

// The table holds one listener, and destroying the models empties that place. A listener
// of the test's own in it shows whether it was emptied, where a freed model's would only
// crash, or not.
TEST_F(TableModels, DestroyingTheModelsDetachesTheTablesListener) {
  int calls = 0;
  table_.SetListener([&calls](Column, EquationTable::Change, int) { ++calls; });
  table_.SetRow("5", "6", "7");
  const int attached = calls;
  // If the listener were never called, the equal counts at the end would prove nothing.
  ASSERT_GT(attached, 0);
  testers_ = {};
  models_.reset();
  // An append, a removal and a reset are all tried, so no kind of notice can still get through.
  table_.SetRow("6", "7", "8");
  table_.DeleteRow(0);
  table_.Clear();
  EXPECT_EQ(calls, attached);
}

}  // namespace
}  // namespace torvik::equations
