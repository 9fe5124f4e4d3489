/*
 * Checks that a file's write time is read to the nanosecond, and that a saved file's time follows
 * the save-date setting. The setting can leave the time, set the stamp date in local time at DOS
 * precision, or copy the source's own time.
 */
#include "output/file_time.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>

#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

TEST(TheSavedFilesTime, IsLeftStampedOrTheSourcesOwn) {
  test::TempDir dir;
  const std::string source = dir.write("source.jpg", "x");
  // Sets the access and modification times to the same value.
  const struct timespec times[2] = {{1700000001, 123456789}, {1700000001, 123456789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
  const std::optional<FileTime> sourceTime = FileWriteTime(source);
  ASSERT_TRUE(sourceTime);
  EXPECT_EQ(*sourceTime, (FileTime{1700000001, 123456789}));

  // 2023-12-24 12:00:01 local time: a DOS time keeps 12:00:00.
  const TDateTime stamp = EncodeDateTime({2023, 12, 24, 12, 0, 1}).value();
  // Builds the same local noon: tm_year counts from 1900, tm_mon from zero, and an isdst of -1
  // leaves daylight saving to mktime.
  std::tm noon{};
  noon.tm_year = 123, noon.tm_mon = 11, noon.tm_mday = 24, noon.tm_hour = 12, noon.tm_isdst = -1;
  const int64_t noonLocal = static_cast<int64_t>(std::mktime(&noon));
  EXPECT_EQ(OutputFileTime(kSaveFileDateLeave, stamp, sourceTime), std::nullopt);
  EXPECT_EQ(OutputFileTime(kSaveFileDateStamp, stamp, sourceTime), (FileTime{noonLocal, 0}));
  // A zero stamp gives no time to set.
  EXPECT_EQ(OutputFileTime(kSaveFileDateStamp, 0, sourceTime), std::nullopt);
  EXPECT_EQ(OutputFileTime(kSaveFileDateSource, stamp, sourceTime), sourceTime);
  EXPECT_EQ(OutputFileTime(kSaveFileDateSource, stamp, std::nullopt), std::nullopt);
  // A setting value outside the named ones gives no time.
  EXPECT_EQ(OutputFileTime(7, stamp, sourceTime), std::nullopt);
  EXPECT_FALSE(FileWriteTime(dir.file("missing.jpg")));
}

}  // namespace
}  // namespace tempoink
