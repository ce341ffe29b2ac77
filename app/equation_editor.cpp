#include "app/equation_editor.h"

#include <QAbstractButton>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QShortcut>
#include <QStyledItemDelegate>

#include "app/encodable_validator.h"
#include "app/error_report.h"
#include "equations/codec.h"
#include "equations/table_list_model.h"

namespace torvik::app {

namespace {

constexpr int kListRowHeight = 13;

// Every row of the list boxes is 13 pixels high, whatever the font says.
class FixedRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), kListRowHeight};
  }
};

}  // namespace

EquationEditor::EquationEditor(const Widgets& widgets, QWidget* window)
    : widgets_(widgets), window_(window) {
  for (QLineEdit* edit : {widgets_.order, widgets_.coefficient, widgets_.initial})
    edit->setValidator(new EncodableValidator(edit));
  SetUpLists();
  ConnectKeys();
}

EquationEditor::~EquationEditor() = default;

QAbstractItemModel* EquationEditor::Model(equations::Column column) const {
  return models_->Model(column);
}

void EquationEditor::SetUpLists() {
  models_ = std::make_unique<equations::EquationTableModels>(table_);
  const std::array<equations::Column, 3> columns{
      equations::Column::Orders, equations::Column::Coefficients, equations::Column::Initials};
  for (std::size_t i = 0; i < columns.size(); ++i) {
    QListView* view = widgets_.lists[i];
    view->setModel(models_->Model(columns[i]));
    view->setItemDelegate(new FixedRowDelegate(view));
    view->setTextElideMode(Qt::ElideNone);
    // Scrolled by whole rows, so that a bar's value is the top row, the same in all four.
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  }
  LinkScrolling();
}

// The three lists always show the same rows: scrolling any of them, or ScrollBar1, brings
// the other three to the same top row. A bar set to its own value emits nothing, so the
// echo ends there.
void EquationEditor::LinkScrolling() {
  const std::array<QScrollBar*, 4> bars{widgets_.lists[0]->verticalScrollBar(),
                                        widgets_.lists[1]->verticalScrollBar(),
                                        widgets_.lists[2]->verticalScrollBar(), widgets_.scrollBar};
  for (QScrollBar* bar : bars) {
    connect(bar, &QScrollBar::valueChanged, this, [bars](int top) {
      for (QScrollBar* other : bars) other->setValue(top);
    });
  }
  // ScrollBar1 ranges over the rows that do not fit, as the lists' own bars count them.
  QScrollBar* rows = widgets_.lists[1]->verticalScrollBar();
  QScrollBar* scrollBar = widgets_.scrollBar;
  scrollBar->setRange(0, 0);
  connect(rows, &QScrollBar::rangeChanged, scrollBar, [scrollBar, rows](int min, int max) {
    scrollBar->setPageStep(rows->pageStep());
    scrollBar->setRange(min, max);
  });
}

// Each key does what a click on its button does, so a disabled button stays deaf to its
// key too.
void EquationEditor::ConnectKeys() {
  for (QLineEdit* edit : {widgets_.order, widgets_.coefficient, widgets_.initial})
    connect(edit, &QLineEdit::returnPressed, widgets_.add, &QAbstractButton::click);
  auto* deleteRow = new QShortcut(QKeySequence(Qt::Key_Delete), widgets_.lists[1]);
  deleteRow->setContext(Qt::WidgetShortcut);
  connect(deleteRow, &QShortcut::activated, widgets_.remove, &QAbstractButton::click);
}

void EquationEditor::Add() {
  Guarded(window_, [this] {
    table_.SetRow(equations::EncodeText(widgets_.order->text()),
                  equations::EncodeText(widgets_.coefficient->text()),
                  equations::EncodeText(widgets_.initial->text()));
  });
}

void EquationEditor::DeleteSelected() {
  Guarded(window_, [this] {
    QItemSelectionModel* selection = widgets_.lists[1]->selectionModel();
    const QModelIndexList selected = selection->selectedIndexes();
    if (selected.isEmpty()) return;
    table_.DeleteRow(selected.first().row());
    selection->clear();
  });
}

}  // namespace torvik::app
