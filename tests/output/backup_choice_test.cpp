#include "output/backup_choice.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

#include "output/save_file.h"
#include "output/stamp_mark.h"
#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

using test::ReadAll;
using test::TempDir;
using Action = BackupChoice::Action;
using PassedOver = BackupChoice::PassedOver;

struct BackupCase {
  const char* name;
  std::map<std::string, EntryKind> disk;  // what is there besides the target
  bool marked;
  Action action;
  std::string path;
  PassedOver passedOver;
};

class TheBackupName : public ::testing::TestWithParam<BackupCase> {};

TEST_P(TheBackupName, KeepsTheOriginalOfThisPhoto) {
  const BackupCase& c = GetParam();
  const EntryProbe probe = [&](const std::string& path) {
    const auto found = c.disk.find(path);
    return found == c.disk.end() ? EntryKind::Missing : found->second;
  };
  const BackupChoice choice = ChooseBackupName("/p/a.jpg", c.marked, {}, probe);
  EXPECT_EQ(choice.action, c.action);
  EXPECT_EQ(choice.path, c.path);
  EXPECT_EQ(choice.passedOver, c.passedOver);
  EXPECT_EQ(choice.numbered(), c.passedOver != PassedOver::No);
}

constexpr EntryKind kFile = EntryKind::RegularFile;

INSTANTIATE_TEST_SUITE_P(
    Cases, TheBackupName,
    ::testing::Values(
        BackupCase{"NoBackupYet", {}, false, Action::Make, "/p/a.bak", PassedOver::No},
        BackupCase{"NoBackupYetOfAMarkedPhoto", {}, true, Action::Make, "/p/a.bak", PassedOver::No},
        BackupCase{"StampedAgainKeepsTheOldestOriginal",
                   {{"/p/a.bak", kFile}},
                   true,
                   Action::Kept,
                   "/p/a.bak",
                   PassedOver::No},
        BackupCase{
            "AnotherPhotosBackup", {{"/p/a.bak", kFile}}, false, Action::Make, "/p/a(1).bak", PassedOver::OtherPhotos},
        BackupCase{"TheNextFreeNumber",
                   {{"/p/a.bak", kFile}, {"/p/a(1).bak", kFile}, {"/p/a(2).bak", EntryKind::Folder}},
                   false,
                   Action::Make,
                   "/p/a(3).bak",
                   PassedOver::OtherPhotos},
        BackupCase{
            "AnEmptyFile", {{"/p/a.bak", EntryKind::EmptyFile}}, true, Action::Make, "/p/a(1).bak", PassedOver::Empty},
        BackupCase{
            "AFolder", {{"/p/a.bak", EntryKind::Folder}}, true, Action::Make, "/p/a(1).bak", PassedOver::NotAFile},
        BackupCase{"ALink", {{"/p/a.bak", EntryKind::Link}}, true, Action::Make, "/p/a(1).bak", PassedOver::NotAFile},
        BackupCase{
            "ADevice", {{"/p/a.bak", EntryKind::Other}}, true, Action::Make, "/p/a(1).bak", PassedOver::NotAFile},
        // A numbered backup may be another stem's plain one ("a(1).jpg"): never taken over.
        BackupCase{"ANumberedBackupIsNeverKept",
                   {{"/p/a.bak", EntryKind::Folder}, {"/p/a(1).bak", kFile}},
                   true,
                   Action::Make,
                   "/p/a(2).bak",
                   PassedOver::NotAFile}),
    [](const ::testing::TestParamInfo<BackupCase>& info) { return info.param.name; });

TEST(TheBackupName, FollowsWhatTheRunDidItself) {
  // A run that kept "a.jpg" in "a.bak" and "b.jpg" in "a(1).bak" (spelled
  // however) answers for those names; the disk answers for the rest.
  const std::map<std::string, std::string> made = {{"/p/a.bak", "/p/a.jpg"}, {"/p/a(1).bak", "/p/x.jpg"}};
  auto claimsFor = [&](const std::string& target) {
    return BackupClaims([&made, target](const std::string& backup) {
      const auto found = made.find(backup);
      if (found == made.end()) return BackupClaim::None;
      return found->second == target ? BackupClaim::ThisTarget : BackupClaim::OtherFile;
    });
  };
  const EntryProbe disk = [](const std::string& path) {
    return path == "/p/a.bak" || path == "/p/a(1).bak" ? EntryKind::RegularFile : EntryKind::Missing;
  };
  // The same photo saved again in the run: its first original is kept.
  BackupChoice again = ChooseBackupName("/p/a.jpg", false, claimsFor("/p/a.jpg"), disk);
  EXPECT_EQ(again.action, Action::Kept);
  EXPECT_EQ(again.path, "/p/a.bak");
  // A photo sharing the stem: past both names the run holds for others.
  BackupChoice other = ChooseBackupName("/p/a.jpeg", true, claimsFor("/p/a.jpeg"), disk);
  EXPECT_EQ(other.action, Action::Make);
  EXPECT_EQ(other.path, "/p/a(2).bak");
  EXPECT_EQ(other.passedOver, PassedOver::ClaimedInRun);
  // A numbered backup the run made for this very photo.
  BackupChoice mine = ChooseBackupName(
      "/p/a.jpg", false,
      [](const std::string& backup) { return backup == "/p/a(1).bak" ? BackupClaim::ThisTarget : BackupClaim::None; },
      disk);
  EXPECT_EQ(mine.action, Action::Kept);
  EXPECT_EQ(mine.path, "/p/a(1).bak");
  EXPECT_EQ(mine.passedOver, PassedOver::OtherPhotos);
}

