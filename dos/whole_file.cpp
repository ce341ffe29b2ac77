/*
 * Replaces a file's content through a temporary file in the same folder, or writes straight into a
 * device or FIFO. Both public functions resolve links first, so the check and the write judge the
 * target in the same way, and both refuse a socket. Inside the helpers a failure travels as errno
 * and leaves as text, so errno is saved before calls that may change it.
 */
#include "whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace torvikdos {

namespace {

constexpr const char* kSocketReason = "the file is a socket";

bool IsSpecial(const struct stat& status) {
  return S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) || S_ISFIFO(status.st_mode);
}

std::filesystem::path FolderOf(const std::filesystem::path& file) {
  return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write of 0 bytes sets no errno, so the caller would otherwise report a stale reason.
      if (written == 0) errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// A new file beside `file`, created exclusively with `mode` (the umask applies).
int CreateTemporary(const std::filesystem::path& file, mode_t mode, std::string& name) {
  static std::minstd_rand generator(std::random_device{}());
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  const std::string stem = (FolderOf(file) / ("." + file.filename().string() + ".")).string();
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = stem;
    for (int k = 0; k < 6; ++k) name += kLetters[generator() % (sizeof kLetters - 1)];
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    // Only a name already taken is worth another try; any other failure returns at once with the
    // errno of open().
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// The file a write through `file` reaches: links followed, also to a target that does not
// exist yet (it is then created), so the link stays.
std::filesystem::path FollowLinks(std::filesystem::path file) {
  constexpr int kMaxLinkDepth = 40;
  std::error_code error;
  // The depth limit ends a loop of links. A relative target counts from the link's own folder:
  // /a/link to b/pic becomes /a/b/pic.
  for (int depth = 0; depth < kMaxLinkDepth && std::filesystem::is_symlink(file, error); ++depth) {
    const std::filesystem::path target = std::filesystem::read_symlink(file, error);
    if (error) break;
    file = target.is_absolute() ? target : FolderOf(file) / target;
  }
  return file;
}

std::string WriteInPlace(const std::filesystem::path& file, std::string_view bytes) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  const bool written = WriteAll(fd, bytes);
  const int error = errno;
  ::close(fd);
  return written ? std::string() : std::strerror(error);
}

}  // namespace

std::string CannotWriteReason(const std::filesystem::path& link) {
  // The folder that takes the temporary file is the target's, not the link's.
  const std::filesystem::path file = FollowLinks(link);
  struct stat status;
  if (::stat(file.c_str(), &status) == 0) {
    if (S_ISSOCK(status.st_mode)) return kSocketReason;
    if (IsSpecial(status)) return ::access(file.c_str(), W_OK) == 0 ? "" : std::strerror(errno);
  }
  // Also reached for a regular file that exists: replacing it takes rights on the folder, not on
  // the file.
  return ::access(FolderOf(file).c_str(), W_OK | X_OK) == 0 ? "" : std::strerror(errno);
}

std::string WriteWholeFile(const std::filesystem::path& link, std::string_view bytes) {
  const std::filesystem::path file = FollowLinks(link);
  struct stat status;
  const bool existed = ::stat(file.c_str(), &status) == 0;
  if (existed && S_ISSOCK(status.st_mode)) return kSocketReason;
  if (existed && IsSpecial(status)) return WriteInPlace(file, bytes);

  std::string temporary;
  // Until the old file's permissions are copied, nobody else may read the new one.
  const int fd = CreateTemporary(file, existed ? 0600 : 0666, temporary);
  if (fd < 0) return std::strerror(errno);
  // Synced before the rename, so the final name does not come to stand for data that has not
  // reached the disk.
  bool done = WriteAll(fd, bytes) && ::fdatasync(fd) == 0;
  // Replaces the private 0600 with the old file's permission bits; fchmod() is not subject to the
  // umask.
  if (done && existed) ::fchmod(fd, status.st_mode & 07777);
  int error = errno;
  // close() can still report a write error. It counts only when nothing failed before, so the
  // first reason is the one returned.
  if (::close(fd) != 0 && done) {
    done = false;
    error = errno;
  }
  if (done && ::rename(temporary.c_str(), file.c_str()) != 0) {
    done = false;
    error = errno;
  }
  // After a successful rename the temporary name is gone; on every failure past its creation it is
  // removed below.
  if (done) return "";
  ::unlink(temporary.c_str());
  return std::strerror(error);
}

}  // namespace torvikdos
