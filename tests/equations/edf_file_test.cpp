// The equation definition file: what a file's bytes load as, what a table saves as, and
// what the user is left with when a file cannot be read or written.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "case_name.h"
#include "child_process.h"
#include "engine/errors.h"
#include "equations/edf_file.h"
#include "expect_throw_msg.h"

namespace torvik::equations {
namespace {

using Lists = EquationTable::Lists;

// The table that each load starts from, so that "unchanged" and "emptied" show.
const Lists kPrevious = {{{"7"}, {"8"}, {"9"}}};

// One file as raw bytes and what loading it must lead to. Only bad-data rows fill behindMessage,
// as the test compares it for that outcome alone.
struct LoadCase {
  const char* name;
  std::string bytes;
  LoadOutcome outcome;
  Lists lists;  // the table afterwards
  // What the table shows while the bad-data message is up.
  Lists behindMessage = {};
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LoadCase. Without it a failure would print the struct's raw bytes instead of the case name.
void PrintTo(const LoadCase& c, std::ostream* os) {
  *os << c.name;
}

class LoadBytes : public testing::TestWithParam<LoadCase> {};

// The table is looked at twice: inside the message callback, while the load is still running, and
// again after it returns. For bad data the two differ, as the rows read so far show behind the
// message and the table is empty afterwards.
TEST_P(LoadBytes, GiveTheExpectedTableAndMessage) {
  const LoadCase& c = GetParam();
  EquationTable table;
  table.Assign(kPrevious);
  std::vector<std::string> messages;
  Lists behind;
  const LoadOutcome outcome = LoadEquationBytes(table, c.bytes, [&](std::string_view text) {
    messages.emplace_back(text);
    // A copy, because the load goes on to empty the table once this callback returns.
    behind = table.AllLists();
  });
  EXPECT_EQ(outcome, c.outcome);
  EXPECT_EQ(table.AllLists(), c.lists);
  if (c.outcome == LoadOutcome::BadData) {
    // Comparing the whole vector also demands that the message is shown exactly once.
    EXPECT_EQ(messages, std::vector<std::string>{std::string(kBadDataMessage)});
    EXPECT_EQ(behind, c.behindMessage);
  } else {
    EXPECT_TRUE(messages.empty());
  }
}

// The constants below are built from this one, so it has to stay above them: namespace-scope
// objects are initialized in the order of their definitions.
const std::string kSig = "DEQ V7.S DEF\r\n";
const std::string kEmptyFile = kSig + "[section 1]\r\n[section 2]\r\n[section 3]\r\n[end]\r\n";
const std::string kExample =
    "DEQ V7.S DEF\r\n[section 1]\r\n0\r\n1\r\n-1\r\n[section 2]\r\n-1\r\n0\r\n0\r\n"
    "[section 3]\r\n1\r\n0\r\n0\r\n[end]\r\n";
// The lists are columns, one per section. Entry i of all three makes up row i, so the first row
// here is 0, -1, 1.
const Lists kExampleLists = {{{"0", "1", "-1"}, {"-1", "0", "0"}, {"1", "0", "0"}}};

// A section ends only at the marker of the next one, or at [end] for the third; other markers are
// entries. The line after the signature is dropped unread, whatever it holds. In
// MissingFirstMarkerLosesAnOrder that line is "0", so the lists get 1, 2 and 2 entries, and
// unequal counts are bad data. In MissingFirstMarkerWithoutRowsRunsOut it is [section 2], so
// [section 3] and [end] become entries of the first list and the input runs out. Equal counts do
// not help when [end] is missing, as MissingEndMarker shows.
INSTANTIATE_TEST_SUITE_P(
    EdfFile, LoadBytes,
    testing::Values(
        LoadCase{"EmptyTableFileLoadsEmpty", kEmptyFile, LoadOutcome::Loaded, {}},
        LoadCase{"FourteenLineExample", kExample, LoadOutcome::Loaded, kExampleLists},
        LoadCase{"BareLineFeeds",
                 "DEQ V7.S DEF\n[section 1]\n0\n1\n-1\n[section 2]\n-1\n0\n0\n[section 3]\n1\n0\n"
                 "0\n[end]\n",
                 LoadOutcome::Loaded, kExampleLists},
        LoadCase{"EndWithoutLineEnd",
                 kSig + "[section 1]\r\n[section 2]\r\n[section 3]\r\n[end]",
                 LoadOutcome::Loaded,
                 {}},
        LoadCase{"NothingAfterEndIsRead",
                 kEmptyFile + "garbage\r\n[section 2]\r\n\x1a\xff",
                 LoadOutcome::Loaded,
                 {}},
        LoadCase{"AnySecondLineIsDiscarded",
                 kSig + "whatever\r\n5\r\n[section 2]\r\n6\r\n[section 3]\r\n7\r\n[end]\r\n",
                 LoadOutcome::Loaded,
                 {{{"5"}, {"6"}, {"7"}}}},
        LoadCase{
            "EntriesAreKeptAsWritten",
            kSig + "[section 1]\r\n 01 \r\n\r\n1\r\n1\r\n[section 2]\r\n0,5\r\n+2\r\n\r\nx\r\n"
                   "[section 3]\r\n-0.5e3\r\n\r\n\xC0\xFF\r\n \r\n[end]\r\n",
            LoadOutcome::Loaded,
            {{{" 01 ", "", "1", "1"}, {"0,5", "+2", "", "x"}, {"-0.5e3", "", "\xC0\xFF", " "}}}},
        LoadCase{"OtherSectionsMarkersAreEntries",
                 kSig + "[section 1]\r\n[section 3]\r\n[end]\r\n[section 1]\r\n[section 2]\r\n"
                        "[section 2]\r\n[end]\r\n[section 1]\r\n[section 3]\r\n[section 1]\r\n"
                        "[section 2]\r\n[section 3]\r\n[end]\r\n",
                 LoadOutcome::Loaded,
                 {{{"[section 3]", "[end]", "[section 1]"},
                   {"[section 2]", "[end]", "[section 1]"},
                   {"[section 1]", "[section 2]", "[section 3]"}}}},
        LoadCase{"MarkerWithTrailingSpaceIsAnEntry",
                 kSig +
                     "[section 1]\r\n[section 2] \r\n[section 2]\r\n[SECTION 3]\r\n[section 3]\r\n"
                     " [end]\r\n[end]\r\n",
                 LoadOutcome::Loaded,
                 {{{"[section 2] "}, {"[SECTION 3]"}, {" [end]"}}}},
        LoadCase{"EveryCarriageReturnIsDropped",
                 "DEQ V7.S\r DEF\r\r\n[section 1]\r\n\r1\r2\r\n[section 2]\r\r\n3\r\n[section 3]\n"
                 "4\r\n[end]\r",
                 LoadOutcome::Loaded,
                 {{{"12"}, {"3"}, {"4"}}}},
        LoadCase{"SubstituteByteAfterEndEndsInput", kEmptyFile + "\x1a", LoadOutcome::Loaded, {}},
        LoadCase{"LongLineIsReadWhole",
                 kSig + "[section 1]\r\n" + std::string(100000, '1') +
                     "\r\n[section 2]\r\n2\r\n"
                     "[section 3]\r\n3\r\n[end]\r\n",
                 LoadOutcome::Loaded,
                 {{{std::string(100000, '1')}, {"2"}, {"3"}}}},
        // Not an equation file: nothing changes, nothing is shown.
        LoadCase{"SignatureWithTrailingSpace",
                 "DEQ V7.S DEF \r\n[section 1]\r\n[section 2]\r\n"
                 "[section 3]\r\n[end]\r\n",
                 LoadOutcome::NotEquation, kPrevious},
        LoadCase{"ByteOrderMarkBeforeSignature", "\xEF\xBB\xBF" + kEmptyFile,
                 LoadOutcome::NotEquation, kPrevious},
        LoadCase{"SignatureIsCaseSensitive",
                 "deq v7.s def\r\n[section 1]\r\n[section 2]\r\n"
                 "[section 3]\r\n[end]\r\n",
                 LoadOutcome::NotEquation, kPrevious},
        LoadCase{"EmptyFile", "", LoadOutcome::NotEquation, kPrevious},
        LoadCase{"CarriageReturnsOnlyMakeOneLine",
                 "DEQ V7.S DEF\r[section 1]\r[section 2]\r[section 3]\r[end]\r",
                 LoadOutcome::NotEquation, kPrevious},
        // Bad data: the message, then an empty table.
        LoadCase{"CountsTwoTwoOne",
                 kSig + "[section 1]\r\n0\r\n1\r\n[section 2]\r\n2\r\n3\r\n[section 3]\r\n4\r\n"
                        "[end]\r\n",
                 LoadOutcome::BadData,
                 {},
                 {{{"0", "1"}, {"2", "3"}, {"4"}}}},
        LoadCase{"MissingFirstMarkerLosesAnOrder",
                 "DEQ V7.S DEF\r\n0\r\n1\r\n[section 2]\r\n2\r\n3\r\n[section 3]\r\n4\r\n5\r\n"
                 "[end]\r\n",
                 LoadOutcome::BadData,
                 {},
                 {{{"1"}, {"2", "3"}, {"4", "5"}}}},
        LoadCase{"MissingFirstMarkerWithoutRowsRunsOut",
                 "DEQ V7.S DEF\r\n[section 2]\r\n[section 3]\r\n[end]\r\n",
                 LoadOutcome::BadData,
                 {},
                 {{{"[section 3]", "[end]"}, {}, {}}}},
        LoadCase{"MissingEndMarker",
                 kSig + "[section 1]\r\n0\r\n[section 2]\r\n1\r\n[section 3]\r\n2\r\n",
                 LoadOutcome::BadData,
                 {},
                 {{{"0"}, {"1"}, {"2"}}}},
        LoadCase{"OwnMarkerAsEntryEndsItsSectionEarly",
                 kSig + "[section 1]\r\n0\r\n[section 2]\r\n[section 3]\r\n[section 3]\r\n"
                        "2\r\n[end]\r\n",
                 LoadOutcome::BadData,
                 {},
                 {{{"0"}, {}, {"[section 3]", "2"}}}},
        LoadCase{"SubstituteByteEndsInputEarly",
                 kSig + "[section 1]\r\n0\r\n[sect\x1aion 2]\r\n1\r\n[section 3]\r\n2\r\n[end]\r\n",
                 LoadOutcome::BadData,
                 {},
                 {{{"0", "[sect"}, {}, {}}}},
        // Ran out before the table was emptied: it still shows the old rows behind the message.
        LoadCase{"OnlySignatureLine", "DEQ V7.S DEF", LoadOutcome::BadData, {}, kPrevious},
        LoadCase{"SignatureAndSecondLineOnly",
                 kSig + "[section 1]\r\n",
                 LoadOutcome::BadData,
                 {},
                 kPrevious}),
    torvik::test::CaseName());

// Each test gets a directory of its own, which QTemporaryDir deletes with the fixture, so tests
// can list the directory to find files left behind.
class EdfFiles : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running with no directory to work in.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString Path(const char* name) const { return dir_.filePath(name); }

