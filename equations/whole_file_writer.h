#pragma once
// Replacing a file whole or not at all: the bytes go to a temporary file that takes the
// old file's place only when everything was written and synced (QSaveFile). Where the
// directory allows no temporary file, the file is written in place.

#include <QSaveFile>
#include <QString>
#include <string_view>

namespace torvik::equations {

class WholeFileWriter {
 public:
  // Throws FileError "Cannot create file "%s". %s".
  explicit WholeFileWriter(const QString& fileName);
  // Throws FileError "Cannot write file "%s". %s".
  void Write(std::string_view bytes);
  // Puts the file in place. Throws FileError "Cannot write file "%s". %s". Without a
  // commit the old file stays as it was.
  void Commit();

 private:
  [[noreturn]] void Fail(std::string_view what);

  QString fileName_;
  QSaveFile file_;
};

}  // namespace torvik::equations
