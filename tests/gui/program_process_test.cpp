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

}  // namespace
}  // namespace tempoink
