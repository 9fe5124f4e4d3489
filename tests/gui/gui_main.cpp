// GUI tests run on the offscreen platform with one application object.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "gui/desktop_setup.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  tempoink::SetUpDesktopApplication(app);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
