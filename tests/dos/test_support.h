// Helpers shared by the TorvikDos tests: a scratch folder, driver files and reading back a
// written picture.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace torvikdos::testing {

// A fresh folder under the temporary directory, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  void Write(const std::string& name, const std::string& contents) const;

 private:
  std::filesystem::path path_;
};

// Which pixels of a BMP file are lit (not black).
class LitPixels {
 public:
  // Empty (width 0) when the file cannot be loaded.
  static LitPixels Load(const std::filesystem::path& file);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool At(int x, int y) const;
  // Lit rows of column x, top to bottom.
  std::vector<int> RowsOfColumn(int x) const;
  int Count() const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<bool> lit_;
};

}  // namespace torvikdos::testing
