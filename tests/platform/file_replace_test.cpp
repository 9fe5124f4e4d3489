#include "platform/file_replace.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>

#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"

namespace tempoink {
namespace {

using test::ReadAll;
using test::RunUnprivileged;
using test::TempDir;
using test::UnprivilegedRun;

int entriesIn(const std::string& folder) {
  int n = 0;
  for (auto& e : std::filesystem::directory_iterator(folder)) (void)e, ++n;
  return n;
}

TEST(AFileReplacement, PutsTheWholeContentInPlaceAndKeepsPermissions) {
  TempDir dir;
  const std::string path = dir.write("photo.jpg", "old");
  ::chmod(path.c_str(), 0640);
  ASSERT_TRUE(ReplaceFileContents(path, "new content", 11));
  EXPECT_EQ(ReadAll(path), "new content");
  struct stat st {};
  ::stat(path.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(entriesIn(dir.path()), 1);
}

TEST(AFileReplacement, FailsWithoutTouchingAnythingWhenTheFolderIsMissing) {
  TempDir dir;
  EXPECT_FALSE(ReplaceFileContents(dir.file("nowhere/photo.jpg"), "x", 1));
  EXPECT_EQ(entriesIn(dir.path()), 0);
}

TEST(AFileReplacement, LeavesTheOldFileWhenTheTargetIsAFolder) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("sub"));
  std::filesystem::create_directory(dir.file("sub/inner"));
  const WriteResult result = ReplaceFileContents(dir.file("sub"), "x", 1);
  EXPECT_FALSE(result);
  EXPECT_EQ(result.reason, dir.file("sub") + " is not a regular file");
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("sub/inner")));
  EXPECT_EQ(entriesIn(dir.path()), 1);  // no stray temporary file
}

TEST(AFileReplacement, NeverLeavesAPartFileWhenTheWriterIsKilled) {
  TempDir dir;
  const std::string path = dir.file("photo.jpg");
  const std::string a(4 << 20, 'a'), b(4 << 20, 'b');
  ASSERT_TRUE(ReplaceFileContents(path, a.data(), a.size()));
  int leftovers = 0;
  for (int round = 0; round < 8; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0;; ++i) {
        const std::string& content = i % 2 ? a : b;
        ReplaceFileContents(path, content.data(), content.size());
      }
    }
    ::usleep(static_cast<useconds_t>(3000 + round * 1700));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    const std::string now = ReadAll(path);
    ASSERT_TRUE(now == a || now == b) << "a part-written photo of " << now.size() << " bytes";
    leftovers = entriesIn(dir.path()) - 1;
  }
  // A named temporary exists only between naming the finished file and the
  // rename that follows at once.
  EXPECT_LE(leftovers, 1);
}

TEST(AFileReplacement, KeepsTheOldFileUnderTheBackupNameAndNeverReplacesABackup) {
  TempDir dir;
  const std::string path = dir.write("photo.jpg", "original");
  ASSERT_TRUE(ReplaceFileContents(path, "stamped", 7, {std::nullopt, dir.file("photo.bak")}));
  EXPECT_EQ(ReadAll(path), "stamped");
  EXPECT_EQ(ReadAll(dir.file("photo.bak")), "original");
  // The backup name is taken: nothing changes.
  EXPECT_FALSE(ReplaceFileContents(path, "again", 5, {std::nullopt, dir.file("photo.bak")}));
  EXPECT_EQ(ReadAll(path), "stamped");
  EXPECT_EQ(ReadAll(dir.file("photo.bak")), "original");
  EXPECT_EQ(entriesIn(dir.path()), 2);
}

TEST(AFileReplacement, NeverReplacesAWriteProtectedFileEvenForRoot) {
  TempDir dir;
  const std::string path = dir.write("photo.jpg", "original");
  ::chmod(path.c_str(), 0444);
  EXPECT_FALSE(ReplaceFileContents(path, "new", 3, {std::nullopt, dir.file("photo.bak")}));
  EXPECT_EQ(ReadAll(path), "original");
  EXPECT_EQ(entriesIn(dir.path()), 1);
}

