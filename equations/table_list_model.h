#pragma once
// Item models over the equation table for the window's three list views. Each model shows
// one list, entries decoded from Windows-1251; it reads the table's store directly and
// reports each append and removal as one row, a reset as a model reset.

#include <QAbstractListModel>
#include <QObject>
#include <array>

#include "equations/equation_table.h"

namespace torvik::equations {

class TableListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  TableListModel(const EquationTable& table, Column column, QObject* parent = nullptr);

  Column ListColumn() const { return column_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // Called by whoever holds the table's listener (EquationTableModels) for this list's
  // changes, in the order the table reports them.
  void TableChanged(EquationTable::Change change, int row);

 private:
  const EquationTable& table_;
  Column column_;
};

// The three models of one table, one per list, fed by the table's single listener. The
// table must outlive this object; destroying it detaches the listener.
class EquationTableModels : public QObject {
  Q_OBJECT

 public:
  explicit EquationTableModels(EquationTable& table, QObject* parent = nullptr);
  ~EquationTableModels() override;

  TableListModel* Model(Column column) const { return models_[static_cast<int>(column)]; }

 private:
  EquationTable& table_;
  std::array<TableListModel*, kColumnCount> models_;
};

}  // namespace torvik::equations
