// torvik-batch FILE.edf [--step TEXT] [--steps N] [--method rectangle|trapezoid]
//              [--csv OUT.csv] [--bmp OUT.bmp]

#include <QCoreApplication>
#include <iostream>

#include "batch/batch_tool.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // also takes the locale from the system
  QStringList arguments = QCoreApplication::arguments();
  arguments.removeFirst();
  return torvik::batch::RunBatchTool(arguments, std::cout, std::cerr);
}
