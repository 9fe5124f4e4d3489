// The desktop program started as a whole process.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/folder_lock.h"
#include "tests/support/photo_fixtures.h"
#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

using namespace test;

// A copy of the program in the folder: run from there, it keeps its
// settings beside itself, so a run leaves nothing beside the built program.
std::string programCopy(const TempDir& dir) {
  // The copy sits directly in the temporary folder, so its settings file lands there and goes with
  // the folder. copy_file with default options throws if the target exists, so this works once per
  // folder.
  const std::string copy = dir.file("tempoink");
  std::filesystem::copy_file(TEMPOINK_GUI, copy);
  return copy;
}

// Runs the program without a display; the exit status, or -1 when it did
// not end within the time given.
int runWithoutDisplay(const std::string& program, const std::vector<std::string>& args, std::chrono::seconds limit) {
  // Only the child (pid 0) clears these variables, so the program finds no display and no forced
  // Qt platform plugin, while the test process keeps its own environment.
  const pid_t child = ::fork();
  if (child == 0) {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("QT_QPA_PLATFORM");
    // argv[0] is the program path, followed by the arguments. execv needs a null-terminated array
    // whose pointers stay valid until the exec, and the strings here outlive it.
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::freopen("/dev/null", "w", stderr);
    ::execv(program.c_str(), argv.data());
    // This line runs only if execv failed. Status 127 keeps that failure apart from the program's
    // own 0 or 1. _exit skips the atexit handlers and stdio flushes inherited from the parent.
    _exit(127);
  }
  // The deadline uses the steady clock, so changes to the wall clock cannot stretch or cut the
  // limit.
  const auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child still runs. The loop ends once the child has
  // been reaped and its status stored.
  while (::waitpid(child, &status, WNOHANG) == 0) {
    // On timeout the child is killed and then reaped, so no zombie is left. The result is -1,
    // which no exit status or 128+signal value can equal.
    if (std::chrono::steady_clock::now() > end) {
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
      return -1;
    }
    // Polling every 20 ms means a 10 s limit gives at most about 500 checks.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A normal exit yields its code. A death by signal yields 128 plus the signal number, as shells
  // report it: SIGSEGV (11) gives 139.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Each path names something that cannot be read as a photo: a missing file, a directory, a FIFO, a
// dangling link, a link loop, and a real JPEG whose name is not UTF-8. Every one must end with
// status 1. A FIFO that blocked the program would show up as -1 at the time limit rather than as a
// hang.
TEST(TheUnattendedProgram, EndsAtOnceWithAFailureWhenThereIsNoPhotoToStamp) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("folder.jpg"));
  // This is an ASSERT because the loop below relies on the FIFO being there.
  ASSERT_EQ(::mkfifo(dir.file("pipe.jpg").c_str(), 0644), 0);
  std::filesystem::create_symlink(dir.file("gone.jpg"), dir.file("dangling.jpg"));
  // A link that names itself makes path resolution fail with a loop error instead of finding a
  // file.
  std::filesystem::create_symlink(dir.file("loop.jpg"), dir.file("loop.jpg"));
  const std::vector<uint8_t> bytes = JpegBytes(16, 16);
  const std::string program = programCopy(dir);
  // The bytes are a valid 16 by 16 JPEG, so any refusal comes from the name, not the content.
  const std::string latin1 = dir.write("caf\xE9.jpg", bytes);  // exists, but not UTF-8
  for (const std::string& photo : {std::string("/nonexistent.jpg"), dir.file("folder.jpg"), dir.file("pipe.jpg"),
                                   dir.file("dangling.jpg"), dir.file("loop.jpg"), latin1}) {
    EXPECT_EQ(runWithoutDisplay(program, {photo, "/A"}, std::chrono::seconds(10)), 1) << photo;
  }
  // The refused file must be left byte for byte as written.
  EXPECT_EQ(ReadAll(latin1), std::string(bytes.begin(), bytes.end()));
}

