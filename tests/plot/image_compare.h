/*
 * Walks both images in step, reports at most the first five differing pixels in hex, and ends with
 * one check on the total.
 */
#pragma once
// Pixel-by-pixel comparison that names the first few differing pixels.

#include <gtest/gtest.h>

#include <QImage>

namespace torvik::plot::testing {

inline void ExpectSameImage(const QImage& actual, const QImage& expected) {
  // A size mismatch returns here, so the loops read no pixel outside actual.
  ASSERT_EQ(actual.size(), expected.size());
  int differences = 0;
  for (int y = 0; y < expected.height(); ++y)
    for (int x = 0; x < expected.width(); ++x)
      if (actual.pixel(x, y) != expected.pixel(x, y) && ++differences <= 5)
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << actual.pixel(x, y)
                      << ", expected " << expected.pixel(x, y);
  EXPECT_EQ(differences, 0);
}

}  // namespace torvik::plot::testing
