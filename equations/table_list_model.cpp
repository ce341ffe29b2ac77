/*
 * Translates the table's change notices into the begin and end calls that Qt views rely on.
 * EquationTableModels installs one listener, which picks the model by column and passes the notice
 * on. The models keep no copy of the rows, so each AboutTo notice must arrive before the store
 * changes and its partner after.
 */
#include "equations/table_list_model.h"

#include "equations/codec.h"

namespace torvik::equations {

TableListModel::TableListModel(const EquationTable& table, Column column, QObject* parent)
    : QAbstractListModel(parent), table_(table), column_(column) {}

int TableListModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a row, and rows of a flat list have no children.
  return parent.isValid() ? 0 : table_.Count(column_);
}

QVariant TableListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= table_.Count(column_)) return {};
  if (role != Qt::DisplayRole) return {};
  return DecodeText(table_.Entry(column_, index.row()));
}

void TableListModel::TableChanged(EquationTable::Change change, int row) {
  using Change = EquationTable::Change;
  switch (change) {
    case Change::AboutToReset:
      beginResetModel();
      break;
    case Change::Reset:
      endResetModel();
      break;
    case Change::AboutToAppend:
      beginInsertRows(QModelIndex(), row, row);
      break;
    case Change::Appended:
      endInsertRows();
      break;
    case Change::AboutToRemove:
      beginRemoveRows(QModelIndex(), row, row);
      break;
    case Change::Removed:
      endRemoveRows();
      break;
    case Change::Changed:
      emit dataChanged(index(row), index(row), {Qt::DisplayRole});
      break;
  }
}

EquationTableModels::EquationTableModels(EquationTable& table, QObject* parent)
    : QObject(parent), table_(table) {
  for (int c = 0; c < kColumnCount; ++c)
    models_[c] = new TableListModel(table, static_cast<Column>(c), this);
  table_.SetListener([this](Column column, EquationTable::Change change, int row) {
    Model(column)->TableChanged(change, row);
  });
}

EquationTableModels::~EquationTableModels() {
  // The listener captures this, so it is dropped before QObject's destructor deletes the child
  // models.
  table_.SetListener(nullptr);
}

}  // namespace torvik::equations
