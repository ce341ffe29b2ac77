#include "app/equation_document.h"

#include <QAbstractItemModel>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>
#include <algorithm>

#include "app/error_report.h"

namespace torvik::app {

EquationDocument::EquationDocument(QWidget* window)
    : QObject(window), window_(window), baseTitle_(window->windowTitle()) {}

void EquationDocument::Watch(const QAbstractItemModel* model) {
  models_ << model;
  const auto changed = [this] { Changed(); };
  connect(model, &QAbstractItemModel::rowsInserted, this, changed);
  connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
  connect(model, &QAbstractItemModel::dataChanged, this, changed);
  connect(model, &QAbstractItemModel::modelReset, this, changed);
}

void EquationDocument::SetFile(const QString& fileName) {
  fileName_ = fileName;
  modified_ = false;
  ShowTitle();
}

void EquationDocument::Changed() {
  empty_ = std::all_of(models_.begin(), models_.end(),
                       [](const QAbstractItemModel* model) { return model->rowCount() == 0; });
  if (modified_) return;
  modified_ = true;
  ShowTitle();
}

void EquationDocument::ShowTitle() {
  // A table of no file keeps the window's own title: there is no name to show.
  if (fileName_.isEmpty()) {
    window_->setWindowTitle(baseTitle_);
    return;
  }
  window_->setWindowTitle(baseTitle_ + QStringLiteral(" — ") + QFileInfo(fileName_).fileName() +
                          (modified_ ? QStringLiteral("*") : QString()));
}

// A table typed in and emptied again, with no file behind it, holds nothing to lose.
bool EquationDocument::HasUnsavedWork() const {
  return modified_ && !(fileName_.isEmpty() && empty_);
}

bool EquationDocument::MayClose(const std::function<bool()>& save) {
  if (!HasUnsavedWork()) return true;
  QMessageBox box(QMessageBox::Question, ApplicationTitle(),
                  QStringLiteral("Сохранить изменения в уравнении?"),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, window_);
  box.button(QMessageBox::Save)->setText(QStringLiteral("Сохранить"));
  box.button(QMessageBox::Discard)->setText(QStringLiteral("Не сохранять"));
  box.button(QMessageBox::Cancel)->setText(QStringLiteral("Отмена"));
  box.setDefaultButton(QMessageBox::Save);
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Save:
      return save();
    case QMessageBox::Discard:
      return true;
    default:
      return false;
  }
}

}  // namespace torvik::app
