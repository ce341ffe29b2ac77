#pragma once
// The two windows as the program's start-up makes them: the main window first, the help
// window hidden, the main window shown.

#include <memory>

#include "app/Help_main.h"
#include "app/Torvik_Main.h"

struct ProgramWindows {
  ProgramWindows() : main(std::make_unique<TForm1>()), help(std::make_unique<TForm2>()) {
    main->SetHelpWindow(help.get());
    main->show();
  }
  std::unique_ptr<TForm1> main;
  std::unique_ptr<TForm2> help;  // destroyed first, as at the program's end
};
