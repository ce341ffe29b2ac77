#pragma once
// The 100000-row equation table the benchmarks work on: orders 0 up, coefficients in the
// decimal comma, every third initial condition 1.

#include <string>

#include "equations/equation_table.h"

namespace torvik::bench {

inline constexpr int kBigTableRows = 100000;

inline equations::EquationTable::Lists BigTableLists() {
  equations::EquationTable::Lists lists;
  for (int r = 0; r < kBigTableRows; ++r) {
    lists[0].push_back(std::to_string(r));
    lists[1].push_back("-0," + std::to_string(r % 997 + 1));
    lists[2].push_back(r % 3 == 0 ? "1" : "0");
  }
  return lists;
}

}  // namespace torvik::bench
