// torvik-batch as a program: where the process itself matters, the locale it takes from its
// environment and a rename() that fails inside it. What it prints and writes is checked
// in-process in batch_tool_test.cpp.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <string>

#include "batch_files.h"
#include "child_process.h"

namespace torvik::batch {
namespace {

class BatchProgram : public testing::Test {
 protected:
  // `locale` as LC_ALL; the program reads no variable of its own. `failRename`: the
  // program's rename() onto a name with this ending fails (see rename_failure.cpp).
  Result Run(const QStringList& arguments, const QString& locale = "ru_RU.UTF-8",
             const QString& failRename = {}) const {
    test::Launch launch;
    for (const QString& argument : arguments) launch.arguments.push_back(argument.toStdString());
    launch.folder = folder_.Root().toStdString();
    launch.environment = {{"LC_ALL", locale.toStdString()}, {"LANG", locale.toStdString()}};
    if (!failRename.isEmpty()) {
      launch.environment.emplace_back("LD_PRELOAD", TORVIK_RENAME_FAILURE);
      launch.environment.emplace_back("TORVIK_FAIL_RENAME", failRename.toStdString());
    }
    launch.timeLimitMs = 60000;
    const test::Outcome outcome = test::RunToEnd(TORVIK_BATCH_PROGRAM, launch);
    return {outcome.status, outcome.out, outcome.err};
  }

  QString Path(const QString& name) const { return folder_.Path(name); }
  void Write(const QString& name, const std::string& bytes) const { folder_.Write(name, bytes); }
  std::string Read(const QString& name) const { return folder_.Read(name); }
  QStringList Files() const { return folder_.Files(); }

  BatchFolder folder_;
};

// Without options a run takes the window's defaults, the step in the locale's form.
TEST_F(BatchProgram, DefaultsAreTheWindowsInEitherLocale) {
  Write("osc.edf", kOscillator);
  const Result ruDefault = Run({"osc.edf", "--csv", "a.csv"});
  const Result ruGiven = Run({"osc.edf", "--step", "0,0001", "--steps", "100000", "--method",
                              "rectangle", "--csv", "b.csv"});
  const Result cDefault = Run({"osc.edf", "--csv", "c.csv"}, "C");
  const Result cGiven = Run({"osc.edf", "--step", "0.0001", "--csv", "d.csv"}, "C");
  for (const Result* r : {&ruDefault, &ruGiven, &cDefault, &cGiven})
    EXPECT_EQ(r->exitCode, 0) << r->err;
  EXPECT_EQ(ruDefault.out, ruGiven.out);
  EXPECT_EQ(cDefault.out, cGiven.out);
  EXPECT_NE(ruDefault.out, cDefault.out);  // the labels' separator
  EXPECT_EQ(Read("a.csv"), Read("b.csv"));
  EXPECT_EQ(Read("a.csv"), Read("c.csv"));
  EXPECT_EQ(Read("c.csv"), Read("d.csv"));
}

// The picture is put in place before the CSV; when the CSV's last step then fails, a
// picture that did not exist before is taken back, and one that did keeps the new picture.
TEST_F(BatchProgram, CsvFailureAfterThePictureTakesANewPictureBack) {
  Write("five.edf", kConstantFive);
  const Result r = Run({"five.edf", "--steps", "4", "--csv", "out.csv", "--bmp", "out.bmp"},
                       "C.UTF-8", "out.csv");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "Cannot write file \"out.csv\". Input/output error\n");
  EXPECT_EQ(Files().join(' ').toStdString(), "five.edf");

  Write("old.bmp", "old bmp");
  const Result replaced = Run({"five.edf", "--steps", "4", "--csv", "out.csv", "--bmp", "old.bmp"},
                              "C.UTF-8", "out.csv");
  EXPECT_EQ(replaced.exitCode, 1);
  EXPECT_EQ(Read("old.bmp").substr(0, 2), "BM");
  EXPECT_EQ(Files().join(' ').toStdString(), "five.edf old.bmp");
}

// A picture written through a link to a file not yet there is taken back at its target;
// the link, which was there before, stays.
TEST_F(BatchProgram, CsvFailureTakesBackAPictureMadeThroughALink) {
  Write("five.edf", kConstantFive);
  ASSERT_TRUE(QFile::link("target.bmp", Path("link.bmp")));
  const Result r = Run({"five.edf", "--steps", "4", "--csv", "out.csv", "--bmp", "link.bmp"},
                       "C.UTF-8", "out.csv");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "Cannot write file \"out.csv\". Input/output error\n");
  EXPECT_TRUE(QFileInfo(Path("link.bmp")).isSymLink());
  EXPECT_FALSE(QFileInfo::exists(Path("target.bmp")));
}

}  // namespace
}  // namespace torvik::batch
