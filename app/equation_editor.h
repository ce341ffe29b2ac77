#pragma once
// The equation table as the main window edits it: the table and its three list models, the
// lists ListBox1..ListBox3 scrolled together with ScrollBar1, the entry boxes Edit5, Edit3
// and Edit4 (Enter in any is "+"), "+" (SpeedButton5) and "-" (SpeedButton8, Delete in the
// coefficient list). The form connects the buttons' clicks to Add and DeleteSelected.

#include <QObject>
#include <array>
#include <memory>

#include "equations/equation_table.h"

class QAbstractButton;
class QAbstractItemModel;
class QLineEdit;
class QListView;
class QScrollBar;
class QWidget;
namespace torvik::equations {
class EquationTableModels;
}

namespace torvik::app {

class EquationEditor : public QObject {
  Q_OBJECT

 public:
  struct Widgets {
    std::array<QListView*, 3> lists;  // orders, coefficients, initial conditions
    QScrollBar* scrollBar;            // ScrollBar1
    QLineEdit* order;                 // Edit5
    QLineEdit* coefficient;           // Edit3
    QLineEdit* initial;               // Edit4
    QAbstractButton* add;             // "+"
    QAbstractButton* remove;          // "-"
  };

  // `window` shows the error boxes of the two commands.
  EquationEditor(const Widgets& widgets, QWidget* window);
  ~EquationEditor() override;

  equations::EquationTable& Table() { return table_; }
  // The list model of one column, for whoever watches the table's changes.
  QAbstractItemModel* Model(equations::Column column) const;

  void Add();             // "+": the entry boxes' row, added or replacing its order's
  void DeleteSelected();  // "-": the row whose coefficient is selected, if any

 private:
  void SetUpLists();
  void LinkScrolling();
  void ConnectKeys();

  Widgets widgets_;
  QWidget* window_;
  equations::EquationTable table_;
  std::unique_ptr<equations::EquationTableModels> models_;  // views of table_
};

}  // namespace torvik::app
