#pragma once
// What the batch tool's tests feed it and expect of it: equation files, the CSV of a run,
// label lines, a run's status and streams, and a scratch folder to hold the files.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "scratch_folder.h"

namespace torvik::batch {

inline constexpr int kColumns = 494;

// What a run of the tool gives back.
struct Result {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// An .edf file of (order, coefficient, initial condition) rows, Windows-1251 texts.
inline std::string EdfFile(const std::vector<std::array<std::string, 3>>& rows) {
  std::string text = "DEQ V7.S DEF\r\n[section 1]\r\n";
  for (int column = 0; column < 3; ++column) {
    for (const auto& row : rows) text += row[column] + "\r\n";
    text += column == 0 ? "[section 2]\r\n" : column == 1 ? "[section 3]\r\n" : "[end]\r\n";
  }
  return text;
}

// The CSV of a run whose envelope holds `peaks` (column -> value) and 0 elsewhere.
inline std::string Csv(const std::map<int, std::string>& peaks, const std::string& yRange) {
  std::string text;
  for (int column = 1; column <= kColumns; ++column) {
    const auto found = peaks.find(column);
    text += std::to_string(column) + "," + (found == peaks.end() ? "0" : found->second) + "\n";
  }
  return text + "yrange," + yRange + "\n";
}

inline std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

inline const std::string kConstantFive = EdfFile({{"-1", "5", "0"}});
inline const std::string kOscillator = EdfFile({{"0", "-1", "1"}, {"1", "0", "0"}});

// One test's files, named by their absolute paths.
class BatchFolder {
 public:
  QString Path(const QString& name) const {
    return QString::fromStdString((folder_ / name.toStdString()).string());
  }
  QString Root() const { return QString::fromStdString(folder_.Path().string()); }

  void Write(const QString& name, const std::string& bytes) const {
    folder_.Write(name.toStdString(), bytes);
    ASSERT_TRUE(QFile::exists(Path(name))) << name.toStdString();
  }

  std::string Read(const QString& name) const {
    QFile file(Path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<missing>";
  }

  QStringList Files() const { return QDir(Root()).entryList(QDir::Files | QDir::Hidden); }

 private:
  test::ScratchFolder folder_;
};

}  // namespace torvik::batch