  // It returns void because the ASSERT macros need that. A failed one leaves only this helper, and
  // the calling test goes on with its failure recorded.
  static void Write(const QString& path, const std::string& bytes) {
    QFile file(path);
    // Without the Text flag Qt writes the bytes as they are, so line ends reach the file
    // unchanged.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())),
              static_cast<qint64>(bytes.size()));
  }

  static std::string Read(const QString& path) {
    QFile file(path);
    // The marker text keeps a missing file apart from an empty one when a test compares contents.
    if (!file.open(QIODevice::ReadOnly)) return "<unreadable>";
    return file.readAll().toStdString();
  }

  static EquationTable Table(Lists lists) {
    EquationTable table;
    table.Assign(std::move(lists));
    return table;
  }

  // For loads that must succeed or throw: a bad-data message fails the test, but does not stop it.
  const ShowMessage noMessage_ = [](std::string_view text) {
    ADD_FAILURE() << "unexpected message " << text;
  };
  QTemporaryDir dir_;
};

TEST_F(EdfFiles, SaveWritesTheFourteenLineExample) {
  SaveEquationFile(Table(kExampleLists), Path("example"));
  EXPECT_EQ(Read(Path("example")), kExample);
  // No extension is added and nothing else is left in the directory.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"example"});
}

// The signature and the four markers are written even with no rows. These are the same bytes that
// EmptyTableFileLoadsEmpty reads back as an empty table.
TEST_F(EdfFiles, EmptyTableSavesFiveLines) {
  SaveEquationFile(EquationTable(), Path("empty.edf"));
  EXPECT_EQ(Read(Path("empty.edf")), kEmptyFile);
}

TEST_F(EdfFiles, SaveReplacesAnExistingFileWholly) {
  // The old file is far longer than the 60 bytes that replace it, so a save that did not cut it
  // would leave a tail of x.
  Write(Path("old.edf"), std::string(5000, 'x'));
  SaveEquationFile(EquationTable(), Path("old.edf"));
  EXPECT_EQ(Read(Path("old.edf")), kEmptyFile);
}

// Every byte a line can carry, in every list, with empty texts and duplicate orders.
TEST_F(EdfFiles, EveryEntryByteSurvivesSaveAndLoad) {
  std::string bytes;
  // These three cannot survive a load: a carriage return is dropped, a line feed ends the entry
  // and 0x1A ends the input. That leaves 253 byte values.
  for (int b = 0; b < 256; ++b)
    if (b != '\r' && b != '\n' && b != 0x1a) bytes.push_back(static_cast<char>(b));
  // Four entries in each list, since a load refuses unequal counts. The empty texts have to come
  // back as entries, not be skipped as blank lines.
  const Lists lists = {{{bytes, "", "1", "1"}, {"", bytes, "0,5", "x"}, {"1", "", "2", bytes}}};
  SaveEquationFile(Table(lists), Path("bytes.edf"));
  // The file itself is checked as well, because a save and a load that erred in matching ways
  // would still agree with each other.
  EXPECT_EQ(Read(Path("bytes.edf")),
            kSig + "[section 1]\r\n" + bytes + "\r\n\r\n1\r\n1\r\n[section 2]\r\n\r\n" + bytes +
                "\r\n0,5\r\nx\r\n[section 3]\r\n1\r\n\r\n2\r\n" + bytes + "\r\n[end]\r\n");
  EquationTable loaded;
  EXPECT_EQ(LoadEquationFile(loaded, Path("bytes.edf"), noMessage_), LoadOutcome::Loaded);
  EXPECT_EQ(loaded.AllLists(), lists);
}

// Entries longer than the writer's buffer, around and between short ones.
TEST_F(EdfFiles, LongEntriesSurviveSaveAndLoad) {
  std::string longText(600000, 'x');
  // The digits make a block that is lost, repeated or moved show up: position 0 gets '0', 997 gets
  // '7', 1994 gets '4'. As 997 is prime, the marks do not fall at the same place in each block of
  // a power-of-two size.
  for (std::size_t i = 0; i < longText.size(); i += 997)
    longText[i] = static_cast<char>('0' + i % 10);
  const Lists lists = {{{longText, "1"}, {"2", longText}, {longText, longText}}};
  SaveEquationFile(Table(lists), Path("long.edf"));
  EquationTable loaded;
  EXPECT_EQ(LoadEquationFile(loaded, Path("long.edf"), noMessage_), LoadOutcome::Loaded);
  // EXPECT_EQ would print both tables on failure, which is millions of characters.
  EXPECT_TRUE(loaded.AllLists() == lists);
  // The 60 bytes of an empty table's file, four long entries, the two one-character entries and
  // six line ends of two bytes: 60 + 2400000 + 2 + 12 = 2400074.
  EXPECT_EQ(QFileInfo(Path("long.edf")).size(),
            static_cast<qint64>(kEmptyFile.size() + 4 * longText.size() + 2 + 6 * 2));
}

// A file that cannot be opened is an exception, not the bad-data message, and noMessage_ fails the
// test if that is shown. The Cyrillic name checks that the path appears in the error as UTF-8.
TEST_F(EdfFiles, LoadOfMissingFileNamesPathAndReason) {
  EquationTable table = Table(kPrevious);
  const QString path = Path("нет.edf");
  EXPECT_THROW_MSG(LoadEquationFile(table, path, noMessage_), FileError,
                   "Cannot open file \"" + path.toStdString() + "\". No such file or directory");
  // Unlike a file that runs out early, which ends in an empty table, a failed open has to leave
  // the rows alone.
  EXPECT_EQ(table.AllLists(), kPrevious);
}

// On Linux open() takes a directory for reading and only read() fails, yet the error has to say
// that it cannot be opened and the table has to keep its rows.
TEST_F(EdfFiles, LoadOfDirectoryFailsAndChangesNothing) {
  EquationTable table = Table(kPrevious);
  EXPECT_THROW_MSG(LoadEquationFile(table, dir_.path(), noMessage_), FileError,
                   "Cannot open file \"" + dir_.path().toStdString() + "\". Is a directory");
  EXPECT_EQ(table.AllLists(), kPrevious);
}

// The parent in the path is a regular file, so nothing can be created below it, and that file must
// keep its contents.
TEST_F(EdfFiles, SaveUnderARegularFileCannotCreate) {
  Write(Path("plain"), "keep");
  const QString path = Path("plain") + "/x.edf";
  EXPECT_THROW_MSG(SaveEquationFile(Table(kExampleLists), path), FileError,
                   "Cannot create file \"" + path.toStdString() + "\". Not a directory");
  EXPECT_EQ(Read(Path("plain")), "keep");
}

TEST_F(EdfFiles, SaveOntoADirectoryCannotCreate) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir("sub.edf"));
  EXPECT_THROW_MSG(SaveEquationFile(Table(kExampleLists), Path("sub.edf")), FileError,
                   "Cannot create file \"" + Path("sub.edf").toStdString() + "\". Is a directory");
}

