#pragma once
// The main window's surroundings as the window tests give them: the program
// folder, the scripted boxes, a clock that says 1998/01/01 23:59:59 and a
// full-colour display of 1024 x 768. A test changes what it is about.

#include <string>

#include "gui/main_form.h"
#include "platform/date_time.h"

namespace tempoink::test {

inline MainFormEnv TestFormEnv(const std::string& programFolder, UiSeam& ui) {
  MainFormEnv env;
  env.programFolder = programFolder;
  env.ui = &ui;
  env.clock = [] { return EncodeDateTime({1998, 1, 1, 23, 59, 59}).value(); };
  env.lowColourDisplay = [] { return false; };
  env.screen = {1024, 768};
  return env;
}

}  // namespace tempoink::test
