#pragma once
// A fresh folder under the temporary directory for one test, removed with all it holds.

#include <filesystem>
#include <string>

namespace torvik::test {

class ScratchFolder {
 public:
  // Every user may enter it, so that a program run as another user can reach its files.
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // A file of the folder with `contents`, replacing any.
  void Write(const std::string& name, const std::string& contents) const;

 private:
  std::filesystem::path path_;
};

}  // namespace torvik::test
