#include "equations/edf_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QFile>
#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include "engine/errors.h"
#include "equations/file_names.h"
#include "equations/whole_file_writer.h"

namespace torvik::equations {

namespace {

constexpr std::array<std::string_view, kColumnCount> kEndMarkers = {"[section 2]", "[section 3]",
                                                                    "[end]"};
constexpr std::string_view kFirstMarker = "[section 1]";
constexpr std::string_view kLineEnd = "\r\n";

// Lines as the reader sees them: each ends at LF, every CR is dropped, 0x1A ends the
// input, and a last line without LF is still a line.
class LineReader {
 public:
  explicit LineReader(std::string_view bytes) : rest_(bytes.substr(0, bytes.find('\x1a'))) {}

  // False at the end of the input. The view stays valid until the next call.
  bool Next(std::string_view& line) {
    if (rest_.empty()) return false;
    const std::size_t lf = rest_.find('\n');
    std::string_view raw = rest_.substr(0, lf);
    rest_.remove_prefix(lf == std::string_view::npos ? rest_.size() : lf + 1);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    if (raw.find('\r') == std::string_view::npos) {
      line = raw;
      return true;
    }
    scratch_.clear();
    for (char c : raw)
      if (c != '\r') scratch_.push_back(c);
    line = scratch_;
    return true;
  }

 private:
  std::string_view rest_;
  std::string scratch_;
};

// Sizes the list for the section that starts at `line`, read ahead on a copy of the
// reader, so a large file's list is allocated once and without slack.
void ReserveSection(TextList& list, std::string_view line, LineReader reader,
                    std::string_view marker) {
  std::size_t entries = 0;
  std::size_t bytes = 0;
  while (line != marker) {
    ++entries;
    bytes += line.size();
    if (!reader.Next(line)) break;
  }
  list.reserve(entries, bytes);
}

}  // namespace

ParsedEquationFile ParseEquationFile(std::string_view bytes) {
  ParsedEquationFile parsed;
  LineReader reader(bytes);
  std::string_view line;
  if (!reader.Next(line) || line != kSignature) return parsed;  // NotEquation

  parsed.outcome = LoadOutcome::BadData;
  // Line 2 is discarded unread; line 3 is the first entry of section 1.
  if (!reader.Next(line) || !reader.Next(line)) return parsed;
  parsed.tableEmptied = true;
  for (int column = 0; column < kColumnCount; ++column) {
    if (column > 0 && !reader.Next(line)) return parsed;
    TextList& list = parsed.lists[column];
    ReserveSection(list, line, reader, kEndMarkers[column]);
    // A section ends only at its own marker; any other line is an entry.
    while (line != kEndMarkers[column]) {
      list.push_back(line);
      if (!reader.Next(line)) return parsed;
    }
  }
  // Nothing after "[end]" is read.
  const auto& lists = parsed.lists;
  if (lists[0].size() == lists[1].size() && lists[0].size() == lists[2].size())
    parsed.outcome = LoadOutcome::Loaded;
  return parsed;
}

LoadOutcome LoadEquationBytes(EquationTable& table, std::string_view bytes,
                              const ShowMessage& showMessage) {
  ParsedEquationFile parsed = ParseEquationFile(bytes);
  switch (parsed.outcome) {
    case LoadOutcome::NotEquation:
      break;
    case LoadOutcome::Loaded:
      table.Assign(std::move(parsed.lists));
      break;
    case LoadOutcome::BadData:
      // The table shows what was read until the user has closed the message.
      if (parsed.tableEmptied) table.Assign(std::move(parsed.lists));
      showMessage(kBadDataMessage);
      table.Clear();
      break;
  }
  return parsed.outcome;
}

namespace {

// The file's bytes in pieces, gathered in one buffer that is reused: a 100000-row table
// is 300000 short lines, and one allocation of the whole file costs more in page faults
// than its writes.
class ChunkWriter {
 public:
  explicit ChunkWriter(const std::function<void(std::string_view)>& sink) : sink_(sink) {
    buffer_.resize(kCapacity);
  }

  void Line(std::string_view line) {
    if (kCapacity - used_ < line.size() + kLineEnd.size()) {
      Flush();
      if (line.size() + kLineEnd.size() > kCapacity) {
        sink_(line);
        line = {};
      }
    }
    char* out = std::copy(line.begin(), line.end(), buffer_.data() + used_);
    *out++ = '\r';
    *out++ = '\n';
    used_ = static_cast<std::size_t>(out - buffer_.data());
  }

  void Flush() {
    if (used_ > 0) sink_(std::string_view(buffer_.data(), used_));
    used_ = 0;
  }

 private:
  static constexpr std::size_t kCapacity = 256 * 1024;
  const std::function<void(std::string_view)>& sink_;
  std::string buffer_;
  std::size_t used_ = 0;
};

void WriteEquationFile(const EquationTable::Lists& lists,
                       const std::function<void(std::string_view)>& sink) {
  ChunkWriter writer(sink);
  writer.Line(kSignature);
  writer.Line(kFirstMarker);
  for (int column = 0; column < kColumnCount; ++column) {
    for (std::string_view entry : lists[column]) writer.Line(entry);
    writer.Line(kEndMarkers[column]);
  }
  writer.Flush();
}

}  // namespace

namespace {

// The file's bytes, read with the C library so that a failure's reason is its own.
QByteArray ReadWholeFile(const QString& fileName) {
  const int fd = ::open(FileNameBytes(fileName).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw FileError::CannotOpen(FileNameForMessage(fileName), SystemReason(errno));
  struct stat status;
  int error = ::fstat(fd, &status) != 0 ? errno : S_ISDIR(status.st_mode) ? EISDIR : 0;
  if (error != 0) {
    ::close(fd);
    throw FileError::CannotOpen(FileNameForMessage(fileName), SystemReason(error));
  }
  QByteArray bytes;
  if (S_ISREG(status.st_mode)) bytes.reserve(static_cast<qsizetype>(status.st_size));
  char chunk[65536];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got > 0) {
      bytes.append(chunk, got);
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      error = errno;
      break;
    }
  }
  ::close(fd);
  if (error != 0) throw FileError::CannotRead(FileNameForMessage(fileName), SystemReason(error));
  return bytes;
}

}  // namespace

std::string EquationFileBytes(const EquationTable::Lists& lists) {
  std::string bytes;
  WriteEquationFile(lists, [&bytes](std::string_view chunk) { bytes.append(chunk); });
  return bytes;
}

void SaveEquationFile(const EquationTable& table, const QString& fileName) {
  WholeFileWriter file(fileName);
  WriteEquationFile(table.AllLists(), [&file](std::string_view chunk) { file.Write(chunk); });
  file.Commit();
}

LoadOutcome LoadEquationFile(EquationTable& table, const QString& fileName,
                             const ShowMessage& showMessage) {
  const QByteArray bytes = ReadWholeFile(fileName);
  try {
    return LoadEquationBytes(table, std::string_view(bytes.constData(), bytes.size()), showMessage);
  } catch (const std::length_error&) {
    // A list beyond what the table can hold; the reader stopped before the table changed.
    throw FileError::CannotRead(FileNameForMessage(fileName), SystemReason(EFBIG));
  }
}

}  // namespace torvik::equations
