#pragma once
// Replacing a file whole or not at all. Three ways, chosen when the writer is made:
// - a regular file (or a new one) is written to a temporary file in its folder, synced,
//   and renamed over the old one at Commit, so a failure or a kill leaves the old file;
// - a device or a FIFO is opened and written in place, as a shell redirection would:
//   renaming over it would put a regular file where the special one was;
// - a file whose folder takes no temporary file is written in place at Commit, after
//   checking that the new bytes fit (free space, the file size limit) and with its old
//   bytes kept to be put back if the write fails. A kill in the middle of that write
//   cannot be undone.
// A symbolic link is followed: its target is what gets written.

#include <QString>
#include <string>
#include <string_view>

namespace torvik::equations {

class WholeFileWriter {
 public:
  // Throws FileError "Cannot create file "%s". %s".
  explicit WholeFileWriter(const QString& fileName);
  ~WholeFileWriter();
  WholeFileWriter(const WholeFileWriter&) = delete;
  WholeFileWriter& operator=(const WholeFileWriter&) = delete;

  // Throws FileError "Cannot write file "%s". %s".
  void Write(std::string_view bytes);
  // Puts the file in place. Throws FileError "Cannot write file "%s". %s". Without a
  // commit a regular file stays as it was (a device or FIFO has had its bytes).
  void Commit();

 private:
  enum class Way { Replace, Special, InPlace };

  [[noreturn]] void FailCreate(int error) const;
  [[noreturn]] void FailWrite(int error);
  void WriteAll(std::string_view bytes);
  void CommitInPlace();
  void Discard();

  QString fileName_;    // as given, for the messages
  std::string target_;  // the file that gets written, links followed unless it is special
  std::string temporary_;
  int fd_ = -1;
  Way way_ = Way::Replace;
  bool existed_ = false;
  unsigned oldMode_ = 0;
  unsigned oldOwner_ = 0;
  unsigned oldGroup_ = 0;
  std::string pending_;  // InPlace: everything, written at Commit
};

}  // namespace torvik::equations
