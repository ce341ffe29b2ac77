// TorvikDos against full disks, limits, unwritable folders and endless or overlong input:
// its picture is replaced whole or not at all, and every failure is told.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>
#include <string>

#include "case_name.h"
#include "fault_support.h"

namespace torvik::faults {
namespace {

const std::string kAnswers = "0.001\n1\n0\n0\n0\n0\n";
const std::string kBgiError = "BGI Error: Graphics not initialized (use InitGraph)\n";
const std::string kPrompts =
    " Enter diskretization period:  Enter initial condition to x: "
    "                            .\n Enter initial condition to x:  Enter the left side of "
    "equation:  Enter b:  Enter c:  Enter path to your graphics driver: ";

class DosFaults : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(folder_.Path().empty()); }

  // The dialogue with the driver of `driverFolder` (under the scratch folder), ended at once.
  Outcome Dos(const std::string& driverFolder, std::function<void()> beforeStart = {},
              const std::string& program = TORVIKDOS_PROGRAM) {
    return RunProgram(
        {program, {}, kAnswers + driverFolder + "\n\n", folder_.Path(), std::move(beforeStart)});
  }

  void ImageDriverIn(const std::filesystem::path& folder, const std::string& file = "curve.bmp") {
    std::filesystem::create_directories(folder);
    WriteFile(folder / "display.drv", "device=image\nfile=" + file + "\n");
  }

  ScratchFolder folder_;
};

TEST_F(DosFaults, FullDiskLeavesTheOldPictureWhole) {
  SmallDisk disk(folder_ / "disk", "size=256k,mode=0755");
  if (!disk.ok()) GTEST_SKIP() << disk.why();
  ImageDriverIn(folder_ / "disk");
  WriteFile(folder_ / "disk" / "curve.bmp", "old picture");
  disk.Fill();
  const Outcome r = Dos("disk");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "TorvikDos: cannot write disk/curve.bmp: No space left on device\n");
  EXPECT_EQ(ReadFile(folder_ / "disk" / "curve.bmp"), "old picture");
  EXPECT_EQ(Names(folder_ / "disk"), "curve.bmp display.drv filler");
}

// Past the file size limit the write fails with its reason instead of ending the program
// by SIGXFSZ.
TEST_F(DosFaults, FileSizeLimitIsAnErrorAndLeavesTheOldPicture) {
  ImageDriverIn(folder_ / "driver");
  WriteFile(folder_ / "driver" / "curve.bmp", "old picture");
  const Outcome r = Dos("driver", [] { LimitFileSize(65536); });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "TorvikDos: cannot write driver/curve.bmp: File too large\n");
  EXPECT_EQ(ReadFile(folder_ / "driver" / "curve.bmp"), "old picture");
  EXPECT_EQ(Names(folder_ / "driver"), "curve.bmp display.drv");
}

TEST_F(DosFaults, PictureIsReplacedWhole) {
  ImageDriverIn(folder_ / "driver");
  WriteFile(folder_ / "driver" / "curve.bmp", "old picture");
  ::chmod((folder_ / "driver" / "curve.bmp").c_str(), 0640);
  const Outcome r = Dos("driver");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string picture = ReadFile(folder_ / "driver" / "curve.bmp");
  EXPECT_EQ(picture.substr(0, 2), "BM");
  EXPECT_EQ(picture.size(), 54u + 640 * 480 * 3);
  struct stat status;
  ASSERT_EQ(::stat((folder_ / "driver" / "curve.bmp").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);  // the old file's permissions
  EXPECT_EQ(Names(folder_ / "driver"), "curve.bmp display.drv");
}

// A link to a picture not yet there: the target is created, the link stays a link.
TEST_F(DosFaults, PictureThroughALinkToANewFileKeepsTheLink) {
  ImageDriverIn(folder_ / "driver");
  std::filesystem::create_directories(folder_ / "pictures");
  std::filesystem::create_symlink("../pictures/curve.bmp", folder_ / "driver" / "curve.bmp");
  const Outcome r = Dos("driver");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::is_symlink(folder_ / "driver" / "curve.bmp"));
  EXPECT_EQ(ReadFile(folder_ / "pictures" / "curve.bmp").size(), 54u + 640 * 480 * 3);
  EXPECT_EQ(Names(folder_ / "pictures"), "curve.bmp");
}

// The BGI line as before, and why on standard error, the name made safe to print.
TEST_F(DosFaults, UnwritablePictureFolderIsToldWithItsReason) {
  if (const std::string why = WhyNobodyCannotEnter(folder_.Path()); !why.empty())
    GTEST_SKIP() << why;
  ImageDriverIn(folder_ / "driver", "\x1b[2J.bmp");
  ::chmod((folder_ / "driver").c_str(), 0555);
  const Outcome r = Dos("driver", DropRoot, ProgramForNobody(TORVIKDOS_PROGRAM, folder_.Path()));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kPrompts + kBgiError);
  EXPECT_EQ(r.err, "TorvikDos: cannot write driver/\\x1b[2J.bmp: Permission denied\n");
}

// A driver path longer than the path variable is a graphics failure, not a cut path that
// might name another folder.
TEST_F(DosFaults, DriverPathTooLongIsAGraphicsFailure) {
  std::string path;
  for (int k = 0; k < 128; ++k) path += "./";  // 256 characters naming the working folder
  ImageDriverIn(folder_.Path());
  const Outcome r = Dos(path);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kPrompts + kBgiError);
  EXPECT_EQ(r.err, "TorvikDos: the driver path is longer than 255 characters.\n");
  EXPECT_EQ(ReadFile(folder_ / "curve.bmp"), "<missing>");
}

struct HostileAnswer {
  const char* name;
  std::string input;
};

void PrintTo(const HostileAnswer& c, std::ostream* os) {
  *os << c.name;
}

class NotANumber : public DosFaults, public ::testing::WithParamInterface<HostileAnswer> {};

// Not a number, at once: a word longer than 64 characters (cut, "1" and 70 zeros would
// read as 1e63), and a piped line longer than the program holds.
TEST_P(NotANumber, IsRuntimeError106) {
  const Outcome r = RunProgram({TORVIKDOS_PROGRAM, {}, GetParam().input, folder_.Path(), [] {
                                  LimitAddressSpace(std::size_t{256} << 20);
                                }});
  EXPECT_EQ(r.status, 106);
  EXPECT_TRUE(std::regex_match(r.out, std::regex(" Enter diskretization period: Runtime error 106 "
                                                 "at [0-9A-F]{4}:[0-9A-F]{4}\\.\n")))
      << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, NotANumber,
    ::testing::Values(HostileAnswer{"WordOf71Characters", "1" + std::string(70, '0') + "\n"},
                      HostileAnswer{"NumberOnALineLongerThan4096",
                                    "0.5" + std::string(4100, ' ') + "7\n"},
                      HostileAnswer{"EndlessLine", std::string(8 << 20, '\0')}),
    torvik::test::CaseName());

// /dev/zero through a pipe: no line end ever comes, so the first answer is refused at once
// instead of growing until memory runs out.
TEST_F(DosFaults, EndlessPipedInputIsRefusedAtOnce) {
  const Outcome r = RunProgram(
      {"/bin/sh", {"-c", "cat /dev/zero | \"$0\"", TORVIKDOS_PROGRAM}, "", folder_.Path(), [] {
         LimitAddressSpace(std::size_t{256} << 20);
       }});
  EXPECT_EQ(r.status, 106);
}

}  // namespace
}  // namespace torvik::faults