TEST(AnEntry, IsProbedWithoutFollowingLinks) {
  TempDir dir;
  dir.write("photo.jpg", "x");
  dir.write("empty.bak", "");
  ASSERT_EQ(::mkdir(dir.file("folder.bak").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("photo.jpg", dir.file("link.bak").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere.jpg", dir.file("dangling.bak").c_str()), 0);
  ASSERT_EQ(::mkfifo(dir.file("pipe.bak").c_str(), 0600), 0);
  EXPECT_EQ(ProbeEntry(dir.file("photo.jpg")), EntryKind::RegularFile);
  EXPECT_EQ(ProbeEntry(dir.file("empty.bak")), EntryKind::EmptyFile);
  EXPECT_EQ(ProbeEntry(dir.file("folder.bak")), EntryKind::Folder);
  EXPECT_EQ(ProbeEntry(dir.file("link.bak")), EntryKind::Link);
  EXPECT_EQ(ProbeEntry(dir.file("dangling.bak")), EntryKind::Link);
  EXPECT_EQ(ProbeEntry(dir.file("pipe.bak")), EntryKind::Other);
  EXPECT_EQ(ProbeEntry(dir.file("missing.bak")), EntryKind::Missing);
}

// Saves `content` (marked when it is a stamped photo) over the photo at
// path as a run would: the backup chosen by its mark, then the write.
BackupChoice saveOver(const std::string& path, const std::string& content) {
  const BackupChoice choice = ChooseBackupName(path, FileHasStampMark(path));
  const std::vector<uint8_t> bytes(content.begin(), content.end());
  EXPECT_TRUE(WriteOutputFile(path, bytes, std::nullopt, choice.action == Action::Make ? choice.path : ""));
  return choice;
}

std::string stamped(const std::string& what) {
  return std::string("\xFF\xD8", 2) + std::string(kStampComment, kStampCommentSize) + std::string(1, '\0') +
         "\xFF\xDA" + what;
}

TEST(RunsOneAfterAnother, KeepEveryOriginal) {
  TempDir dir;
  // IMG_0001.JPG then IMG_0001.jpg, each in its own run, then the first again.
  dir.write("IMG_0001.JPG", "original upper");
  dir.write("IMG_0001.jpg", "original lower");
  EXPECT_EQ(saveOver(dir.file("IMG_0001.JPG"), stamped("upper")).path, dir.file("IMG_0001.bak"));
  const BackupChoice second = saveOver(dir.file("IMG_0001.jpg"), stamped("lower"));
  EXPECT_EQ(second.path, dir.file("IMG_0001(1).bak"));
  EXPECT_EQ(second.passedOver, PassedOver::OtherPhotos);
  const BackupChoice third = saveOver(dir.file("IMG_0001.JPG"), stamped("upper again"));
  EXPECT_EQ(third.action, Action::Kept);
  EXPECT_EQ(ReadAll(dir.file("IMG_0001.bak")), "original upper");
  EXPECT_EQ(ReadAll(dir.file("IMG_0001(1).bak")), "original lower");

  // A stray "a.bak" of every kind keeps its place, and the original is kept beside it.
  dir.write("a.jpg", "original a");
  dir.write("a.bak", "a text file");
  EXPECT_EQ(saveOver(dir.file("a.jpg"), stamped("a")).path, dir.file("a(1).bak"));
  EXPECT_EQ(ReadAll(dir.file("a.bak")), "a text file");
  EXPECT_EQ(ReadAll(dir.file("a(1).bak")), "original a");
  // A browser's duplicate "a(1).jpg" meets the numbered backup of "a.jpg".
  dir.write("a(1).jpg", "original a(1)");
  EXPECT_EQ(saveOver(dir.file("a(1).jpg"), stamped("a(1)")).path, dir.file("a(1)(1).bak"));
  EXPECT_EQ(ReadAll(dir.file("a(1).bak")), "original a");
  EXPECT_EQ(ReadAll(dir.file("a(1)(1).bak")), "original a(1)");
  dir.write("d.jpg", "original d");
  ASSERT_EQ(::symlink("nowhere", dir.file("d.bak").c_str()), 0);
  EXPECT_EQ(saveOver(dir.file("d.jpg"), stamped("d")).path, dir.file("d(1).bak"));
  EXPECT_EQ(ReadAll(dir.file("d(1).bak")), "original d");
}

}  // namespace
}  // namespace tempoink