// The temporary file's name is longer than the target's: at the longest names a file
// system takes, it must be cut, also within a character of several bytes.
TEST_F(EdfFiles, SaveUnderTheLongestFileNamesLeavesOnlyThem) {
  // Each letter takes two bytes in UTF-8, so this name is 250 + 4 = 254 bytes long and the other
  // 251 + 4 = 255, the usual limit for a file name on Linux.
  std::string cyrillic;
  for (int k = 0; k < 125; ++k) cyrillic += "я";
  for (const std::string& name : {std::string(251, 'x') + ".edf", cyrillic + ".edf"}) {
    SCOPED_TRACE(name);
    const QString path = dir_.filePath(QString::fromStdString(name));
    EXPECT_NO_THROW(SaveEquationFile(Table(kExampleLists), path));
    EXPECT_EQ(Read(path), kExample);
    // Hidden has to be asked for, or a leftover temporary file whose name starts with a dot would
    // go unnoticed.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QString::fromStdString(name)});
    // The next round expects its own name to be the only one in the directory.
    QFile::remove(path);
  }
}

// A pipe's entry under /dev/fd is a link to "pipe:[N]", which names no file: the save
// writes into the pipe, as a shell's "> /dev/stdout" does when standard output is one.
TEST_F(EdfFiles, SaveThroughTheFdLinkOfAPipeWritesIntoThePipe) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const QString path = QString("/dev/fd/%1").arg(pipeEnds[1]);
  // Nobody reads yet, so the text must fit into the pipe or the save would block. The example is
  // only 89 bytes.
  EXPECT_NO_THROW(SaveEquationFile(Table(kExampleLists), path));
  // read() reports the end only when no write end is open any more. Without this close the loop
  // below would wait forever.
  close(pipeEnds[1]);
  std::string got;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
    got.append(buffer, static_cast<std::size_t>(n));
  close(pipeEnds[0]);
  EXPECT_EQ(got, kExample);
}

