#pragma once
// The texts of the table "Сравнение методов": one row per method, in the combo box's order,
// from the methods' runs and analyses. No widget here.

#include <QString>
#include <vector>

#include "analysis/method_comparison.h"

namespace torvik::app {

struct ComparisonRow {
  QString method;    // "Метод"
  QString error;     // "Наибольшая ошибка", or where the run stopped
  QString relative;  // "Относительная"
  QString order;     // "Порядок"
  QString verdict;   // "Устойчивость"
  QString why;       // what a missing figure lacks, for the row's tooltip
};

std::vector<ComparisonRow> ComparisonRows(const std::vector<analysis::MethodRun>& runs,
                                          char decimalSeparator);

}  // namespace torvik::app
