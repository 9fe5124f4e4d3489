/*
 * Checks that ReplaceFileContents and ReplaceFileStreamed put the whole new content at the path or
 * leave the old file whole. Owner, mode, attributes and ACL must carry over, and a backup goes
 * under a name that is never overwritten. A replacement is refused when the file changed since a
 * snapshot, is write-protected or cannot be written by the user. entriesIn serves throughout as
 * the check that no temporary file was left beside the target. Failures are forced with
 * ScopedWriteFailure, missing folders, a taken backup name and a writer killed mid-save; root-only
 * tests skip otherwise, and one runs through RunUnprivileged.
 */
#include "platform/file_replace.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"

namespace tempoink {
namespace {

using test::ReadAll;
using test::RunUnprivileged;
using test::TempDir;
using test::UnprivilegedRun;

// Counts every entry, hidden temporaries included; the (void)e only silences the unused variable.
int entriesIn(const std::string& folder) {
  int n = 0;
  for (auto& e : std::filesystem::directory_iterator(folder)) (void)e, ++n;
  return n;
}

// Only the backup path is set; every other option keeps its default.
ReplaceOptions withBackup(const std::string& backupPath) {
  ReplaceOptions options;
  options.backupPath = backupPath;
  return options;
}

// One entry afterwards means the temporary was renamed into place, and mode 0640 survived the
// replacement.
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

TEST(AStreamedReplacement, WritesWhatTheProducerMakesAndWritesOverItsStart) {
  TempDir dir;
  const std::string path = dir.write("photo.jpg", "old");
  // Write appends and WriteAt overwrites at an offset: "xxxx body" plus " end" gives 13 bytes,
  // then "head" at offset 0 yields "head body end".
  const WriteResult r = ReplaceFileStreamed(path, [](FileSink& sink) {
    return sink.Write("xxxx body", 9) && sink.Write(" end", 4) && sink.WriteAt(0, "head", 4);
  });
  ASSERT_TRUE(r) << r.reason;
  EXPECT_EQ(ReadAll(path), "head body end");
  EXPECT_EQ(entriesIn(dir.path()), 1);
}

TEST(AStreamedReplacement, LeavesNothingBehindWhenTheProducerFailsOrThrows) {
  TempDir dir;
  const std::string path = dir.write("photo.jpg", "old");
  // The producer fails with errno set to EIO, and the reason must contain that error's text.
  const WriteResult refused = ReplaceFileStreamed(path, [](FileSink& sink) {
    sink.Write("part", 4);
    errno = EIO;
    return false;
  });
  EXPECT_FALSE(refused);
  EXPECT_NE(refused.reason.find(std::strerror(EIO)), std::string::npos) << refused.reason;
  // A throwing producer's exception leaves ReplaceFileStreamed as is, rather than turning into a
  // failed WriteResult.
  EXPECT_THROW(ReplaceFileStreamed(path,
                                   [](FileSink& sink) -> bool {
                                     sink.Write("part", 4);
                                     throw std::runtime_error("the picture data is damaged");
                                   }),
               std::runtime_error);
  {
    // Within this scope every write fails with ENOSPC, and the reason must say so.
    ScopedWriteFailure full(ENOSPC);
    const WriteResult r = ReplaceFileStreamed(path, [](FileSink& sink) { return sink.Write("new", 3); });
    EXPECT_FALSE(r);
    EXPECT_NE(r.reason.find(std::strerror(ENOSPC)), std::string::npos) << r.reason;
  }
  // After all three failures the old bytes remain and the folder holds only the photo.
  EXPECT_EQ(ReadAll(path), "old");
  EXPECT_EQ(entriesIn(dir.path()), 1);
}

// A missing folder leaves the directory empty: not even a temporary file is made.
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
  // The reason names the path and says it is not a regular file; the folder and its contents stay
  // untouched.
  EXPECT_EQ(result.reason, dir.file("sub") + " is not a regular file");
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("sub/inner")));
  EXPECT_EQ(entriesIn(dir.path()), 1);  // no stray temporary file
}

