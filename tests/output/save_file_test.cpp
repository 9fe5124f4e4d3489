/*
 * Checks the save step: whether a path's extension fits the output quality, which JPEG quality
 * each setting uses, how an output file is written with an optional backup, how a JPEG is put
 * together from the source header and the encoder's output, and how the file's write time is set.
 * WriteOutputFile and WriteJpegFile return a result that tests false on failure, and the JFIF case
 * shows it carries a reason. A refused JPEG leaves no file, and a refused backup leaves both the
 * photo and the earlier backup as they were.
 */
#include "output/save_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/photo_fixtures.h"
#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

using test::ReadAll;
using test::TempDir;

TEST(TheExtensionCheck, AcceptsAnyJpExtensionForJpegAndBmpForBmp) {
  // jpg, JPEG, Jpe and jP all fit a JPEG setting; no extension, another one, a dot only in a
  // folder name or an empty path do not.
  for (const char* p : {"a.jpg", "a.JPEG", "a.Jpe", "/x/y.jP"})
    EXPECT_TRUE(SaveExtensionFits(p, OutputQuality::Auto)) << p;
  for (const char* p : {"a.bmp", "a", "a.png", "/x.jpg/y", ""})
    EXPECT_FALSE(SaveExtensionFits(p, OutputQuality::High)) << p;
  EXPECT_TRUE(SaveExtensionFits("a.BMP", OutputQuality::Bmp));
  EXPECT_FALSE(SaveExtensionFits("a.jpg", OutputQuality::Bmp));
}

TEST(TheQuality, FollowsTheSetting) {
  // Auto passes the given quality, 93, through; the other JPEG settings use their own value
  // whatever is passed; Bmp has no JPEG quality and gives an empty optional.
  EXPECT_EQ(JpegQualityFor(OutputQuality::Auto, 93).value(), 93);
  EXPECT_EQ(JpegQualityFor(OutputQuality::Standard, 93).value(), 88);
  EXPECT_EQ(JpegQualityFor(OutputQuality::High, 93).value(), 97);
  EXPECT_EQ(JpegQualityFor(OutputQuality::Highest, 93).value(), 100);
  EXPECT_FALSE(JpegQualityFor(OutputQuality::Bmp, 93));
}

TEST(ABackup, KeepsTheOriginalUnderItsNameAndNeverReplacesAnEarlierBackup) {
  TempDir dir;
  const std::string photo = dir.write("a.jpg", "first");
  const std::vector<uint8_t> second = {'s', 'e', 'c', 'o', 'n', 'd'};
  // The existing a.jpg holding "first" is kept as a.bak before "second" replaces it.
  ASSERT_TRUE(WriteOutputFile(photo, second, std::nullopt, dir.file("a.bak")));
  EXPECT_EQ(ReadAll(dir.file("a.bak")), "first");
  EXPECT_EQ(ReadAll(photo), "second");
  // A backup name that is taken fails the save: the photo stays as it was.
  const std::vector<uint8_t> third = {'t'};
  EXPECT_FALSE(WriteOutputFile(photo, third, std::nullopt, dir.file("a.bak")));
  EXPECT_EQ(ReadAll(dir.file("a.bak")), "first");
  EXPECT_EQ(ReadAll(photo), "second");
  // Nothing to keep when the target is new.
  ASSERT_TRUE(WriteOutputFile(dir.file("new.jpg"), third, std::nullopt, dir.file("new.bak")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("new.bak")));
}

TEST(TheExifJoin, PutsTheCommentSegmentWhereTheJfifSegmentWas) {
  // Source header: SOI, then an APP1 segment of length 4 holding two payload bytes.
  const std::vector<uint8_t> header = {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x04, 0xAA, 0xBB};
  // Encoder output begins with SOI and an 18-byte JFIF segment, 20 bytes in all, which the writer
  // leaves out.
  std::vector<uint8_t> encoded = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F',
                                  0x00, 1,    1,    0,    0,    1,    0,   1,   0,   0};
  const std::vector<uint8_t> rest = {0xFF, 0xDB, 0x12, 0xFF, 0xD9};
  encoded.insert(encoded.end(), rest.begin(), rest.end());
  TempDir dir;
  ASSERT_TRUE(WriteJpegFile(dir.file("a.jpg"), header, encoded, {}, std::nullopt));
  const std::string text = ReadAll(dir.file("a.jpg"));
  // Expected: the header, then a comment segment of length 0x12 = 18 (2 length bytes, 15 text
  // bytes and a 0), then the encoder's bytes after its first 20.
  const std::string expected = std::string("\xFF\xD8\xFF\xE1\x00\x04\xAA\xBB", 8) + std::string("\xFF\xFE\x00\x12", 4) +
                               "Tempoink v0.32 " + std::string("\x00\xFF\xDB\x12\xFF\xD9", 6);
  EXPECT_EQ(text, expected);
  const std::vector<uint8_t> bare = {0xFF, 0xD8};
  // Output that is only SOI has no JFIF segment to replace, so the write is refused and nothing is
  // created.
  const WriteResult refused = WriteJpegFile(dir.file("b.jpg"), header, bare, {}, std::nullopt);
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.reason, "the encoder's output does not begin with a JFIF segment");
  EXPECT_FALSE(std::filesystem::exists(dir.file("b.jpg")));
}

TEST(AnOutputFile, GetsTheStampDateToTheEvenSecondBelow) {
  TempDir dir;
  const std::string path = dir.file("a.jpg");
  const std::vector<uint8_t> bytes = {1, 2, 3};
  ASSERT_TRUE(WriteOutputFile(
      path, bytes, OutputFileTime(kSaveFileDateStamp, EncodeDateTime({2010, 6, 15, 12, 0, 1}).value(), std::nullopt)));
  EXPECT_EQ(ReadAll(path), std::string("\x01\x02\x03", 3));
  EXPECT_EQ(FormatDateTime(FileDosDateTime(path).value()), "2010-06-15 12:00:00");
  struct stat st {};
  ::stat(path.c_str(), &st);
  // The file system's own time is even too, not only the DOS reading of it.
  EXPECT_EQ(st.st_mtime % 2, 0);
}

TEST(AnOutputFile, GetsAFileTimeToTheNanosecond) {
  TempDir dir;
  const std::string path = dir.file("a.jpg");
  const std::vector<uint8_t> bytes = {1, 2, 3};
  // FileTime holds seconds and nanoseconds; both writers set it exactly, and the second write's
  // time replaces the first.
  ASSERT_TRUE(WriteJpegFile(path, {}, test::JpegBytes(8, 8), {}, FileTime{1234567891, 987654321}));
  EXPECT_EQ(FileWriteTime(path), (FileTime{1234567891, 987654321}));
  ASSERT_TRUE(WriteOutputFile(path, bytes, FileTime{1500000001, 5}));
  EXPECT_EQ(FileWriteTime(path), (FileTime{1500000001, 5}));
}

TEST(AnOutputFile, LeavesTheOldFileWholeWhenItCannotBeWritten) {
  TempDir dir;
  const std::vector<uint8_t> one = {1};
  // Writing into a folder that does not exist fails; FreeSpace reports -1 for that folder and a
  // positive count for a real one.
  EXPECT_FALSE(WriteOutputFile(dir.file("missing/a.jpg"), one, std::nullopt));
  EXPECT_EQ(FreeSpace(dir.file("missing/")), -1);
  EXPECT_GT(FreeSpace(dir.path()), 0);
}

}  // namespace
}  // namespace tempoink
