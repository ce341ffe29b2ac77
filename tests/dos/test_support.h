// Helpers shared by the TorvikDos tests: a scratch folder, driver files and reading back a
// written picture.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "scratch_folder.h"

namespace torvikdos::testing {

using torvik::test::ScratchFolder;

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