// In each of eight rounds a child saves two 4 MiB contents in turn without end until it is killed
// after 3000, 4700, 6400 µs and so on. After every kill the file must be exactly one of them.
// leftovers counts extra entries after the last round, and at most one may remain.
TEST(AFileReplacement, NeverLeavesAPartFileWhenTheWriterIsKilled) {
  TempDir dir;
  const std::string path = dir.file("photo.jpg");
  // 4 << 20 is 4194304 bytes, which makes each write long enough for a kill to land during it.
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

// The first save moves the old file to photo.bak. The second fails because that name exists,
// leaving both files as they were and only these two entries.
TEST(AFileReplacement, KeepsTheOldFileUnderTheBackupNameAndNeverReplacesABackup) {
  TempDir dir;
  const std::string path = dir.write("photo.jpg", "original");
  ASSERT_TRUE(ReplaceFileContents(path, "stamped", 7, withBackup(dir.file("photo.bak"))));
  EXPECT_EQ(ReadAll(path), "stamped");
  EXPECT_EQ(ReadAll(dir.file("photo.bak")), "original");
  // The backup name is taken: nothing changes.
  EXPECT_FALSE(ReplaceFileContents(path, "again", 5, withBackup(dir.file("photo.bak"))));
  EXPECT_EQ(ReadAll(path), "stamped");
  EXPECT_EQ(ReadAll(dir.file("photo.bak")), "original");
  EXPECT_EQ(entriesIn(dir.path()), 2);
}

// Mode 0444 blocks the save even though root could write the file, and no backup is made either.
TEST(AFileReplacement, NeverReplacesAWriteProtectedFileEvenForRoot) {
  TempDir dir;
  const std::string path = dir.write("photo.jpg", "original");
  ::chmod(path.c_str(), 0444);
  EXPECT_FALSE(ReplaceFileContents(path, "new", 3, withBackup(dir.file("photo.bak"))));
  EXPECT_EQ(ReadAll(path), "original");
  EXPECT_EQ(entriesIn(dir.path()), 1);
}

// What another program can do to a photo between its read and the save.
struct MeanwhileCase {
  const char* name;
  std::function<void(const std::string& path)> act;
  const char* says;
};
// gtest prints a parameter through this, so failures show the case's name.
void PrintTo(const MeanwhileCase& c, std::ostream* os) { *os << c.name; }

class AFileChangedSinceItWasRead : public ::testing::TestWithParam<MeanwhileCase> {};

TEST_P(AFileChangedSinceItWasRead, IsNeverReplaced) {
  TempDir dir;
  const std::string path = dir.write("photo.jpg", "as read");
  ReplaceOptions options = withBackup(dir.file("photo.bak"));
  // The snapshot is taken before act runs, so act always counts as a change since the read.
  options.unchangedSince = SnapshotOfPath(path);
  ASSERT_TRUE(options.unchangedSince);
  GetParam().act(path);
  const std::string before = ReadAll(path);
  const int entries = entriesIn(dir.path());
  const WriteResult result = ReplaceFileContents(path, "stamped", 7, options);
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.changedSinceRead);
  EXPECT_EQ(result.reason, path + " was changed by another program since it was read: " + GetParam().says);
  EXPECT_EQ(ReadAll(path), before);
  // An unchanged entry count shows neither a backup nor a temporary was left.
  EXPECT_EQ(entriesIn(dir.path()), entries);  // no backup, nothing stray
}

INSTANTIATE_TEST_SUITE_P(Ways, AFileChangedSinceItWasRead,
                         ::testing::Values(MeanwhileCase{"WrittenTo",
                                                         [](const std::string& p) {
                                                           // Rewriting the file with a different length changes
                                                           // its size, which is the message expected for this
                                                           // case.
                                                           test::TempDir::Overwrite(p, "edited elsewhere");
                                                         },
                                                         "it was written to since it was read (its size changed)"},
                                           MeanwhileCase{"ReplacedByAnotherFile",
                                                         [](const std::string& p) {
                                                           // Renaming a new file over the path puts another
                                                           // file in its place, which is reported differently
                                                           // from a rewrite.
                                                           test::TempDir::Overwrite(p + ".new", "saved elsewhere");
                                                           std::filesystem::rename(p + ".new", p);
                                                         },
                                                         "another file has taken its place"}),
                         [](const auto& info) { return std::string(info.param.name); });

// written is the snapshot of the new file, equal to a fresh one taken of the path, so a caller can
// pass it as unchangedSince for the next save.
TEST(AFileReplacement, OverTheFileAsItWasReadSucceedsAndSaysWhatItWrote) {
  TempDir dir;
  const std::string path = dir.write("photo.jpg", "as read");
  ReplaceOptions options;
  options.unchangedSince = SnapshotOfPath(path);
  const WriteResult result = ReplaceFileContents(path, "stamped", 7, options);
  ASSERT_TRUE(result) << result.reason;
  EXPECT_EQ(ReadAll(path), "stamped");
  ASSERT_TRUE(result.written);
  EXPECT_EQ(*result.written, *SnapshotOfPath(path));
}

// The replaced file's owner, group, mode, extended attributes and ACL go to
// the new file (root gives files away; another user is refused below).
TEST(AFileReplacement, GivesTheNewFileWhatTheOldOneWasBesidesItsBytes) {
  // chown to arbitrary ids needs root.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files other owners";
  TempDir dir;
  const std::string path = dir.write("photo.jpg", "original");
  ASSERT_EQ(::chown(path.c_str(), 1234, 2345), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_EQ(::setxattr(path.c_str(), "user.xdg.tags", "holiday", 7, 0), 0);
  // The owner reads and writes, the user 1111 nothing, the group reads.
  const uint8_t acl[] = {2, 0,    0,    0,    1,    0,    6,    0, 0xFF, 0xFF, 0xFF, 0xFF, 2,    0,    0,
                         0, 0x57, 4,    0,    0,    4,    0,    4, 0,    0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0,
                         4, 0,    0xFF, 0xFF, 0xFF, 0xFF, 0x20, 0, 0,    0,    0xFF, 0xFF, 0xFF, 0xFF};
  ASSERT_EQ(::setxattr(path.c_str(), "system.posix_acl_access", acl, sizeof acl, 0), 0);
  char before[256];
  // The ACL's size and bytes are read back before the save, to compare with the new file's
  // afterwards.
  const ssize_t aclSize = ::getxattr(path.c_str(), "system.posix_acl_access", before, sizeof before);
  const WriteResult result = ReplaceFileContents(path, "stamped", 7);
  ASSERT_TRUE(result) << result.reason;
  EXPECT_TRUE(result.notCarried.empty());
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 1234u);
  EXPECT_EQ(st.st_gid, 2345u);
  char tags[32] = {};
  EXPECT_EQ(::getxattr(path.c_str(), "user.xdg.tags", tags, sizeof tags), 7);
  EXPECT_STREQ(tags, "holiday");
  char after[256];
  ASSERT_EQ(::getxattr(path.c_str(), "system.posix_acl_access", after, sizeof after), aclSize);
  EXPECT_EQ(std::string(after, static_cast<std::size_t>(aclSize)),
            std::string(before, static_cast<std::size_t>(aclSize)));
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(ReadAll(path), "stamped");
}

