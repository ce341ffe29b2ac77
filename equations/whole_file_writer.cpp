#include "equations/whole_file_writer.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <climits>
#include <random>

#include "engine/errors.h"
#include "equations/file_names.h"

namespace torvik::equations {

namespace {

constexpr int kMaxLinkDepth = 40;

std::string Folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a write through `path` reaches: links followed, also to a target that does
// not exist yet (it is then created).
std::string FollowLinks(std::string path) {
  for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::string target(static_cast<std::size_t>(status.st_size) + 1, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return path;
    target.resize(static_cast<std::size_t>(length));
    path = target.front() == '/' ? target : Folder(path) + "/" + target;
  }
  return path;
}

// "." + the target's name + "." before six letters; the name is cut, at a character,
// where the whole would pass the longest name a folder takes.
std::string TemporaryStem(const std::string& target) {
  std::string base = BaseName(target);
  constexpr std::size_t kRoom = NAME_MAX - 8;
  if (base.size() > kRoom) {
    std::size_t cut = kRoom;
    while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
    base.resize(cut);
  }
  return Folder(target) + "/." + base + ".";
}

// A new file beside `target`, created exclusively with `mode` (the umask applies).
int CreateTemporary(const std::string& target, mode_t mode, std::string& name) {
  static std::minstd_rand generator(std::random_device{}());
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  const std::string stem = TemporaryStem(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = stem;
    for (int k = 0; k < 6; ++k) name += kLetters[generator() % (sizeof kLetters - 1)];
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// False with errno set when the bytes could not all be written at `offset`.
bool WriteAt(int fd, std::string_view bytes, off_t offset) {
  while (!bytes.empty()) {
    const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), offset);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
    offset += written;
  }
  return true;
}

bool ReadAt(int fd, std::string& bytes, off_t size) {
  bytes.resize(static_cast<std::size_t>(size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got =
        ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;  // the file got shorter meanwhile
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return true;
}

}  // namespace

WholeFileWriter::WholeFileWriter(const QString& fileName)
    : fileName_(fileName), target_(FileNameBytes(fileName).toStdString()) {
  struct stat status;
  // The system follows every link, also one under /proc/self/fd that names a pipe and no
  // path; only a file that gets replaced needs its target's path.
  existed_ = ::stat(target_.c_str(), &status) == 0;
  if (existed_) {
    if (S_ISDIR(status.st_mode)) {
      throw FileError::CannotCreate(FileNameForMessage(fileName_), SystemReason(EISDIR));
    }
    if (S_ISSOCK(status.st_mode)) {
      // What open() says of a socket.
      throw FileError::CannotCreate(FileNameForMessage(fileName_), SystemReason(ENXIO));
    }
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) || S_ISFIFO(status.st_mode)) {
      way_ = Way::Special;
      fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd_ < 0) FailCreate(errno);
      return;
    }
    oldMode_ = status.st_mode & 07777;
    oldOwner_ = status.st_uid;
    oldGroup_ = status.st_gid;
  }
  target_ = FollowLinks(target_);
  // Until the old file's permissions are copied at commit, nobody else may read the new one.
  fd_ = CreateTemporary(target_, existed_ ? 0600 : 0666, temporary_);
  if (fd_ >= 0) return;
  const int error = errno;
  temporary_.clear();
  if (!existed_ || (error != EACCES && error != EPERM)) FailCreate(error);
  way_ = Way::InPlace;
  fd_ = ::open(target_.c_str(), O_RDWR | O_CLOEXEC);
  if (fd_ < 0 && errno == EACCES) fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd_ < 0) FailCreate(errno);
}

WholeFileWriter::~WholeFileWriter() {
  Discard();
}

void WholeFileWriter::Write(std::string_view bytes) {
  if (way_ == Way::InPlace) {
    pending_.append(bytes);
  } else {
    WriteAll(bytes);
  }
}

void WholeFileWriter::WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // A short write says nothing; the next write of the rest gives the reason.
    if (written < 0) FailWrite(errno);
    if (written == 0) FailWrite(ENOSPC);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void WholeFileWriter::Commit() {
  switch (way_) {
    case Way::Special:
      break;
    case Way::InPlace:
      CommitInPlace();
      break;
    case Way::Replace:
      if (::fdatasync(fd_) != 0) FailWrite(errno);
      if (existed_) {
        // The owner first: a change of owner clears the set-id bits.
        [[maybe_unused]] const int ignored = ::fchown(fd_, oldOwner_, oldGroup_);
        ::fchmod(fd_, static_cast<mode_t>(oldMode_));
      }
      break;
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) FailWrite(errno);
  if (way_ == Way::Replace) {
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) FailWrite(errno);
    temporary_.clear();
  }
}

void WholeFileWriter::CommitInPlace() {
  struct stat status;
  if (::fstat(fd_, &status) != 0) FailWrite(errno);
  const auto newSize = static_cast<unsigned long long>(pending_.size());
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      newSize > limit.rlim_cur) {
    FailWrite(EFBIG);
  }
  struct statvfs space;
  if (::fstatvfs(fd_, &space) == 0 && space.f_frsize > 0) {
    const unsigned long long block = space.f_frsize;
    const unsigned long long needed = (newSize + block - 1) / block * block;
    const auto held = static_cast<unsigned long long>(status.st_blocks) * 512;
    const unsigned long long freeBlocks = ::geteuid() == 0 ? space.f_bfree : space.f_bavail;
    if (needed > held && needed - held > freeBlocks * block) FailWrite(ENOSPC);
  }
  // A file that may be written but not read cannot be kept; the checks above are then
  // all that stands between a failure and a cut file.
  const bool readable = (::fcntl(fd_, F_GETFL) & O_ACCMODE) == O_RDWR;
  std::string old;
  if (readable && !ReadAt(fd_, old, status.st_size)) FailWrite(errno);

  if (WriteAt(fd_, pending_, 0) && ::ftruncate(fd_, static_cast<off_t>(pending_.size())) == 0 &&
      ::fdatasync(fd_) == 0) {
    return;
  }
  const int error = errno;
  if (readable && WriteAt(fd_, old, 0)) {
    [[maybe_unused]] const int truncated = ::ftruncate(fd_, static_cast<off_t>(old.size()));
    ::fdatasync(fd_);
  }
  FailWrite(error);
}

void WholeFileWriter::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

void WholeFileWriter::FailCreate(int error) const {
  throw FileError::CannotCreate(FileNameForMessage(fileName_), SystemReason(error));
}

void WholeFileWriter::FailWrite(int error) {
  Discard();
  throw FileError::CannotWrite(FileNameForMessage(fileName_), SystemReason(error));
}

}  // namespace torvik::equations
