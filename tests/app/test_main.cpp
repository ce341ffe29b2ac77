/*
 * Runs four window test suites under one QApplication and exits with how many of them failed.
 */
#include <QApplication>

#include "app_tests.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  int failed = 0;
  failed += RunWindowLayoutTest(argc, argv) != 0;
  failed += RunWindowInputTest(argc, argv) != 0;
  failed += RunWindowCommandsTest(argc, argv) != 0;
  failed += RunViewWindowTest(argc, argv) != 0;
  return failed;
}