// A user's real permission decides, not the mode's owner bit: another
// user's photo in a folder everyone may change is left alone.
TEST(AFileReplacement, LeavesAPhotoTheUserMayNotWrite) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  const std::string path = dir.write("photo.jpg", "theirs");
  ASSERT_EQ(::chown(path.c_str(), 2222, 2222), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  const std::string answer = test::RunInChild([&] {
    if (!test::BecomeUser(1111, 1111)) return std::string("no user");
    const WriteResult result = ReplaceFileContents(path, "mine", 4, withBackup(dir.file("photo.bak")));
    return result ? std::string("replaced") : result.reason;
  });
  EXPECT_EQ(answer, path + " cannot be replaced: you have no permission to write it");
  EXPECT_EQ(ReadAll(path), "theirs");
  EXPECT_EQ(entriesIn(dir.path()), 1);
}

TEST(AFileReplacement, WritesTheLongestNameTheFileSystemAllows) {
  TempDir dir;
  // 251 n's plus ".jpg" is 255 bytes. Both the first write and the replacement of an existing file
  // must work at that length, leaving only the one file.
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
    // The failure injection exists only when injectedError is non-zero, and ends with the block,
    // before the file is read back.
    std::optional<ScopedWriteFailure> fault;
    if (GetParam().injectedError) fault.emplace(GetParam().injectedError);
    result = ReplaceFileContents(path, "new", 3, withBackup(dir.file("photo.bak")));
  }
  ASSERT_FALSE(result);
  // rfind from position 0 checks that the reason starts with reasonStart.
  EXPECT_EQ(result.reason.rfind(GetParam().reasonStart, 0), 0u) << result.reason;
  const std::string end = GetParam().reasonEnd;
  ASSERT_GE(result.reason.size(), end.size());
  // The reason's tail must equal reasonEnd exactly.
  EXPECT_EQ(result.reason.substr(result.reason.size() - end.size()), end) << result.reason;
  EXPECT_EQ(ReadAll(path), before);
  EXPECT_EQ(entriesIn(dir.path()), entries);
}

// Each case's reason starts with a step and the start of an absolute path, and ends with the
// system's error text or the file's state.
INSTANTIATE_TEST_SUITE_P(
    Causes, AFailingReplacement,
    ::testing::Values(FailingReplacement{"FullDisk", [](const TempDir& d) { return d.write("photo.jpg", "original"); },
                                         ENOSPC, "cannot write into /", ": No space left on device"},
                      FailingReplacement{"MissingFolder", [](const TempDir& d) { return d.file("gone/photo.jpg"); }, 0,
                                         "cannot create a file in /", "/gone/: No such file or directory"},
                      FailingReplacement{"BackupNameTaken",
                                         [](const TempDir& d) {
                                           // photo.bak already exists, so keeping the old file
                                           // under it fails.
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
                                         0, "/", "photo.jpg cannot be replaced: it is write-protected"}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder its user may not write in, as an unprivileged user sees it (the
// tests may run as root, for whom permissions do not hold).
TEST(AFileReplacement, SaysPermissionDeniedInAFolderItMayNotWriteIn) {
  // The 0755 parent lets the unprivileged user reach locked, whose 0555 forbids creating anything
  // inside it.
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  std::filesystem::create_directory(dir.file("locked"));
  ::chmod(dir.file("locked").c_str(), 0555);
  const UnprivilegedRun r = RunUnprivileged([&] {
    const WriteResult written = ReplaceFileContents(dir.file("locked/photo.jpg"), "x", 1);
    // The first value is 1 only on success, and the reason text goes back with it; the test
    // expects the failure path.
    return std::make_pair(written ? 1 : 0, written.reason);
  });
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.status, 0);
  const std::string& reason = r.text;
  // The reason names the create step and the folder with a trailing slash, then the system's
  // "Permission denied".
  EXPECT_EQ(reason, "cannot create a file in " + dir.file("locked") + "/: Permission denied");
  EXPECT_EQ(entriesIn(dir.file("locked")), 0);
}

}  // namespace
}  // namespace tempoink
