/*
 * Sets up hostile surroundings for a program and reads back what it left on disk. The limit and
 * user helpers change the calling process itself and cannot be undone there in general, so they
 * belong in a child, either through `beforeStart` or inside a test body that already runs in one.
 * SmallDisk and HeldFifo own a mount and two descriptors, which their destructors give back. The
 * file helpers fold failures into plain texts, so a test can compare the result directly.
 */
#include "fault_support.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

namespace torvik::faults {

namespace {

constexpr int kTimeoutMs = 60000;
constexpr uid_t kNobody = 65534;

}  // namespace

Outcome RunProgram(const Launch& launch) {
  test::Launch child;
  child.arguments = launch.arguments;
  child.folder = launch.folder;
  child.environment = {{"LC_ALL", "C"}};
  child.beforeStart = launch.beforeStart;
  child.timeLimitMs = kTimeoutMs;
  return test::RunToEnd(launch.program, child, launch.input);
}

// Soft and hard limit are set alike, and resource limits outlast the start of a new program, so a
// call in `beforeStart` binds the program too.
void LimitFileSize(std::size_t bytes) {
  const rlimit limit{bytes, bytes};
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

void LimitAddressSpace(std::size_t bytes) {
  const rlimit limit{bytes, bytes};
  ::setrlimit(RLIMIT_AS, &limit);
}

void DropRoot() {
  if (::geteuid() != 0) return;
  // The user goes last, because after setuid the process may no longer change its groups. If any
  // step fails the child ends with 125 rather than going on as root.
  if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
    ::_exit(125);
}

bool IsRoot() {
  return ::geteuid() == 0;
}

namespace {

// The first folder on the way to `path` (itself included) that others may not enter.
std::filesystem::path ClosedFolderOnTheWay(const std::filesystem::path& path) {
  std::filesystem::path way;
  // For "/a/b" the way grows as "/", "/a", "/a/b". A part that cannot be examined counts as
  // closed.
  for (const auto& part : std::filesystem::absolute(path)) {
    way /= part;
    struct stat status;
    if (::stat(way.c_str(), &status) != 0) return way;
    // Entering a folder takes its execute bit. A folder that "nobody" owns is passed whatever the
    // bit for others says.
    if (S_ISDIR(status.st_mode) && (status.st_mode & S_IXOTH) == 0 && status.st_uid != kNobody)
      return way;
  }
  return {};
}

}  // namespace

std::string WhyNobodyCannotEnter(const std::filesystem::path& folder) {
  if (!IsRoot()) return {};
  const std::filesystem::path closed = ClosedFolderOnTheWay(folder);
  return closed.empty() ? std::string()
                        : "\"nobody\" cannot enter " + folder.string() + ": " + closed.string() +
                              " is closed to others (a private TMPDIR?)";
}

std::string ProgramForNobody(const std::string& program, const std::filesystem::path& folder) {
  // The folders leading to the program are examined, not the mode of the program file.
  if (!IsRoot() || ClosedFolderOnTheWay(std::filesystem::path(program).parent_path()).empty())
    return program;
  const std::filesystem::path copy = folder / std::filesystem::path(program).filename();
  std::filesystem::copy_file(program, copy, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::permissions(copy, std::filesystem::perms(0755));
  return copy.string();
}

SmallDisk::SmallDisk(const std::filesystem::path& mountPoint, const std::string& options)
    : mountPoint_(mountPoint) {
  std::filesystem::create_directories(mountPoint_);
  if (!IsRoot()) {
    why_ = "mounting needs root";
    return;
  }
  if (::mount("tmpfs", mountPoint_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    why_ = std::string("tmpfs cannot be mounted here: ") + std::strerror(errno);
    return;
  }
  // Set last, so the destructor unmounts nothing that this object did not mount.
  mounted_ = true;
}

SmallDisk::~SmallDisk() {
  // MNT_DETACH takes the mount out of the tree even while something in it is still open.
  if (mounted_) ::umount2(mountPoint_.c_str(), MNT_DETACH);
}

void SmallDisk::Fill() const {
  const int fd = ::open((mountPoint_ / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::string block(4096, 'f');
  // Whole blocks go in until a write fails, then single bytes use up what a block could not.
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  const char one = 'f';
  while (::write(fd, &one, 1) > 0) {
  }
  ::close(fd);
}

bool SmallDisk::MakeReadOnly() {
  return ::mount(nullptr, mountPoint_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // Tells a file that cannot be opened from an empty one, which gives "".
  if (!in) return "<missing>";
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

int BoundSocket(const std::filesystem::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = path.string();
  if (fd < 0 || name.size() >= sizeof address.sun_path) return -1;
  // The address was zeroed and the name is shorter than `sun_path`, so a zero still ends it.
  std::copy(name.begin(), name.end(), address.sun_path);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

HeldFifo::HeldFifo(const std::filesystem::path& path) {
  if (::mkfifo(path.c_str(), 0644) != 0) return;
  // The read end must come first: a non-blocking open for writing fails while the FIFO has no
  // reader.
  readEnd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  writeEnd_ = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
}

HeldFifo::~HeldFifo() {
  for (const int fd : {readEnd_, writeEnd_})
    if (fd >= 0) ::close(fd);
}

std::string HeldFifo::Drain() {
  // With no writer left, read returns 0 after the last byte. The -1 keeps the destructor from
  // closing the descriptor again.
  if (writeEnd_ >= 0) ::close(writeEnd_);
  writeEnd_ = -1;
  std::string bytes;
  char buffer[65536];
  ssize_t got = 0;
  while ((got = ::read(readEnd_, buffer, sizeof buffer)) > 0)
    bytes.append(buffer, static_cast<std::size_t>(got));
  return bytes;
}

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  // The temporary stream is closed at the end of this statement, so the bytes are in the file on
  // return.
  std::ofstream(file, std::ios::binary) << bytes;
}

std::string Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  // With an error code a missing folder gives an empty range instead of an exception, and so the
  // text "".
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : " ") + name;
  return joined;
}

}  // namespace torvik::faults
