// Helpers of the fault tests: running a program with a changed environment (limits, another
// user, other standard streams), scratch folders others can enter, and small disks.
#pragma once

#include <cstddef>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "child_process.h"
#include "scratch_folder.h"

namespace torvik::faults {

// The exit status, or 128 + the signal that ended the program; what it wrote.
using torvik::test::Outcome;

struct Launch {
  std::string program;
  std::vector<std::string> arguments;
  std::string input;                  // written to standard input, which is then closed
  std::filesystem::path folder;       // working folder; empty: this one
  std::function<void()> beforeStart;  // runs in the child, just before the program starts
};

// Runs the program to its end, with LC_ALL=C; gives up (and kills it) after 60 s, with the
// status -1.
Outcome RunProgram(const Launch& launch);

// In the child: limits of the program to be started.
void LimitFileSize(std::size_t bytes);
void LimitAddressSpace(std::size_t bytes);
// In the child: runs as "nobody" when root, so that folder permissions bind it too.
void DropRoot();

bool IsRoot();

// Why "nobody" could not enter `folder` ("/home/me/clone is closed to others"), or an empty
// text when it can, or when the tests do not run as root and so never become "nobody".
std::string WhyNobodyCannotEnter(const std::filesystem::path& folder);
// `program` where "nobody" can run it: the program itself, or else a copy of it put in
// `folder` (a clone or a build in a folder closed to others is out of that user's reach).
std::string ProgramForNobody(const std::string& program, const std::filesystem::path& folder);

using torvik::test::ScratchFolder;

// A tmpfs of a few blocks mounted on a folder (root only). `ok()` false, with `why()`, when
// the machine does not allow it.
class SmallDisk {
 public:
  SmallDisk(const std::filesystem::path& mountPoint, const std::string& options);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool ok() const { return mounted_; }
  const std::string& why() const { return why_; }
  // Takes every free block with a filler file.
  void Fill() const;
  // Makes the mounted file system read-only.
  bool MakeReadOnly();

 private:
  std::filesystem::path mountPoint_;
  bool mounted_ = false;
  std::string why_;
};

std::string ReadFile(const std::filesystem::path& file);
// A Unix socket bound at `path`, its descriptor; -1 when it cannot be made.
int BoundSocket(const std::filesystem::path& path);
// A FIFO made at `path` and held open at both ends, so a writer neither blocks nor sees its
// reader gone; what was written (up to the pipe's capacity) is taken with Drain.
class HeldFifo {
 public:
  explicit HeldFifo(const std::filesystem::path& path);
  ~HeldFifo();
  HeldFifo(const HeldFifo&) = delete;
  HeldFifo& operator=(const HeldFifo&) = delete;

  bool ok() const { return readEnd_ >= 0 && writeEnd_ >= 0; }
  std::string Drain();

 private:
  int readEnd_ = -1;
  int writeEnd_ = -1;
};
void WriteFile(const std::filesystem::path& file, const std::string& bytes);
// The names in `folder`, hidden ones too, sorted and joined by blanks.
std::string Names(const std::filesystem::path& folder);

}  // namespace torvik::faults