TEST(AFileReplacement, WritesTheLongestNameTheFileSystemAllows) {
  TempDir dir;
  const std::string path = dir.file(std::string(251, 'n') + ".jpg");
  ASSERT_TRUE(ReplaceFileContents(path, "one", 3));
  ASSERT_TRUE(ReplaceFileContents(path, "two", 3));
  EXPECT_EQ(ReadAll(path), "two");
  EXPECT_EQ(entriesIn(dir.path()), 1);
}

// Each way a replacement can fail names the step, the path and the system's
// own words, and leaves the old file whole with nothing stray beside it.
struct FailingReplacement {
  const char* name;
  std::function<std::string(const TempDir& dir)> prepare;  // the target
  int injectedError;                                       // every write fails so; 0 for none
  const char* reasonStart;                                 // after the folder's path
  const char* reasonEnd;
};

void PrintTo(const FailingReplacement& c, std::ostream* os) { *os << c.name; }

class AFailingReplacement : public ::testing::TestWithParam<FailingReplacement> {};

TEST_P(AFailingReplacement, SaysWhyAndKeepsTheOldFile) {
  TempDir dir;
  const std::string path = GetParam().prepare(dir);
  const std::string before = ReadAll(path);
  const int entries = entriesIn(dir.path());
  WriteResult result;
  {
    std::optional<ScopedWriteFailure> fault;
    if (GetParam().injectedError) fault.emplace(GetParam().injectedError);
    result = ReplaceFileContents(path, "new", 3, {std::nullopt, dir.file("photo.bak")});
  }
  ASSERT_FALSE(result);
  EXPECT_EQ(result.reason.rfind(GetParam().reasonStart, 0), 0u) << result.reason;
  const std::string end = GetParam().reasonEnd;
  ASSERT_GE(result.reason.size(), end.size());
  EXPECT_EQ(result.reason.substr(result.reason.size() - end.size()), end) << result.reason;
  EXPECT_EQ(ReadAll(path), before);
  EXPECT_EQ(entriesIn(dir.path()), entries);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, AFailingReplacement,
    ::testing::Values(FailingReplacement{"FullDisk", [](const TempDir& d) { return d.write("photo.jpg", "original"); },
                                         ENOSPC, "cannot write into /", ": No space left on device"},
                      FailingReplacement{"MissingFolder", [](const TempDir& d) { return d.file("gone/photo.jpg"); }, 0,
                                         "cannot create a file in /", "/gone/: No such file or directory"},
                      FailingReplacement{"BackupNameTaken",
                                         [](const TempDir& d) {
                                           d.write("photo.bak", "older");
                                           return d.write("photo.jpg", "original");
                                         },
                                         0, "cannot keep /", "photo.bak: File exists"},
                      FailingReplacement{"WriteProtected",
                                         [](const TempDir& d) {
                                           const std::string p = d.write("photo.jpg", "original");
                                           ::chmod(p.c_str(), 0444);
                                           return p;
                                         },
                                         0, "/", "photo.jpg is write-protected"}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder its user may not write in, as an unprivileged user sees it (the
// tests may run as root, for whom permissions do not hold).
TEST(AFileReplacement, SaysPermissionDeniedInAFolderItMayNotWriteIn) {
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  std::filesystem::create_directory(dir.file("locked"));
  ::chmod(dir.file("locked").c_str(), 0555);
  const UnprivilegedRun r = RunUnprivileged([&] {
    const WriteResult written = ReplaceFileContents(dir.file("locked/photo.jpg"), "x", 1);
    return std::make_pair(written ? 1 : 0, written.reason);
  });
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.status, 0);
  const std::string& reason = r.text;
  EXPECT_EQ(reason, "cannot create a file in " + dir.file("locked") + "/: Permission denied");
  EXPECT_EQ(entriesIn(dir.file("locked")), 0);
}

}  // namespace
}  // namespace tempoink
