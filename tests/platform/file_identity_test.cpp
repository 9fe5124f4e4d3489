#include "platform/file_identity.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <thread>

#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

using test::TempDir;

TEST(AFile, IsTheSameByIdentityWhateverItsSpelling) {
  TempDir dir;
  const std::string real = dir.write("real.jpg", "photo");
  dir.write("copy.jpg", "photo");
  ASSERT_EQ(::mkdir(dir.file("album").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("../real.jpg", dir.file("album/real.jpg").c_str()), 0);
  ASSERT_EQ(::link(real.c_str(), dir.file("hard.jpg").c_str()), 0);
  EXPECT_TRUE(SameFile(real, dir.file("album/real.jpg")));
  EXPECT_TRUE(SameFile(real, dir.file("album/../hard.jpg")));
  EXPECT_TRUE(SameFile(real, dir.path() + "./real.jpg"));
  EXPECT_FALSE(SameFile(real, dir.file("copy.jpg")));
  EXPECT_FALSE(SameFile(real, dir.file("missing.jpg")));
  EXPECT_FALSE(SameFile(dir.file("missing.jpg"), dir.file("missing.jpg")));
  // Identities go into a set: a run's sources, found by an output's identity.
  const std::set<FileId> sources = {*IdentityOf(real), *IdentityOf(dir.file("copy.jpg"))};
  EXPECT_EQ(sources.count(*IdentityOf(dir.file("album/real.jpg"))), 1u);
  EXPECT_FALSE(IdentityOf(dir.file("album/missing.jpg")));
}

void setMtime(const std::string& path, int64_t seconds, int64_t nanoseconds) {
  const struct timespec times[2] = {{static_cast<time_t>(seconds), nanoseconds},
                                    {static_cast<time_t>(seconds), nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The snapshot of a file as read through its descriptor.
FileSnapshot readAndSnapshot(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  char buffer[64];
  EXPECT_GE(::read(fd, buffer, sizeof buffer), 0);
  const std::optional<FileSnapshot> snapshot = SnapshotOfFd(fd);
  ::close(fd);
  EXPECT_TRUE(snapshot);
  return snapshot.value_or(FileSnapshot{});
}

TEST(AFileThatWasRead, IsStillItUntilAnotherProgramChangesIt) {
  TempDir dir;
  const std::string path = dir.write("a.jpg", "photo");
  setMtime(path, 1700000000, 123456789);
  const FileSnapshot read = readAndSnapshot(path);
  EXPECT_EQ(read.size, 5);
  EXPECT_EQ(read.mtimeNanoseconds, 123456789);
  EXPECT_EQ(SnapshotOfPath(path), read);
  EXPECT_EQ(ChangedSinceRead(path, read), "");
  // Reading, a second name, a change of mode: still the file that was read.
  ASSERT_EQ(::link(path.c_str(), dir.file("a.bak").c_str()), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  readAndSnapshot(path);
  EXPECT_EQ(ChangedSinceRead(path, read), "");
  // Rewritten in place with the same size: told by the time, to the nanosecond.
  dir.write("a.jpg", "PHOTO");
  setMtime(path, 1700000000, 123456790);
  EXPECT_NE(ChangedSinceRead(path, read), "");
  setMtime(path, 1700000000, 123456789);
  EXPECT_EQ(ChangedSinceRead(path, read), "");  // the same bytes' size and time: nothing to tell
}

TEST(AFileThatWasRead, IsToldChangedByAnyOtherSave) {
  TempDir dir;
  const std::string path = dir.write("a.jpg", "photo");
  const FileSnapshot read = readAndSnapshot(path);
  // Another program writes in place, its own way.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  dir.write("a.jpg", "other");
  EXPECT_EQ(ChangedSinceRead(path, read), "it was written to since it was read");
  const FileSnapshot second = readAndSnapshot(path);
  dir.write("a.jpg", "other program's longer save");
  EXPECT_EQ(ChangedSinceRead(path, second), "it was written to since it was read (its size changed)");
  // Another program saves by rename, with the very size and time.
  const FileSnapshot third = readAndSnapshot(path);
  const std::string replacement = dir.write("new.jpg", "other program's longer save");
  setMtime(replacement, third.mtimeSeconds, third.mtimeNanoseconds);
  ASSERT_EQ(std::rename(replacement.c_str(), path.c_str()), 0);
  EXPECT_EQ(ChangedSinceRead(path, third), "another file has taken its place");
  ASSERT_EQ(::unlink(path.c_str()), 0);
  EXPECT_EQ(ChangedSinceRead(path, third), "it is gone");
}

}  // namespace
}  // namespace tempoink