// A 64 by 48 JPEG must be stamped headless with status 0. The original bytes move to photo.bak,
// with the same stem and a .bak extension.
TEST(TheUnattendedProgram, StampsWithoutADisplayAndSucceeds) {
  TempDir dir;
  const std::string photo = dir.write("photo.jpg", JpegBytes(64, 48));
  const std::string original = ReadAll(photo);
  // The limit here is 30 s, against 10 s for the refusal cases above.
  EXPECT_EQ(runWithoutDisplay(programCopy(dir), {photo, "/A"}, std::chrono::seconds(30)), 0);
  EXPECT_EQ(ReadAll(dir.file("photo.bak")), original);
  // This check only proves the bytes changed; the stamp itself is counted in the fixture's tests.
  EXPECT_NE(ReadAll(photo), original);
  // The run kept its settings beside the program it ran.
  EXPECT_TRUE(std::filesystem::exists(dir.file("Tempoink.ini")));
}

// A copy of the program in a folder of its own, beside its own settings
// file, run unattended without a display.
class AnUnattendedRun : public ::testing::Test {
 protected:
  // The program lives in its own "program" subfolder, so its Tempoink.ini is kept apart from the
  // photos and backups in the folder above. The default settings name a face, and tests replace
  // them through settings() before run().
  void SetUp() override {
    std::filesystem::create_directories(dir.file("program"));
    std::filesystem::copy_file(TEMPOINK_GUI, program());
    settings("[Font]\nName=DejaVu Sans\n");
  }
  std::string program() const { return dir.file("program/tempoink"); }
  // Each call rewrites the whole file, so later settings must repeat any key they still need, such
  // as the font name.
  void settings(const std::string& text) const { dir.write("program/Tempoink.ini", text); }
  // The exit status (-1: it did not end in time); its standard error in `err`.
  // With `fontConfig`, the font configuration is that file's.
  int run(const std::string& photo, const std::string& fontConfig = "") {
    // Every run reuses err.txt. Opening it with "w" truncates it, so err holds only the latest
    // run's output.
    const std::string errFile = dir.file("err.txt");
    const pid_t child = ::fork();
    if (child == 0) {
      ::unsetenv("DISPLAY");
      ::unsetenv("WAYLAND_DISPLAY");
      ::unsetenv("QT_QPA_PLATFORM");
      // The variable is set in the child only, so later runs without fontConfig see the system
      // configuration.
      if (!fontConfig.empty()) ::setenv("FONTCONFIG_FILE", fontConfig.c_str(), 1);
      // If standard error cannot be redirected, the child exits with 126, keeping that apart from
      // an exec failure (127).
      if (!::freopen(errFile.c_str(), "w", stderr)) _exit(126);
      ::execl(program().c_str(), program().c_str(), photo.c_str(), "/A", static_cast<char*>(nullptr));
      _exit(127);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // err is read only after the child ends. On timeout, err keeps the previous run's text.
    err = ReadAll(errFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // Counts occurrences of "Tempoink v" by resuming each search one byte past the last hit. For
  // example, "xTempoink v1 Tempoink v2" gives hits at 1 and 13, so the count is 2.
  static int marksIn(const std::string& bytes) {
    int n = 0;
    for (std::size_t at = bytes.find("Tempoink v"); at != std::string::npos; at = bytes.find("Tempoink v", at + 1)) ++n;
    return n;
  }

  TempDir dir;
  std::string err;
};

TEST_F(AnUnattendedRun, SaysTheFilmLookLacksItsSevenSegmentFaceAndStampsInTheChosenOne) {
  // The file includes the system font configuration, then rejects every font file whose path
  // matches the glob, hiding the seven-segment face for this run only.
  const std::string noSegments = dir.write("no-segments.conf", R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="no">/etc/fonts/fonts.conf</include>
  <selectfont><rejectfont><glob>*DSEG*</glob></rejectfont></selectfont>
</fontconfig>
)");
  // With Style2Page=2 and the face hidden, the run must still succeed, warn on standard error,
  // keep a backup and stamp exactly once.
  settings("[Font]\nName=DejaVu Sans\nStyle2Page=2\n");
  const std::string photo = dir.write("photo.jpg", JpegBytes(320, 240));
  const std::string original = ReadAll(photo);
  EXPECT_EQ(run(photo, noSegments), 0) << err;
  EXPECT_NE(err.find("7セグメントのフォント「DSEG7 Classic」が見つかりません"), std::string::npos) << err;
  EXPECT_EQ(ReadAll(dir.file("photo.bak")), original);
  EXPECT_EQ(marksIn(ReadAll(photo)), 1);
  // With the face there, nothing is said of it.
  settings("[Font]\nName=DejaVu Sans\nStyle2Page=2\n[File]\nRestamp=1\n");
  EXPECT_EQ(run(photo), 0) << err;
  EXPECT_EQ(err.find("7セグメント"), std::string::npos) << err;
}

// The two names differ only in case, so their backups would share the stem IMG_0001. The second
// backup must take "(1)" rather than overwrite the first.
TEST_F(AnUnattendedRun, KeepsTheOriginalsOfNamesThatDifferInCaseAndLeavesAStampedPhotoAlone) {
  const std::string upper = dir.write("IMG_0001.JPG", JpegBytes(64, 48));
  const std::string lower = dir.write("IMG_0001.jpg", JpegBytes(80, 48));
  const std::string upperOriginal = ReadAll(upper), lowerOriginal = ReadAll(lower);
  // The order matters. The upper-case photo runs first and takes IMG_0001.bak, so the lower-case
  // one gets IMG_0001(1).bak.
  EXPECT_EQ(run(upper), 0) << err;
  EXPECT_EQ(run(lower), 0) << err;
  EXPECT_EQ(ReadAll(dir.file("IMG_0001.bak")), upperOriginal);
  EXPECT_EQ(ReadAll(dir.file("IMG_0001(1).bak")), lowerOriginal);
  // At this point err holds only the second run's output.
  EXPECT_NE(err.find("IMG_0001(1).bak"), std::string::npos) << err;  // said where it went
  const std::string stamped = ReadAll(upper);
  EXPECT_EQ(marksIn(stamped), 1);
  // A third run on the stamped photo must succeed without changing it, must say it is already
  // stamped, and must not create IMG_0001(2).bak.
  EXPECT_EQ(run(upper), 0) << err;
  EXPECT_EQ(ReadAll(upper), stamped);
  EXPECT_NE(err.find(upper + " はスタンプ済みのため"), std::string::npos) << err;
  EXPECT_FALSE(std::filesystem::exists(dir.file("IMG_0001(2).bak")));
}

// Even with SaveFileName=2, the backup keeps the photo's own stem.
TEST_F(AnUnattendedRun, KeepsTheOriginalWithDateNames) {
  settings("[File]\nSaveFileName=2\n[Font]\nName=DejaVu Sans\n");
  const std::string photo = dir.write("photo.jpg", JpegBytes(64, 48));
  const std::string original = ReadAll(photo);
  EXPECT_EQ(run(photo), 0) << err;
  EXPECT_EQ(ReadAll(dir.file("photo.bak")), original);
  EXPECT_EQ(marksIn(ReadAll(photo)), 1);
}

// A BMP must be refused with status 1, the extension message and no save question. A .jpg holding
// text must instead get the unreadable-file message, and no extension message. Neither file may
// change.
TEST_F(AnUnattendedRun, RefusesWhatItCannotSaveWithStatusOneAndNoQuestion) {
  const std::string bmp = dir.write("a.bmp", BmpBytes(GradientBitmap(16, 16)));
  const std::string bytes = ReadAll(bmp);
  EXPECT_EQ(run(bmp), 1);
  EXPECT_NE(err.find("拡張子が間違っています"), std::string::npos) << err;
  EXPECT_EQ(err.find("保存しますか"), std::string::npos) << err;
  EXPECT_EQ(ReadAll(bmp), bytes);
  const std::string broken = dir.write("broken.jpg", std::string("not a photo"));
  EXPECT_EQ(run(broken), 1);
  EXPECT_NE(err.find(broken + " を読み込めません"), std::string::npos) << err;
  EXPECT_EQ(err.find("拡張子"), std::string::npos) << err;
  EXPECT_EQ(err.find("保存しますか"), std::string::npos) << err;
}

// The test process holds the lock on the photos' folder for the whole run, since held stays in
// scope. The program must exit 1 without touching the photo, and its message must name this
// process's id.
TEST_F(AnUnattendedRun, IsRefusedAtOnceInAFolderAnotherRunHolds) {
  const std::string photo = dir.write("photo.jpg", JpegBytes(64, 48));
  const std::string original = ReadAll(photo);
  const std::optional<FolderLock> held = FolderLock::Acquire(dir.path());
  ASSERT_TRUE(held);
  EXPECT_EQ(run(photo), 1);
  EXPECT_NE(err.find("process " + std::to_string(::getpid())), std::string::npos) << err;
  EXPECT_EQ(ReadAll(photo), original);
  EXPECT_FALSE(std::filesystem::exists(dir.file("photo.bak")));
}

// Installed into a prefix, as a desktop application: the menu entry is
// valid, and the copy keeps its settings in the user's configuration folder.
TEST(TheInstalledProgram, KeepsItsSettingsInTheUsersConfigurationFolder) {
  // The built tree is installed into a temporary prefix. The install is an ASSERT because every
  // later check reads the installed files.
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
  // The desktop entry is validated only when desktop-file-validate is on PATH; otherwise the check
  // is skipped.
  if (std::system("command -v desktop-file-validate > /dev/null") == 0) {
    const std::string validate = "desktop-file-validate \"" + prefix + "/share/applications/tempoink.desktop\"";
    EXPECT_EQ(std::system(validate.c_str()), 0);
  }
  // An unattended run of the installed copy, as whoever runs the tests.
  std::filesystem::create_directory(dir.file("home"));
  const std::string photo = dir.write("home/photo.jpg", JpegBytes(64, 48));
  // The display variables and XDG_CONFIG_HOME are removed, and HOME points to the temporary home.
  // So the installed copy must write home/.config/tempoink/Tempoink.ini and nothing beside its
  // binary.
  const std::string run = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_CONFIG_HOME HOME=\"" +
                          dir.file("home") + "\" \"" + prefix + "/bin/tempoink\" \"" + photo + "\" /A 2> /dev/null";
  EXPECT_EQ(std::system(run.c_str()), 0);
  EXPECT_TRUE(std::filesystem::exists(dir.file("home/.config/tempoink/Tempoink.ini")));
  EXPECT_FALSE(std::filesystem::exists(prefix + "/bin/Tempoink.ini"));
  // The headless tool reads the same file: date names from it.
  dir.write("home/.config/tempoink/Tempoink.ini",
            std::string("[File]\nSaveFileName=2\n[DateTime]\nWhen=0\n[Font]\nName=DejaVu Sans\n"));
  std::filesystem::create_directory(dir.file("out"));
  // (A photo not stamped yet: the one above is left alone now.)
  const std::string fresh = dir.write("home/fresh.jpg", JpegBytes(64, 48));
  // The command-line tool's output goes to stamp.txt. The test expects it to name a file in out/
  // whose name begins with 2, as a date-based name does.
  const std::string stamp = "env -u XDG_CONFIG_HOME HOME=\"" + dir.file("home") + "\" \"" + prefix +
                            "/bin/tempoink-cli\" stamp \"" + fresh + "\" --out \"" + dir.file("out") + "\" > " +
                            dir.file("stamp.txt");
  EXPECT_EQ(std::system(stamp.c_str()), 0);
  EXPECT_NE(ReadAll(dir.file("stamp.txt")).find(dir.file("out/") + "2"), std::string::npos)
      << ReadAll(dir.file("stamp.txt"));
}

}  // namespace
}  // namespace tempoink
