/*
 * Tests how ReadBytes and ReadDscInfo classify and date a photo as Exif, JFIF without a date, BMP
 * or unknown, using bytes built with the test helpers or written into a temporary directory. Kinds
 * other than Exif take the file time as shot date and leave the shooting data unset. ReadDscInfo
 * can also fill a caller's header vector with the file's bytes through the end of the Exif
 * segment. That vector is replaced on each call, and it is emptied when there is no Exif segment
 * or before a DscReadError is thrown.
 */
#include <gtest/gtest.h>

#include "photoinfo/read_dsc_info.h"
#include "tests/photoinfo/photo_file.h"
#include "tests/support/byte_builder.h"

namespace tempoink {
namespace {

using namespace test;

// Builds a little-endian TIFF block holding only DateTimeOriginal (0x9003), wrapped in a JPEG.
// jfifFirst puts a JFIF segment ahead of the Exif one.
std::vector<uint8_t> validExif(bool jfifFirst = false) {
  return ExifJpeg(ExifBuilder(false).ascii(0x9003, "2003:04:05 06:07:08").tiff(), jfifFirst);
}

TEST(Detection, ReadsAStandardExifFile) {
  TDscData d = ReadBytes(validExif());
  EXPECT_EQ(d.Kind, kKindExif);
  EXPECT_EQ(d.KindText, "Exif");
  EXPECT_EQ(FormatDateTime(d.ShotDate), "2003-04-05 06:07:08");
}

TEST(Detection, PrefersAnExifSegmentBehindTheJfifSegment) { EXPECT_EQ(ReadBytes(validExif(true)).Kind, kKindExif); }

TEST(Detection, IgnoresAnExifTextAtOffset128OrLater) {
  Bytes b = JfifOpening();
  // The "Exif" text starts exactly at 128, so it must not count, and the kind stays JFIF without a
  // date.
  b.text(128, "Exif");
  b.grow(300);
  TDscData d = ReadBytes(b.data());
  EXPECT_EQ(d.Kind, kKindJfifNoDate);
  EXPECT_EQ(FormatDateTime(d.ShotDate), kFileTimeText);
}

struct KindCase {
  const char* name;
  std::vector<uint8_t> bytes;
  const char* fileName;
  uint8_t kind;
};

// Gtest prints a case by its name instead of dumping its byte vector.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class ADetectedKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(ADetectedKind, CarriesTheFileTimeAndNoShootingData) {
  const KindCase& c = GetParam();
  TDscData d = ReadBytes(c.bytes, c.fileName);
  EXPECT_EQ(d.Kind, c.kind);
  EXPECT_EQ(d.KindText, DscKindTexts[c.kind]);
  EXPECT_EQ(FormatDateTime(d.ShotDate), kFileTimeText);
  EXPECT_EQ(d.Flash, -1);
  EXPECT_EQ(d.ShutterUs, 0);
}

// A JFIF opening followed by an end-of-image marker (FF D9) at offset 20.
std::vector<uint8_t> plainJfif() {
  Bytes b = JfifOpening();
  b.u8(20, 0xFF).u8(21, 0xD9);
  return b.data();
}

INSTANTIATE_TEST_SUITE_P(
    Files, ADetectedKind,
    ::testing::Values(KindCase{"PlainJfif", plainJfif(), "a.jpg", kKindJfifNoDate},
                      KindCase{
                          "OtherFirstSegment", {0xFF, 0xD8, 0xFF, 0xE2, 0, 4, 0, 0, 0xFF, 0xD9}, "a.jpg", kKindUnknown},
                      KindCase{"Empty", {}, "a.jpg", kKindUnknown}, KindCase{"EmptyBmp", {}, "a.bmp", kKindUnknown},
                      KindCase{"BmpWithExifInside", validExif(), "photo.bmp", kKindBmp},
                      KindCase{"UpperCaseBmp", {'B', 'M', 0, 0}, "PHOTO.BMP", kKindBmp},
                      KindCase{"OneByte", {0xFF}, "a.jpg", kKindUnknown}),
    [](const auto& info) { return info.param.name; });

// A small file read after a larger Exif one must come out unknown. Bytes left over from the first
// read would make it look like Exif.
TEST(Detection, ForgetsTheSignaturesOfTheFileReadBefore) {
  TempDir dir;
  std::vector<uint8_t> big = validExif();
  big.resize(8192, 0x20);
  ASSERT_EQ(ReadDscInfo(WritePhoto(dir, "big.jpg", big)).Kind, kKindExif);
  std::vector<uint8_t> small(100, 0);
  EXPECT_EQ(ReadDscInfo(WritePhoto(dir, "small.jpg", small)).Kind, kKindUnknown);
}

TEST(Detection, FailsWhenTheFileCannotBeOpened) {
  TempDir dir;
  EXPECT_THROW(ReadDscInfo(dir.file("missing.jpg")), DscReadError);
}

TEST(Detection, KeepsTheExifHeaderThroughTheEndOfTheSegment) {
  TempDir dir;
  const std::vector<uint8_t> bytes = validExif();
  std::vector<uint8_t> header{1, 2, 3};
  ReadDscInfo(WritePhoto(dir, "a.jpg", bytes), &header);
  // The header holds SOI, the APP1 marker, the two length bytes and length - 2 more bytes, which
  // comes to length + 4 in all.
  const std::size_t length = bytes[4] * 256u + bytes[5];
  ASSERT_EQ(header.size(), length + 4);
  EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin()));
  EXPECT_EQ(header[3], 0xE1);
}

TEST(Detection, DropsAnEarlierExifHeaderWhenTheNextFileHasNone) {
  TempDir dir;
  std::vector<uint8_t> header;
  ReadDscInfo(WritePhoto(dir, "a.jpg", validExif()), &header);
  ASSERT_FALSE(header.empty());
  ReadDscInfo(WritePhoto(dir, "b.jpg", plainJfif()), &header);
  EXPECT_TRUE(header.empty());
}

TEST(Detection, RefusesAnExifSegmentThatRunsPastTheEndOfTheFile) {
  TempDir dir;
  std::vector<uint8_t> bytes = validExif();
  // 0x7F as the high length byte makes the length at least 32512.
  bytes[4] = 0x7F;  // segment length far beyond the file
  std::vector<uint8_t> header{9};
  EXPECT_THROW(ReadDscInfo(WritePhoto(dir, "a.jpg", bytes), &header), DscReadError);
  EXPECT_TRUE(header.empty());
}

TEST(Detection, TellsBmpFilesByTheirExtensionAlone) {
  EXPECT_TRUE(HasBmpExtension("/x/a.bmp"));
  EXPECT_TRUE(HasBmpExtension("A.BmP"));
  // Only the last extension counts and case is ignored, so neither a directory named x.bmp nor a
  // bare "bmp" counts.
  EXPECT_FALSE(HasBmpExtension("a.bmp.jpg"));
  EXPECT_FALSE(HasBmpExtension("/x.bmp/a"));
  EXPECT_FALSE(HasBmpExtension("bmp"));
}

}  // namespace
}  // namespace tempoink
