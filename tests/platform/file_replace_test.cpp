#include "platform/file_replace.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

using test::ReadAll;
using test::TempDir;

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
  EXPECT_FALSE(ReplaceFileContents(dir.file("sub"), "x", 1));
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

}  // namespace
}  // namespace tempoink
