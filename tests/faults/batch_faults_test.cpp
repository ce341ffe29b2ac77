// torvik-batch against what the file system, the limits and hostile input can do to it:
// an output it replaces survives every failure, and every failure is told.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fcntl.h>

#include <string>
#include <vector>

#include "case_name.h"
#include "fault_support.h"

namespace torvik::faults {
namespace {

// Runs torvik-batch as a child process in a scratch folder and puts obstacles in its way: special
// files, full or read-only disks, size and memory limits, a broken standard output and odd names.
// The tests look at the exit status, the message and what is left on disk; here status 1 goes with
// a run that failed and 2 with arguments that were refused. File system conditions are set up in
// the folder beforehand, while limits and changed descriptors are applied by a callback just
// before the program starts. Tests whose conditions cannot be set up on the machine skip
// themselves.
const std::string kOscillator =
    "DEQ V7.S DEF\r\n[section 1]\r\n0\r\n1\r\n[section 2]\r\n-1\r\n0\r\n[section 3]\r\n1\r\n0\r\n"
    "[end]\r\n";

class BatchFaults : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
  // folder.
  void SetUp() override {
    ASSERT_FALSE(folder_.Path().empty());
    WriteFile(folder_ / "osc.edf", kOscillator);
  }

  // The fixed arguments go in front of the given ones: Batch({"--csv", "x"}) runs with osc.edf
  // --steps 1000 --csv x. The names are relative because the scratch folder is the program's
  // working directory.
  Outcome Batch(std::vector<std::string> arguments, std::function<void()> beforeStart = {},
                const std::string& program = TORVIK_BATCH_PROGRAM) {
    arguments.insert(arguments.begin(), {"osc.edf", "--steps", "1000"});
    return RunProgram({program, arguments, "", folder_.Path(), std::move(beforeStart)});
  }

  // As "nobody" (when root), so that folder permissions bind the program.
  Outcome BatchAsNobody(std::vector<std::string> arguments, std::function<void()> limit = {}) {
    return Batch(
        std::move(arguments),
        [limit = std::move(limit)] {
          // The user changes first, so the limit does not bind the work of DropRoot itself.
          DropRoot();
          // The limit is empty by default, and calling an empty std::function throws.
          if (limit) limit();
        },
        ProgramForNobody(TORVIK_BATCH_PROGRAM, folder_.Path()));
  }

