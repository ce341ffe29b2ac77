#include "equations/whole_file_writer.h"

#include <string>

#include "engine/errors.h"

namespace torvik::equations {

WholeFileWriter::WholeFileWriter(const QString& fileName) : fileName_(fileName), file_(fileName) {
  file_.setDirectWriteFallback(true);
  // Unbuffered, so that a short write (a full disk, a file size limit) is seen here: a
  // buffered QSaveFile loses it in the flush at commit and would put the cut file in place.
  if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) Fail("Cannot create file");
}

void WholeFileWriter::Write(std::string_view bytes) {
  // A short write returns what got through without a reason; writing the rest again then
  // fails with the system's reason.
  while (!bytes.empty()) {
    const qint64 written = file_.write(bytes.data(), static_cast<qint64>(bytes.size()));
    if (written <= 0) Fail("Cannot write file");
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void WholeFileWriter::Commit() {
  if (!file_.commit()) Fail("Cannot write file");
}

void WholeFileWriter::Fail(std::string_view what) {
  // The QSaveFile, never committed, removes its temporary file when destroyed.
  throw FileError(std::string(what) + " \"" + fileName_.toStdString() + "\". " +
                  file_.errorString().toStdString());
}

}  // namespace torvik::equations
