#include "equations/edf_file.h"

#include <QFile>
#include <QSaveFile>
#include <array>
#include <utility>

#include "engine/errors.h"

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

std::string Quoted(const QString& fileName) {
  return "\"" + fileName.toStdString() + "\"";
}

[[noreturn]] void ThrowFileError(std::string_view what, const QString& fileName,
                                 const QString& reason) {
  throw FileError(std::string(what) + " " + Quoted(fileName) + ". " + reason.toStdString());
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
    auto& list = parsed.lists[column];
    // A section ends only at its own marker; any other line is an entry.
    while (line != kEndMarkers[column]) {
      list.emplace_back(line);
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

std::string EquationFileBytes(const EquationTable::Lists& lists) {
  std::size_t size = kSignature.size() + kFirstMarker.size() + 4 * kLineEnd.size();
  for (int column = 0; column < kColumnCount; ++column) {
    size += kEndMarkers[column].size();
    for (const std::string& entry : lists[column]) size += entry.size() + kLineEnd.size();
  }
  std::string bytes;
  bytes.reserve(size);
  auto writeLine = [&bytes](std::string_view line) {
    bytes.append(line);
    bytes.append(kLineEnd);
  };
  writeLine(kSignature);
  writeLine(kFirstMarker);
  for (int column = 0; column < kColumnCount; ++column) {
    for (const std::string& entry : lists[column]) writeLine(entry);
    writeLine(kEndMarkers[column]);
  }
  return bytes;
}

void SaveEquationFile(const EquationTable& table, const QString& fileName) {
  const std::string bytes = EquationFileBytes(table.AllLists());
  QSaveFile file(fileName);
  file.setDirectWriteFallback(true);
  // Unbuffered, so that a short write (a full disk, a file size limit) is seen here: a
  // buffered QSaveFile loses it in the flush at commit and would put the cut file in place.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    ThrowFileError("Cannot create file", fileName, file.errorString());
  // A short write returns what got through without a reason; writing the rest again then
  // fails with the system's reason.
  for (std::size_t done = 0; done < bytes.size();) {
    const qint64 written =
        file.write(bytes.data() + done, static_cast<qint64>(bytes.size() - done));
    if (written <= 0) ThrowFileError("Cannot write file", fileName, file.errorString());
    done += static_cast<std::size_t>(written);
  }
  if (!file.commit()) ThrowFileError("Cannot write file", fileName, file.errorString());
  // On the error paths the QSaveFile, not committed, removes its temporary file.
}

LoadOutcome LoadEquationFile(EquationTable& table, const QString& fileName,
                             const ShowMessage& showMessage) {
  QByteArray bytes;
  {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
      ThrowFileError("Cannot open file", fileName, file.errorString());
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
      ThrowFileError("Cannot read file", fileName, file.errorString());
  }  // closed here, and by QFile's destructor on the error paths
  return LoadEquationBytes(table, std::string_view(bytes.constData(), bytes.size()), showMessage);
}

}  // namespace torvik::equations
