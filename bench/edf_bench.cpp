// Loading and saving a 100000-row equation file, beside the plain ways of reading the
// same file line by line and of writing the same bytes with the same sync; and the
// memory the loaded table holds.
//   build/bench/edf_bench
// The file lives beside the executable, in the build directory.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <QString>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/big_table.h"
#include "equations/edf_file.h"

namespace {

using torvik::equations::EquationTable;

constexpr int kRows = torvik::bench::kBigTableRows;

std::filesystem::path BenchDirectory() {
  return std::filesystem::canonical("/proc/self/exe").parent_path();
}

const EquationTable& BigTable() {
  static const EquationTable table = [] {
    EquationTable t;
    t.Assign(torvik::bench::BigTableLists());
    return t;
  }();
  return table;
}

const std::string& BigFile() {
  static const std::string path = [] {
    const std::string p = (BenchDirectory() / "edf_bench_100000.edf").string();
    torvik::equations::SaveEquationFile(BigTable(), QString::fromStdString(p));
    return p;
  }();
  return path;
}

void LoadEquationFile(benchmark::State& state) {
  const QString path = QString::fromStdString(BigFile());
  EquationTable table;
  for (auto _ : state) {
    const auto outcome = torvik::equations::LoadEquationFile(table, path, [](std::string_view) {});
    if (outcome != torvik::equations::LoadOutcome::Loaded || table.RowCount() != kRows)
      state.SkipWithError("the file did not load");
  }
}
BENCHMARK(LoadEquationFile)->Unit(benchmark::kMillisecond);

std::size_t HeapInUse() {
  const struct mallinfo2 info = ::mallinfo2();
  return info.uordblks + info.hblkhd;  // small blocks and mapped ones
}

// The heap a loaded table holds, as bytes per byte of its file (the goal is at most 3).
void LoadedTableMemory(benchmark::State& state) {
  const QString path = QString::fromStdString(BigFile());
  const auto fileBytes = static_cast<double>(std::filesystem::file_size(BigFile()));
  double held = 0;
  for (auto _ : state) {
    EquationTable table;
    const std::size_t before = HeapInUse();
    torvik::equations::LoadEquationFile(table, path, [](std::string_view) {});
    held = static_cast<double>(HeapInUse() - before);
  }
  state.counters["table_bytes"] = held;
  state.counters["per_file_byte"] = held / fileBytes;
}
BENCHMARK(LoadedTableMemory)->Unit(benchmark::kMillisecond);

void GetlineLoop(benchmark::State& state) {
  const std::string& path = BigFile();
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::size_t lines = 0;
    while (std::getline(in, line)) ++lines;
    benchmark::DoNotOptimize(lines);
  }
}
BENCHMARK(GetlineLoop)->Unit(benchmark::kMillisecond);

void SaveEquationFile(benchmark::State& state) {
  const QString path = QString::fromStdString((BenchDirectory() / "edf_bench_save.edf").string());
  for (auto _ : state) torvik::equations::SaveEquationFile(BigTable(), path);
}
BENCHMARK(SaveEquationFile)->Unit(benchmark::kMillisecond);

// The save syncs with fdatasync before it renames; the plain write syncs the same way.
void PlainWriteAndSync(benchmark::State& state) {
  const std::string bytes = torvik::equations::EquationFileBytes(BigTable().AllLists());
  const std::string path = (BenchDirectory() / "edf_bench_plain.edf").string();
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const bool ok = fd >= 0 &&
                    ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                    ::fdatasync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!ok) state.SkipWithError("plain write failed");
  }
}
BENCHMARK(PlainWriteAndSync)->Unit(benchmark::kMillisecond);

// What replacing a file without ever destroying it costs at the least: the plain write
// and sync into a new file that is then renamed over the old one.
void PlainWriteSyncAndRename(benchmark::State& state) {
  const std::string bytes = torvik::equations::EquationFileBytes(BigTable().AllLists());
  const std::string path = (BenchDirectory() / "edf_bench_renamed.edf").string();
  const std::string temporary = path + ".new";
  for (auto _ : state) {
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const bool ok = fd >= 0 &&
                    ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                    ::fdatasync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0)
      state.SkipWithError("plain write failed");
  }
}
BENCHMARK(PlainWriteSyncAndRename)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
