/*
 * Checks ParseDriverFile on texts held in memory, through two tables of cases. One table lists
 * texts that must give settings, with the device and image file expected; the other lists texts
 * that must give no settings at all. A new case is a new row in either table.
 */
#include "driver_file.h"

#include <gtest/gtest.h>

#include <ostream>

#include "case_name.h"

namespace torvikdos {
namespace {

using Device = DriverSettings::Device;

// For a window, imageFile is expected to be empty.
struct GoodDriver {
  const char* name;
  const char* text;
  Device device;
  const char* imageFile;
  friend void PrintTo(const GoodDriver& c, std::ostream* out) { *out << c.name; }
};

class GoodDriverTest : public ::testing::TestWithParam<GoodDriver> {};

TEST_P(GoodDriverTest, ReadsSettings) {
  const std::optional<DriverSettings> settings = ParseDriverFile(GetParam().text);
  // Stops the case here, since reading through an empty optional is undefined.
  ASSERT_TRUE(settings.has_value());
  EXPECT_EQ(settings->device, GetParam().device);
  EXPECT_EQ(settings->imageFile, GetParam().imageFile);
}

INSTANTIATE_TEST_SUITE_P(
    Files, GoodDriverTest,
    ::testing::Values(
        GoodDriver{"Window", "device=window\n", Device::kWindow, ""},
        GoodDriver{"WindowWithoutLineEnd", "device=window", Device::kWindow, ""},
        GoodDriver{"Image", "device=image\nfile=curve.bmp\n", Device::kImage, "curve.bmp"},
        GoodDriver{"FileFirstCrLf", "file=out/a b.bmp\r\ndevice=image\r\n", Device::kImage,
                   "out/a b.bmp"},
        GoodDriver{"CommentsBlanksAndCase",
                   "# picture\n\n; old\n  Device = Image \n FILE = X.BMP\n", Device::kImage,
                   "X.BMP"},
        GoodDriver{"WindowIgnoresFile", "device=window\nfile=a.bmp\n", Device::kWindow, ""}),
    torvik::test::CaseName());

struct BadDriver {
  const char* name;
  const char* text;
  friend void PrintTo(const BadDriver& c, std::ostream* out) { *out << c.name; }
};

class BadDriverTest : public ::testing::TestWithParam<BadDriver> {};

TEST_P(BadDriverTest, RejectsFile) {
  EXPECT_FALSE(ParseDriverFile(GetParam().text).has_value());
}

// One bad line spoils the whole file: a repeated device is an error, not an override, and an
// unknown key is not skipped.
INSTANTIATE_TEST_SUITE_P(
    Files, BadDriverTest,
    ::testing::Values(BadDriver{"Empty", ""}, BadDriver{"OnlyComments", "# device=window\n"},
                      BadDriver{"UnknownDevice", "device=vga\n"},
                      BadDriver{"ImageWithoutFile", "device=image\n"},
                      BadDriver{"ImageNotBmp", "device=image\nfile=a.png\n"},
                      BadDriver{"ImageOnlyExtension", "device=image\nfile=.bmp\n"},
                      BadDriver{"RepeatedKey", "device=window\ndevice=image\nfile=a.bmp\n"},
                      BadDriver{"UnknownKey", "device=window\ncolour=red\n"},
                      BadDriver{"LineWithoutEquals", "device window\n"},
                      BadDriver{"FileWithoutDevice", "file=a.bmp\n"}),
    torvik::test::CaseName());

}  // namespace
}  // namespace torvikdos
