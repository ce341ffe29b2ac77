/*
 * Creates a uniquely named directory on construction, writes test files into it on request, and
 * deletes the whole tree on destruction.
 */
#include "scratch_folder.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <stdexcept>

namespace torvik::test {

ScratchFolder::ScratchFolder() {
  std::string name = (std::filesystem::temp_directory_path() / "torvik-test-XXXXXX").string();
  if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  // mkdtemp has overwritten the X's in name with the real suffix; it creates the folder with mode
  // 0700, hence the chmod.
  path_ = name;
  ::chmod(name.c_str(), 0755);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // Folders made read-only by a test must be writable again to be emptied.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored))
    if (entry.is_directory(ignored)) ::chmod(entry.path().c_str(), 0755);
  std::filesystem::remove_all(path_, ignored);
}

void ScratchFolder::Write(const std::string& name, const std::string& contents) const {
  // The temporary stream closes at the semicolon, flushing contents before Write returns.
  std::ofstream(path_ / name, std::ios::binary) << contents;
}

}  // namespace torvik::test