  // The CSV of the run, written to a file of its own.
  std::string ExpectedCsv() {
    // The reference comes from the program itself with the same equation and steps. Tests that use
    // it therefore compare ways of output, not the correctness of the numbers.
    const Outcome r = Batch({"--csv", "expected.csv"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string csv = ReadFile(folder_ / "expected.csv");
    std::filesystem::remove(folder_ / "expected.csv");
    return csv;
  }

  ScratchFolder folder_;
};

TEST_F(BatchFaults, CharacterDeviceIsWrittenNotReplaced) {
  if (!IsRoot()) GTEST_SKIP() << "a device node can be made only by root";
  const auto node = folder_ / "null";
  // The node is the test's own, so a program that replaced its output by renaming would hit this
  // node and not the system's null device.
  ASSERT_EQ(::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  const Outcome r = Batch({"--csv", "null", "--bmp", "null.bmp"});
  EXPECT_EQ(r.status, 0) << r.err;
  struct stat status;
  ASSERT_EQ(::stat(node.c_str(), &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
  EXPECT_EQ(status.st_rdev, makedev(1, 3));
}

TEST_F(BatchFaults, FifoIsWrittenNotReplaced) {
  const std::string expected = ExpectedCsv();
  const auto fifo = folder_ / "pipe";
  // Opening a FIFO for writing waits until it has a reader, so it must be held before the program
  // starts.
  HeldFifo held(fifo);
  ASSERT_TRUE(held.ok());
  const Outcome r = Batch({"--csv", "pipe"});
  const std::string received = held.Drain();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(received, expected);
  struct stat status;
  ASSERT_EQ(::stat(fifo.c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

TEST_F(BatchFaults, SocketIsRefusedWithItsReason) {
  const int listening = BoundSocket(folder_ / "socket");
  ASSERT_GE(listening, 0);
  const Outcome r = Batch({"--csv", "socket"});
  ::close(listening);
  EXPECT_EQ(r.status, 1);
  // Opening a socket file fails with ENXIO, and this is its text.
  EXPECT_EQ(r.err, "Cannot create file \"socket\". No such device or address\n");
  EXPECT_EQ(r.out, "");
}

// The folder takes no temporary file, the file may be written: it is written in place,
// and a write that cannot be whole leaves the old bytes.
TEST_F(BatchFaults, InPlaceWriteOverTheSizeLimitKeepsTheOldFile) {
  // An empty reason means that the unprivileged user can reach the folder. Otherwise the run would
  // fail for a reason that has nothing to do with the limit.
  if (const std::string why = WhyNobodyCannotEnter(folder_.Path()); !why.empty())
    GTEST_SKIP() << why;
  // The file gets mode 0666 and its folder 0555: the file can be written, but no new name can be
  // made beside it. The folder is closed last because the file has to be created in it first. Root
  // would ignore these modes, hence the run as another user.
  const auto locked = folder_ / "locked";
  std::filesystem::create_directory(locked);
  WriteFile(locked / "out.csv", "old csv\n");
  ::chmod((locked / "out.csv").c_str(), 0666);
  ::chmod(locked.c_str(), 0555);
  // The limit must stay below the size of the CSV for 1000 steps, or the write would simply
  // succeed.
  const Outcome r = BatchAsNobody({"--csv", "locked/out.csv"}, [] { LimitFileSize(4096); });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Cannot write file \"locked/out.csv\". File too large\n");
  EXPECT_EQ(ReadFile(locked / "out.csv"), "old csv\n");
}

TEST_F(BatchFaults, InPlaceWriteOnAFullDiskKeepsTheOldFile) {
  // Mode 0755 lets the unprivileged user enter the root of the small disk.
  SmallDisk disk(folder_ / "disk", "size=64k,mode=0755");
  if (!disk.ok()) GTEST_SKIP() << disk.why();
  if (const std::string why = WhyNobodyCannotEnter(folder_.Path()); !why.empty())
    GTEST_SKIP() << why;
  const auto locked = folder_ / "disk" / "locked";
  std::filesystem::create_directory(locked);
  WriteFile(locked / "out.csv", "old csv\n");
  ::chmod((locked / "out.csv").c_str(), 0666);
  // The old file has to be written before this, since it needs space too.
  disk.Fill();
  ::chmod(locked.c_str(), 0555);
  const Outcome r = BatchAsNobody({"--csv", "disk/locked/out.csv"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Cannot write file \"disk/locked/out.csv\". No space left on device\n");
  // The file is opened in place, so truncating it before the space is certain would already have
  // lost these bytes.
  EXPECT_EQ(ReadFile(locked / "out.csv"), "old csv\n");
}

TEST_F(BatchFaults, FullDiskLeavesTheOldOutputsAndNoTemporaryFile) {
  SmallDisk disk(folder_ / "disk", "size=256k,mode=0755");
  if (!disk.ok()) GTEST_SKIP() << disk.why();
  WriteFile(folder_ / "disk" / "out.csv", "old csv\n");
  WriteFile(folder_ / "disk" / "out.bmp", "old bmp");
  disk.Fill();
  const Outcome r = Batch({"--csv", "disk/out.csv", "--bmp", "disk/out.bmp"});
  EXPECT_EQ(r.status, 1);
  // The picture is the output that fails, although the CSV comes first in the arguments. The CSV
  // must stay old as well: one failed output keeps both from being replaced.
  EXPECT_EQ(r.err, "Cannot write file \"disk/out.bmp\". No space left on device\n");
  EXPECT_EQ(ReadFile(folder_ / "disk" / "out.csv"), "old csv\n");
  EXPECT_EQ(ReadFile(folder_ / "disk" / "out.bmp"), "old bmp");
  // The filler comes from filling the disk; any further name would be a temporary file left
  // behind.
  EXPECT_EQ(Names(folder_ / "disk"), "filler out.bmp out.csv");
}

TEST_F(BatchFaults, ReadOnlyFileSystemIsReported) {
  SmallDisk disk(folder_ / "disk", "size=64k,mode=0755");
  if (!disk.ok()) GTEST_SKIP() << disk.why();
  WriteFile(folder_ / "disk" / "out.csv", "old csv\n");
  ASSERT_TRUE(disk.MakeReadOnly());
  const Outcome r = Batch({"--csv", "disk/out.csv"});
  EXPECT_EQ(r.status, 1);
  // The failure comes before a byte is written, so the message says "create" where a full disk
  // gives "write".
  EXPECT_EQ(r.err, "Cannot create file \"disk/out.csv\". Read-only file system\n");
  EXPECT_EQ(ReadFile(folder_ / "disk" / "out.csv"), "old csv\n");
}

// Past the file size limit the write fails with its reason instead of ending the program
// by SIGXFSZ.
TEST_F(BatchFaults, FileSizeLimitIsAnErrorNotADeath) {
  WriteFile(folder_ / "out.bmp", "old bmp");
  // The picture must be larger than this limit for the test to mean anything. The limit applies to
  // the program only, not to the test process.
  const Outcome r = Batch({"--bmp", "out.bmp"}, [] { LimitFileSize(65536); });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Cannot write file \"out.bmp\". File too large\n");
  EXPECT_EQ(ReadFile(folder_ / "out.bmp"), "old bmp");
  EXPECT_EQ(Names(folder_.Path()), "osc.edf out.bmp");
}

struct ClashCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string err;  // the first line
};

void PrintTo(const ClashCase& c, std::ostream* os) {
  *os << c.name;
}

// The parameter comes through WithParamInterface because TestWithParam would bring in a second
// testing::Test base beside that of BatchFaults.
class OutputClash : public BatchFaults, public ::testing::WithParamInterface<ClashCase> {};

// Outputs that would overwrite each other or the equation file are refused before
// anything is written; names are compared as files, so links count.
TEST_P(OutputClash, IsRefusedBeforeAnythingIsWritten) {
  WriteFile(folder_ / "old.csv", "old csv\n");
  // A hard link has a name of its own but shares the file, so comparing paths as text cannot find
  // this clash.
  ASSERT_EQ(::link((folder_ / "old.csv").c_str(), (folder_ / "hard.csv").c_str()), 0);
  std::filesystem::create_symlink("osc.edf", folder_ / "soft.edf");
  // Taken after the links are made, so that they belong to the expected listing.
  const std::string before = Names(folder_.Path());
  const Outcome r = Batch(GetParam().arguments);
  EXPECT_EQ(r.status, 2);
  // The + 1 keeps the line break in the comparison. The usage text follows this first line and is
  // only searched for.
  EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), GetParam().err);
  EXPECT_NE(r.err.find("Usage: torvik-batch"), std::string::npos);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Names(folder_.Path()), before);
  EXPECT_EQ(ReadFile(folder_ / "old.csv"), "old csv\n");
  EXPECT_EQ(ReadFile(folder_ / "osc.edf"), kOscillator);
}

INSTANTIATE_TEST_SUITE_P(
    Names, OutputClash,
    ::testing::Values(ClashCase{"SameName",
                                {"--csv", "x", "--bmp", "x"},
                                "\"--csv\" and \"--bmp\" name the same file \"x\".\n"},
                      ClashCase{"TwoSpellingsOfANewFile",
                                {"--csv", "new.out", "--bmp", "./new.out"},
                                "\"--csv\" and \"--bmp\" name the same file \"./new.out\".\n"},
                      ClashCase{"HardLink",
                                {"--csv", "old.csv", "--bmp", "hard.csv"},
                                "\"--csv\" and \"--bmp\" name the same file \"hard.csv\".\n"},
                      ClashCase{"CsvIsTheInput",
                                {"--csv", "osc.edf"},
                                "\"--csv\" names the equation file \"osc.edf\".\n"},
                      ClashCase{"PictureIsTheInputThroughALink",
                                {"--bmp", "soft.edf"},
                                "\"--bmp\" names the equation file \"soft.edf\".\n"}),
    torvik::test::CaseName());

TEST_F(BatchFaults, CsvToStandardOutputTakesThePlaceOfTheLabels) {
  const std::string expected = ExpectedCsv();
  const Outcome r = Batch({"--csv", "-"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Exact equality also shows that no label is mixed into the CSV.
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.err, "");
}

struct StdoutCase {
  const char* name;
  // Changes descriptor 1 of the program alone; the test's own output stays as it was.
  std::function<void()> beforeStart;
  std::string err;
};

void PrintTo(const StdoutCase& c, std::ostream* os) {
  *os << c.name;
}

class BrokenStandardOutput : public BatchFaults,
                             public ::testing::WithParamInterface<StdoutCase> {};

TEST_P(BrokenStandardOutput, IsAFailure) {
  // Without "--csv" and "--bmp" standard output is the only output, so its failure alone decides
  // the status.
  const Outcome r = Batch({}, GetParam().beforeStart);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, GetParam().err);
}

// The device /dev/full can be opened but fails each write with ENOSPC, while a write to a closed
// descriptor gives EBADF. Both must come through as the system's own reason.
INSTANTIATE_TEST_SUITE_P(
    Streams, BrokenStandardOutput,
    ::testing::Values(StdoutCase{"FullDevice",
                                 [] { ::dup2(::open("/dev/full", O_WRONLY), STDOUT_FILENO); },
                                 "Cannot write standard output. No space left on device\n"},
                      StdoutCase{"Closed", [] { ::close(STDOUT_FILENO); },
                                 "Cannot write standard output. Bad file descriptor\n"}),
    torvik::test::CaseName());

// An input that does not fit in memory ends with a message, not an abort.
TEST_F(BatchFaults, RunningOutOfMemoryIsAMessage) {
  // This is 64 MiB of line breaks, or 67108864 empty lines. At only 4 bytes of bookkeeping per
  // line the 256 MiB limit below is already used up.
  WriteFile(folder_ / "lines.edf", "DEQ V7.S DEF\r\n" + std::string(64 << 20, '\n'));
  // /dev/zero never ends and holds no line break, so it is one endless line; the other input is
  // very many empty ones.
  for (const char* input : {"/dev/zero", "lines.edf"}) {
    const Outcome r = RunProgram({TORVIK_BATCH_PROGRAM, {input}, "", folder_.Path(), [] {
                                    LimitAddressSpace(std::size_t{256} << 20);
                                  }});
    EXPECT_EQ(r.status, 1) << input;
    EXPECT_EQ(r.err, "Out of memory\n") << input;
    EXPECT_EQ(r.out, "") << input;
  }
}

// Texts from the file or the command line reach the terminal cut and with their control
// bytes escaped.
TEST_F(BatchFaults, EchoedTextsAreCutAndEscaped) {
  // The NUL is added as a one-character string because a "\0" literal would count as empty text
  // here. The 10 MiB of letters would flood a terminal if the message were not cut.
  const std::string hostile = "\x1b[2J" + std::string(10 << 20, 'a') + std::string(1, '\0');
  WriteFile(folder_ / "hostile.edf", "DEQ V7.S DEF\r\n[section 1]\r\n0\r\n[section 2]\r\n" +
                                         hostile + "\r\n[section 3]\r\n0\r\n[end]\r\n");
  const Outcome coefficient =
      RunProgram({TORVIK_BATCH_PROGRAM, {"hostile.edf"}, "", folder_.Path(), {}});
  EXPECT_EQ(coefficient.status, 1);
  // The cut falls after 200 characters of the input: ESC, [, 2 and J make 4, and 196 letters
  // follow. The escape counts as the one byte it stands for, not as the four characters printed.
  EXPECT_EQ(coefficient.err,
            "'\\x1b[2J" + std::string(196, 'a') + "…' is not a valid floating point value\n");

  // ESC ] 0 ; up to BEL is the sequence that sets a terminal's window title, here placed in a file
  // name.
  const Outcome name =
      RunProgram({TORVIK_BATCH_PROGRAM, {"\x1b]0;x\x07.edf"}, "", folder_.Path(), {}});
  EXPECT_EQ(name.status, 1);
  EXPECT_EQ(name.err, "Cannot open file \"\\x1b]0;x\\x07.edf\". No such file or directory\n");
  // U+009B, the C1 control sequence introducer, in UTF-8.
  const Outcome option = RunProgram({TORVIK_BATCH_PROGRAM,
                                     {"--\xc2\x9b"
                                      "31m",
                                      "osc.edf"},
                                     "",
                                     folder_.Path(),
                                     {}});
  EXPECT_EQ(option.status, 2);
  // The two bytes are valid UTF-8, so they show as one code point and not as two \x bytes. The
  // option literal above is split because the hex escape would otherwise take in the digits 31.
  EXPECT_EQ(option.err.substr(0, option.err.find('\n')), "Unknown option \"--\\u009b31m\".");
}

// File names are bytes: a name that is not UTF-8 reaches the file system as it was given,
// and a message shows its odd bytes escaped.
struct ByteNameCase {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  // The first line with its line break, or empty where no message is expected.
  std::string err;
  std::string names;  // what the folder then holds, besides osc.edf
  friend void PrintTo(const ByteNameCase& c, std::ostream* out) { *out << c.name; }
};

class ByteFileNames : public BatchFaults, public ::testing::WithParamInterface<ByteNameCase> {};

TEST_P(ByteFileNames, ReachTheFileSystemUnchanged) {
  const ByteNameCase& c = GetParam();
  WriteFile(folder_ / "osc\xe9.edf", kOscillator);  // "oscé.edf" in Latin-1
  // Batch would put osc.edf in front, but these cases name their own input.
  const Outcome r = RunProgram({TORVIK_BATCH_PROGRAM, c.arguments, "", folder_.Path(), {}});
  EXPECT_EQ(r.status, c.status) << r.err;
  // With nothing in r.err, find gives npos, npos + 1 wraps to 0 and the result is empty, as the
  // successful cases expect.
  EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.err);
  std::filesystem::remove(folder_ / "osc.edf");
  EXPECT_EQ(Names(folder_.Path()), c.names);
}

// Messages show the odd bytes as \x escapes, while the folder listing must hold the raw bytes.
// Decoding that put U+FFFD for each bad byte would turn "a\xfe" and "a\xff" into one name, and the
// second case would end as a clash instead of leaving two files.
INSTANTIATE_TEST_SUITE_P(
    Names, ByteFileNames,
    ::testing::Values(
        ByteNameCase{"InputAndCsv",
                     {"osc\xe9.edf", "--steps", "1000", "--csv", "out\xff.csv"},
                     0,
                     "",
                     "osc\xe9.edf out\xff.csv"},
        ByteNameCase{"PictureAndCsvThatDifferInOneByte",
                     {"osc\xe9.edf", "--steps", "10", "--csv", "a\xfe", "--bmp", "a\xff"},
                     0,
                     "",
                     "a\xfe a\xff osc\xe9.edf"},
        ByteNameCase{"MissingInput",
                     {"none\xe9.edf"},
                     1,
                     "Cannot open file \"none\\xe9.edf\". No such file or directory\n",
                     "osc\xe9.edf"},
        ByteNameCase{"CsvNamingTheInput",
                     {"osc\xe9.edf", "--csv", "osc\xe9.edf"},
                     2,
                     "\"--csv\" names the equation file \"osc\\xe9.edf\".\n",
                     "osc\xe9.edf"},
        ByteNameCase{"CutUtf8SequenceInCsv",
                     {"osc\xe9.edf", "--steps", "10", "--csv", "cut\xd0.csv"},
                     0,
                     "",
                     "cut\xd0.csv osc\xe9.edf"}),
    torvik::test::CaseName());

}  // namespace
}  // namespace torvik::faults