// A file size limit lets the first bytes through and then refuses the rest, the way a
// full disk does: a save that wrote over the old file would leave it cut short.
TEST_F(EdfFiles, FailedWriteLeavesTheOldFileWhole) {
  const std::string old = kExample;
  Write(Path("keep.edf"), old);
  // One entry per list, about 8000 bytes in all, so the limit of 1000 set below is hit partway.
  // The old file is well under it.
  const Lists big = {{{std::string(4000, '1')}, {std::string(4000, '2')}, {"3"}}};

  // By default this signal ends the process. Ignored, it lets the write fail with EFBIG, the "File
  // too large" expected below.
  const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  const rlimit saved = limit;
  // Only the soft limit is lowered. The hard one stays, so the old value can be set again without
  // privileges.
  limit.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  // The error is caught and kept, and looked at only after the limit is back, because the limit
  // binds the whole process, including files the test program itself writes.
  const auto error =
      test::ThrownError<FileError>([&] { SaveEquationFile(Table(big), Path("keep.edf")); });
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  signal(SIGXFSZ, previousHandler);

  // Fatal, because the next line dereferences the error.
  ASSERT_TRUE(error);
  EXPECT_EQ(error->what(),
            "Cannot write file \"" + Path("keep.edf").toStdString() + "\". File too large");
  EXPECT_EQ(Read(Path("keep.edf")), old);
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.edf"});
}

