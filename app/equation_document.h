#pragma once
// The equation file that the table belongs to: the name of the file last loaded or saved,
// whether the table has changed since, the window title that shows both ("… —
// осциллятор.edf*"), and the question before a close would lose a change.

#include <QObject>
#include <QString>
#include <functional>

class QAbstractItemModel;
class QWidget;

namespace torvik::app {

class EquationDocument : public QObject {
  Q_OBJECT

 public:
  // `window` keeps its own title for a table of no file, and is the question's parent.
  explicit EquationDocument(QWidget* window);

  // Every change of the model's rows is a change of the table.
  void Watch(const QAbstractItemModel* model);
  // The table now holds what the file holds: loaded from it or saved to it.
  void SetFile(const QString& fileName);

  const QString& FileName() const { return fileName_; }
  bool Modified() const { return modified_; }

  // Before the window closes: true when it may. A table with changes that a close would
  // lose asks "Сохранить изменения в уравнении?"; Сохранить calls `save`, which says
  // whether the table was saved; Отмена keeps the window.
  bool MayClose(const std::function<bool()>& save);

 private:
  void Changed();
  void ShowTitle();
  bool HasUnsavedWork() const;

  QWidget* window_;
  QString baseTitle_;
  QString fileName_;
  bool modified_ = false;
  bool empty_ = true;  // of the watched models' rows
  QList<const QAbstractItemModel*> models_;
};

}  // namespace torvik::app
