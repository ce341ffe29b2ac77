// The window's equation save and load against special files, limits and memory: the file
// it replaces survives, the table stays as it was, and the failure is a FileError.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QString>
#include <functional>
#include <new>
#include <string>

#include "engine/errors.h"
#include "equations/edf_file.h"
#include "fault_support.h"

namespace torvik::faults {
namespace {

using equations::EquationTable;

const EquationTable::Lists kLists = {{{"0", "1"}, {"-1", "0"}, {"1", "0"}}};
// Two texts of 4000 characters make the saved file outgrow both the 1000-byte limit and the block
// that a short old file already holds on a full disk.
const EquationTable::Lists kBigLists = {
    {{std::string(4000, '1')}, {std::string(4000, '2')}, {"3"}}};

EquationTable Table(const EquationTable::Lists& lists) {
  EquationTable table;
  table.Assign(lists);
  return table;
}

QString Name(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

// The FileError text of a save, or "" when it worked.
std::string SaveError(const EquationTable::Lists& lists, const std::filesystem::path& file) {
  // Only a FileError becomes text; any other exception leaves this function.
  try {
    equations::SaveEquationFile(Table(lists), Name(file));
  } catch (const FileError& error) {
    return error.what();
  }
  return "";
}

// Runs `body` in a child process (limits and users changed there stay there); true when it
// returned true.
bool InChild(const std::function<bool()>& body) {
  // The answer travels as the exit status, 0 for true. A child ended by a signal has another
  // status and so counts as false. Expectations failing inside `body` would not reach this
  // process, so bodies return their comparison instead.
  test::Launch launch;
  launch.streams = test::Launch::Streams::kPipes;
  launch.timeLimitMs = 60000;
  test::ChildProcess child([&body] { return body() ? 0 : 1; }, launch);
  return child.WaitForExit() == 0;
}

class SaveFaults : public ::testing::Test {
 protected:
  // A failed assertion here skips the test body, which would otherwise build names like "pipe"
  // relative to the working folder.
  void SetUp() override { ASSERT_FALSE(folder_.Path().empty()); }
  ScratchFolder folder_;
};

TEST_F(SaveFaults, FifoIsWrittenNotReplaced) {
  const auto fifo = folder_ / "pipe";
  HeldFifo held(fifo);
  ASSERT_TRUE(held.ok());
  // Both ends are already held open, so the save can finish before anyone reads; the bytes wait in
  // the pipe for Drain.
  const std::string error = SaveError(kLists, fifo);
  const std::string received = held.Drain();
  EXPECT_EQ(error, "");
  EXPECT_EQ(received, equations::EquationFileBytes(kLists));
  struct stat status;
  ASSERT_EQ(::stat(fifo.c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

TEST_F(SaveFaults, CharacterDeviceIsWrittenNotReplaced) {
  if (!IsRoot()) GTEST_SKIP() << "a device node can be made only by root";
  const auto node = folder_ / "null";
  ASSERT_EQ(::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  EXPECT_EQ(SaveError(kLists, node), "");
  struct stat status;
  ASSERT_EQ(::stat(node.c_str(), &status), 0);
  // A save that renamed a new file over the node would leave a regular file here.
  EXPECT_TRUE(S_ISCHR(status.st_mode));
}

TEST_F(SaveFaults, SocketIsRefusedWithItsReason) {
  const std::string path = (folder_ / "socket").string();
  const int listening = BoundSocket(path);
  ASSERT_GE(listening, 0);
  // Opening a socket's file fails with ENXIO, so the error is about creating the file, not about
  // writing it.
  EXPECT_EQ(SaveError(kLists, path),
            "Cannot create file \"" + path + "\". No such device or address");
  ::close(listening);
}

TEST_F(SaveFaults, InPlaceSaveOverTheSizeLimitKeepsTheOldFile) {
  if (const std::string why = WhyNobodyCannotEnter(folder_.Path()); !why.empty())
    GTEST_SKIP() << why;
  // The folder gets mode 0555 and the file 0666: no new file can be made beside the old one, but
  // the old one can be written. That leaves saving in place as the one way. The file has to be
  // made before the folder is closed.
  const auto locked = folder_ / "locked";
  std::filesystem::create_directory(locked);
  const auto file = locked / "eq.edf";
  WriteFile(file, "old");
  ::chmod(file.c_str(), 0666);
  ::chmod(locked.c_str(), 0555);
  EXPECT_TRUE(InChild([&] {
    // Root would pass over the folder's mode, so the user changes before the save. With SIGXFSZ
    // ignored, a write past 1000 bytes returns an error that the save can report, instead of
    // ending the child.
    DropRoot();
    ::signal(SIGXFSZ, SIG_IGN);
    LimitFileSize(1000);
    return SaveError(kBigLists, file) ==
           "Cannot write file \"" + file.string() + "\". File too large";
  }));
  EXPECT_EQ(ReadFile(file), "old");
  EXPECT_EQ(Names(locked), "eq.edf");
}

TEST_F(SaveFaults, InPlaceSaveOnAFullDiskKeepsTheOldFile) {
  // The mode lets "nobody" enter the mounted folder without being able to write in it. The check
  // below looks at the scratch folder, not at this mount.
  SmallDisk disk(folder_ / "disk", "size=64k,mode=0755");
  if (!disk.ok()) GTEST_SKIP() << disk.why();
  if (const std::string why = WhyNobodyCannotEnter(folder_.Path()); !why.empty())
    GTEST_SKIP() << why;
  const auto locked = folder_ / "disk" / "locked";
  std::filesystem::create_directory(locked);
  const auto file = locked / "eq.edf";
  WriteFile(file, "old");
  ::chmod(file.c_str(), 0666);
  // The old file must exist before this, since afterwards no block is left for its content.
  disk.Fill();
  ::chmod(locked.c_str(), 0555);
  EXPECT_TRUE(InChild([&] {
    DropRoot();
    return SaveError(kBigLists, file) ==
           "Cannot write file \"" + file.string() + "\". No space left on device";
  }));
  EXPECT_EQ(ReadFile(file), "old");
}

TEST_F(SaveFaults, FullDiskLeavesTheOldFileAndNoTemporaryFile) {
  SmallDisk disk(folder_ / "disk", "size=64k,mode=0755");
  if (!disk.ok()) GTEST_SKIP() << disk.why();
  const auto file = folder_ / "disk" / "eq.edf";
  WriteFile(file, "old");
  disk.Fill();
  // Unlike in the test before, the folder is writable here, so a new file can be started beside
  // the old one. The names below show that nothing of it stays behind.
  EXPECT_EQ(SaveError(kBigLists, file),
            "Cannot write file \"" + file.string() + "\". No space left on device");
  EXPECT_EQ(ReadFile(file), "old");
  EXPECT_EQ(Names(folder_ / "disk"), "eq.edf filler");
}

// A load that runs out of memory throws before the table is touched.
TEST_F(SaveFaults, LoadOutOfMemoryLeavesTheTable) {
  EXPECT_TRUE(InChild([] {
    // /dev/zero never ends, so the load keeps growing until it meets this limit of 512 MiB. Set in
    // the child, it leaves the test program's own memory alone.
    LimitAddressSpace(std::size_t{512} << 20);
    EquationTable table = Table(kLists);
    try {
      equations::LoadEquationFile(table, "/dev/zero", [](std::string_view) {});
    } catch (const std::bad_alloc&) {
      // The lists are compared after the exception; a load that returns normally falls through to
      // false and fails the test.
      return table.AllLists() == kLists;
    }
    return false;
  }));
}

}  // namespace
}  // namespace torvik::faults
