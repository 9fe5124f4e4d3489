/*
 * Checks ResolveAppPaths against real folders in a temporary directory with a made-up environment.
 * A copy with no share/tempoink/installed marker beside it keeps settings, readme and default
 * folder next to the program. A marked install puts settings under HOME's .config, or under
 * XDG_CONFIG_HOME when that is absolute.
 */
#include "app/app_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

using test::TempDir;

class TheProgramsPaths : public ::testing::Test {
 protected:
  AppPaths resolve(const std::string& exeFolder) {
    // Names not in `env` give nullptr, as getenv does for unset variables; the pointer stays valid
    // while the map entry lives.
    return ResolveAppPaths(exeFolder, [this](const char* name) -> const char* {
      const auto found = env.find(name);
      return found == env.end() ? nullptr : found->second.c_str();
    });
  }
  TempDir root;
  // HOME points into the temporary root, so no test touches the user's real home.
  std::map<std::string, std::string> env{{"HOME", root.file("home")}};
};

TEST_F(TheProgramsPaths, StayBesideTheProgramForABuildOrUnpackedCopy) {
  std::filesystem::create_directories(root.file("unpacked"));
  const AppPaths p = resolve(root.file("unpacked/"));
  EXPECT_FALSE(p.installed);
  EXPECT_EQ(p.settingsFile, root.file("unpacked/Tempoink.ini"));
  EXPECT_EQ(p.readmeFile, root.file("unpacked/readme.txt"));
  EXPECT_EQ(p.defaultFolder, root.file("unpacked/"));
}

TEST_F(TheProgramsPaths, GoToTheUsersFoldersForAnInstalledCopy) {
  std::filesystem::create_directories(root.file("usr/bin"));
  std::filesystem::create_directories(root.file("usr/share/tempoink"));
  std::filesystem::create_directories(root.file("home"));
  // The marker file is what sets this case apart from the unpacked one.
  root.write("usr/share/tempoink/installed", std::string("x"));
  const AppPaths p = resolve(root.file("usr/bin/"));
  EXPECT_TRUE(p.installed);
  EXPECT_EQ(p.settingsFile, root.file("home/.config/tempoink/Tempoink.ini"));
  EXPECT_EQ(p.readmeFile, root.file("usr/bin/../share/tempoink/readme.txt"));
  // The default folder must lie outside the install tree.
  EXPECT_FALSE(p.defaultFolder.rfind(root.file("usr"), 0) == 0);
  // XDG_CONFIG_HOME holds when it is an absolute path.
  env["XDG_CONFIG_HOME"] = root.file("xdg");
  EXPECT_EQ(resolve(root.file("usr/bin/")).settingsFile, root.file("xdg/tempoink/Tempoink.ini"));
  env["XDG_CONFIG_HOME"] = "relative/config";
  EXPECT_EQ(resolve(root.file("usr/bin/")).settingsFile, root.file("home/.config/tempoink/Tempoink.ini"));
}

}  // namespace
}  // namespace tempoink