// In a directory that does not let a temporary file be made, a writable file is written
// in place. Directory permissions do not bind root, so the save runs in a child that
// gives up root first.
TEST_F(EdfFiles, ReadOnlyDirectoryWithWritableFileIsWrittenInPlace) {
  const QString sub = Path("locked");
  ASSERT_TRUE(QDir(dir_.path()).mkdir("locked"));
  const QString target = sub + "/eq.edf";
  Write(target, "old");
  // QTemporaryDir makes its directory for the owner alone, and the child's other user has to pass
  // through it.
  ASSERT_EQ(chmod(QFile::encodeName(dir_.path()).constData(), 0755), 0);
  ASSERT_EQ(chmod(QFile::encodeName(target).constData(), 0666), 0);
  // This comes after the file is written, since creating a file needs write permission on its
  // directory. 0555 still lets everyone enter and list it.
  ASSERT_EQ(chmod(QFile::encodeName(sub).constData(), 0555), 0);

  // These two exit codes differ from the 0 and 1 of a finished attempt, so a setup that cannot run
  // the test becomes a skip, not a failure.
  constexpr int kCannotDropRoot = 77;
  constexpr int kUnreachable = 78;
  torvik::test::Launch launch;
  launch.streams = torvik::test::Launch::Streams::kPipes;
  const auto saveAsNobody = [&] {
    // The group goes first: once the user id is given up, the process may no longer change its
    // group. A run that did not start as root goes on as the user it is.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return kCannotDropRoot;
    // If the directory is still writable, permissions do not bind this process, and the save would
    // not have to write in place.
    if (access(QFile::encodeName(sub).constData(), W_OK) == 0) return kCannotDropRoot;
    // The temporary directory may lie below one that this user cannot enter.
    if (access(QFile::encodeName(sub).constData(), X_OK) != 0 ||
        access(QFile::encodeName(target).constData(), W_OK) != 0)
      return kUnreachable;
    // The parent sees only the exit status, so a failed save has to be turned into a number here.
    try {
      SaveEquationFile(Table(kExampleLists), target);
    } catch (const FileError&) {
      return 1;
    }
    return 0;
  };
  const int status = torvik::test::ChildProcess(saveAsNobody, launch).WaitForExit();
  // Done before the skips, which return from the test: without write permission on this directory
  // the fixture could not delete the file in it.
  chmod(QFile::encodeName(sub).constData(), 0755);
  if (status == kCannotDropRoot) GTEST_SKIP() << "cannot run without root";
  if (status == kUnreachable)
    GTEST_SKIP() << "the file cannot be reached without root under " << dir_.path().toStdString();
  EXPECT_EQ(status, 0) << "the save failed";
  EXPECT_EQ(Read(target), kExample);
}

}  // namespace
}  // namespace torvik::equations
