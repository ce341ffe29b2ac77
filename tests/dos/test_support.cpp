/*
 * Reads a BMP through SDL into one lit flag per pixel, stored row by row, which the lookups then
 * query without SDL.
 */
#include "test_support.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

#define SDL_MAIN_HANDLED
#include <SDL.h>

namespace torvikdos::testing {

LitPixels LitPixels::Load(const std::filesystem::path& file) {
  LitPixels picture;
  SDL_Surface* loaded = SDL_LoadBMP(file.c_str());
  if (loaded == nullptr) return picture;
  // One fixed layout of 32 bits per pixel lets the loop read Uint32 values whatever depth the file
  // has.
  SDL_Surface* pixels = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
  SDL_FreeSurface(loaded);
  if (pixels == nullptr) return picture;
  picture.width_ = pixels->w;
  picture.height_ = pixels->h;
  picture.lit_.resize(static_cast<std::size_t>(pixels->w) * pixels->h);
  for (int y = 0; y < pixels->h; ++y) {
    // pitch counts bytes and may include padding, so the row offset is added before the cast to
    // Uint32.
    const auto* row = reinterpret_cast<const Uint32*>(
        static_cast<const Uint8*>(pixels->pixels) + static_cast<std::ptrdiff_t>(y) * pixels->pitch);
    for (int x = 0; x < pixels->w; ++x) {
      // The mask drops the unused top byte, leaving just the colour to decide.
      picture.lit_[static_cast<std::size_t>(y) * pixels->w + x] = (row[x] & 0xFFFFFFu) != 0;
    }
  }
  SDL_FreeSurface(pixels);
  return picture;
}

bool LitPixels::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  return lit_[static_cast<std::size_t>(y) * width_ + x];
}

std::vector<int> LitPixels::RowsOfColumn(int x) const {
  std::vector<int> rows;
  for (int y = 0; y < height_; ++y) {
    if (At(x, y)) rows.push_back(y);
  }
  return rows;
}

int LitPixels::Count() const {
  int count = 0;
  for (const bool lit : lit_) count += lit ? 1 : 0;
  return count;
}

}  // namespace torvikdos::testing
