// The desktop program started as a whole process.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/photo_fixtures.h"
#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

using namespace test;

// Runs the program without a display; the exit status, or -1 when it did
// not end within the time given.
int runWithoutDisplay(const std::vector<std::string>& args, std::chrono::seconds limit) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("QT_QPA_PLATFORM");
    std::vector<char*> argv = {const_cast<char*>(TEMPOINK_GUI)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::freopen("/dev/null", "w", stderr);
    ::execv(TEMPOINK_GUI, argv.data());
    _exit(127);
  }
  const auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(TheUnattendedProgram, EndsAtOnceWithAFailureWhenThereIsNoPhotoToStamp) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("folder.jpg"));
  ASSERT_EQ(::mkfifo(dir.file("pipe.jpg").c_str(), 0644), 0);
  std::filesystem::create_symlink(dir.file("gone.jpg"), dir.file("dangling.jpg"));
  std::filesystem::create_symlink(dir.file("loop.jpg"), dir.file("loop.jpg"));
  const std::vector<uint8_t> bytes = JpegBytes(16, 16);
  const std::string latin1 = dir.write("caf\xE9.jpg", bytes);  // exists, but not UTF-8
  for (const std::string& photo : {std::string("/nonexistent.jpg"), dir.file("folder.jpg"), dir.file("pipe.jpg"),
                                   dir.file("dangling.jpg"), dir.file("loop.jpg"), latin1}) {
    EXPECT_EQ(runWithoutDisplay({photo, "/A"}, std::chrono::seconds(10)), 1) << photo;
  }
  EXPECT_EQ(ReadAll(latin1), std::string(bytes.begin(), bytes.end()));
}

TEST(TheUnattendedProgram, StampsWithoutADisplayAndSucceeds) {
  TempDir dir;
  const std::string photo = dir.write("photo.jpg", JpegBytes(64, 48));
  const std::string original = ReadAll(photo);
  EXPECT_EQ(runWithoutDisplay({photo, "/A"}, std::chrono::seconds(30)), 0);
  EXPECT_EQ(ReadAll(dir.file("photo.bak")), original);
  EXPECT_NE(ReadAll(photo), original);
}

// Installed into a prefix, as a desktop application: the menu entry is
// valid, and the copy keeps its settings in the user's configuration folder.
TEST(TheInstalledProgram, KeepsItsSettingsInTheUsersConfigurationFolder) {
  TempDir dir;
  const std::string prefix = dir.file("prefix");
  const std::string install =
      "cmake --install \"" + std::string(TEMPOINK_BUILD_DIR) + "\" --prefix \"" + prefix + "\" > /dev/null";
  ASSERT_EQ(std::system(install.c_str()), 0);
  for (const char* file :
       {"bin/tempoink", "bin/tempoink-cli", "share/tempoink/readme.txt", "share/applications/tempoink.desktop",
        "share/icons/hicolor/scalable/apps/tempoink.svg", "share/man/man1/tempoink.1", "share/man/man1/tempoink-cli.1"})
    EXPECT_TRUE(std::filesystem::exists(prefix + "/" + file)) << file;
  // The installed read-me and manual page say where this copy keeps its settings.
  EXPECT_NE(ReadAll(prefix + "/share/tempoink/readme.txt").find("~/.config/tempoink/Tempoink.ini"), std::string::npos);
  EXPECT_NE(ReadAll(prefix + "/share/man/man1/tempoink.1").find("~/.config/tempoink/Tempoink.ini"), std::string::npos);
  if (std::system("command -v desktop-file-validate > /dev/null") == 0) {
    const std::string validate = "desktop-file-validate \"" + prefix + "/share/applications/tempoink.desktop\"";
    EXPECT_EQ(std::system(validate.c_str()), 0);
  }
  // An unattended run of the installed copy, as whoever runs the tests.
  std::filesystem::create_directory(dir.file("home"));
  const std::string photo = dir.write("home/photo.jpg", JpegBytes(64, 48));
  const std::string run = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_CONFIG_HOME HOME=\"" +
                          dir.file("home") + "\" \"" + prefix + "/bin/tempoink\" \"" + photo + "\" /A 2> /dev/null";
  EXPECT_EQ(std::system(run.c_str()), 0);
  EXPECT_TRUE(std::filesystem::exists(dir.file("home/.config/tempoink/Tempoink.ini")));
  EXPECT_FALSE(std::filesystem::exists(prefix + "/bin/Tempoink.ini"));
  // The headless tool reads the same file: date names from it.
  dir.write("home/.config/tempoink/Tempoink.ini",
            std::string("[File]\nSaveFileName=2\n[DateTime]\nWhen=0\n[Font]\nName=DejaVu Sans\n"));
  std::filesystem::create_directory(dir.file("out"));
  const std::string stamp = "env -u XDG_CONFIG_HOME HOME=\"" + dir.file("home") + "\" \"" + prefix +
                            "/bin/tempoink-cli\" stamp \"" + photo + "\" --out \"" + dir.file("out") + "\" > " +
                            dir.file("stamp.txt");
  EXPECT_EQ(std::system(stamp.c_str()), 0);
  EXPECT_NE(ReadAll(dir.file("stamp.txt")).find(dir.file("out/") + "2"), std::string::npos)
      << ReadAll(dir.file("stamp.txt"));
}

}  // namespace
}  // namespace tempoink
