#include "file_replace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "temp_dir.h"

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

}  // namespace
}  // namespace tempoink
