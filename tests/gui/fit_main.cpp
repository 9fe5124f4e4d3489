// The layout tests' main: --locale=NAME and --faces=ipa|noto give the desktop
// the windows are checked on. Both are set before the GUI library starts,
// which reads the locale and the font configuration once.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <string>

#include "gui/desktop_setup.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--locale=", 0) == 0) {
      setenv("LANG", arg.c_str() + 9, 1);
      setenv("LC_ALL", arg.c_str() + 9, 1);
    } else if (arg == "--faces=noto") {
      // Noto Sans CJK JP as the only Japanese face.
      setenv("FONTCONFIG_FILE", TEMPOINK_NOTO_ONLY_FONTS, 1);
      setenv("TEMPOINK_UI_FACE", "Noto Sans CJK JP", 1);
    } else if (arg == "--faces=ipa") {
      setenv("TEMPOINK_UI_FACE", "IPAPGothic", 1);
    }
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("TZ", "Asia/Tokyo", 1);
  QApplication app(argc, argv);
  tempoink::SetUpDesktopApplication(app);
  return RUN_ALL_TESTS();
}
