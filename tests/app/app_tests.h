#pragma once
// The test classes of app_test, each run by test_main.cpp in one QApplication.

int RunWindowLayoutTest(int argc, char** argv);
int RunWindowInputTest(int argc, char** argv);
int RunWindowCommandsTest(int argc, char** argv);
int RunViewWindowTest(int argc, char** argv);
