// Arbitrary bytes through the equation file reader. Whatever the bytes, a load leaves
// three lists of equal length (empty after bad data, untouched when the file is not an
// equation file), and a loaded table saved again reads back the same.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "equations/edf_file.h"

namespace {

using torvik::equations::EquationTable;
using torvik::equations::LoadOutcome;

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "edf_reader_fuzz: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  EquationTable table;
  table.SetRow("previous", "row", "");
  const EquationTable::Lists before = table.AllLists();
  int messages = 0;
  const LoadOutcome outcome =
      torvik::equations::LoadEquationBytes(table, bytes, [&](std::string_view text) {
        Check(text == torvik::equations::kBadDataMessage, "unexpected message");
        ++messages;
      });

  const auto& lists = table.AllLists();
  Check(lists[0].size() == lists[1].size() && lists[0].size() == lists[2].size(),
        "lists of different lengths");
  switch (outcome) {
    case LoadOutcome::NotEquation:
      Check(messages == 0 && lists == before, "a file that is not an equation changed the table");
      break;
    case LoadOutcome::BadData:
      Check(messages == 1 && table.RowCount() == 0, "bad data left rows or no message");
      break;
    case LoadOutcome::Loaded: {
      Check(messages == 0, "message on a good load");
      const std::string saved = torvik::equations::EquationFileBytes(lists);
      const auto again = torvik::equations::ParseEquationFile(saved);
      Check(again.outcome == LoadOutcome::Loaded && again.lists == lists,
            "a saved table reads back different");
      break;
    }
  }
  return 0;
}
