// The Exif segment read whole, wherever it stands among the header segments.
#include "photoinfo/exif_segment.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "photoinfo/read_dsc_info.h"
#include "tests/photoinfo/photo_file.h"
#include "tests/support/byte_builder.h"

namespace tempoink {
namespace {

using namespace test;

// 0x9003 is DateTimeOriginal and 0x9286 is UserComment.
constexpr uint16_t kDateTimeOriginal = 0x9003, kUserComment = 0x9286;
const std::string kDate = "2003:04:05 06:07:08";

// A colour profile's first chunk, long enough to push what follows it past
// offset 128.
std::vector<uint8_t> iccSegment(std::size_t size = 200) {
  // The explicit length 14 keeps the embedded zero bytes, which a plain C string would cut at the
  // first zero. The default 200 padding bytes push the next segment past offset 128.
  return MarkerSegment(0xE2, std::string("ICC_PROFILE\0\x01\x01", 14) + std::string(size, 'p'));
}

// Builds little-endian. Orientation is written only when nonzero and the date only when non-empty,
// while ExposureTime 1/60 is always present, so the window's record shows ShutterUs 16667.
std::vector<uint8_t> tiffWith(const std::string& date, uint16_t orientation = 0) {
  ExifBuilder b(false);
  if (orientation) b.orientation(orientation);
  if (!date.empty()) b.ascii(kDateTimeOriginal, date);
  return b.rational(0x829A, 1, 60).tiff();
}

// The window sees no date, so only the whole-segment read behind ReadBytes can reach Exif kind.
TEST(AnExifSegment, GivesTheDateTheWindowCannotSee) {
  // A long comment ahead of the date puts the date's text past 8 KiB.
  const std::vector<uint8_t> tiff =
      ExifBuilder(true).ascii(kUserComment, std::string(9000, 'c')).ascii(kDateTimeOriginal, kDate).tiff();
  const std::vector<uint8_t> file = ExifJpeg(tiff);
  EXPECT_EQ(DetectDscInfo(HeadWindow(file.data(), file.size()), false).data.Kind, kKindExifNoDate);
  const TDscData d = ReadBytes(file);
  EXPECT_EQ(d.Kind, kKindExif);
  EXPECT_EQ(d.KindText, "Exif");
  EXPECT_EQ(FormatDateTime(d.ShotDate), "2003-04-05 06:07:08");
}

struct LayoutCase {
  const char* name;
  bool profileFirst;  // the Exif segment behind a colour profile
  const char* date;   // empty: no DateTimeOriginal
  uint8_t kind;
};

class AnExifLayout : public ::testing::TestWithParam<LayoutCase> {};

// With the Exif segment first, the window sees Exif, so the kind stays Exif or Exif without a
// date. Behind the profile the window sees nothing, and the segment lifts the kind to Exif only
// when its date is valid; otherwise it stays unknown.
TEST_P(AnExifLayout, KeepsItsHeaderAndOrientationAndTakesItsDateWhereValid) {
  const LayoutCase& c = GetParam();
  const std::vector<uint8_t> exif = ExifSegmentOf(tiffWith(c.date, 6));
  std::vector<uint8_t> file = c.profileFirst ? JpegOfSegments({iccSegment(), exif}) : JpegOfSegments({exif});
  TempDir dir;
  std::vector<uint8_t> header;
  ExifOrientationField field;
  const TDscData d = ReadDscInfo(WritePhoto(dir, "p.jpg", file), &header, &field);
  EXPECT_EQ(d.Kind, c.kind);
  EXPECT_EQ(d.KindText, DscKindTexts[c.kind]);
  // A kind without a usable date takes the file time as shot date.
  EXPECT_EQ(FormatDateTime(d.ShotDate), c.kind == kKindExif ? "2003-04-05 06:07:08" : kFileTimeText);
  EXPECT_EQ(d.Orientation, 6);
  EXPECT_EQ(d.ShutterUs, c.kind == kKindUnknown ? 0 : 16667);  // the window's record where it keeps its kind
  // The header: the file's bytes up to the end of the Exif segment.
  const std::size_t end = (c.profileFirst ? 2 + iccSegment().size() : 2) + exif.size();
  ASSERT_EQ(header, std::vector<uint8_t>(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(end)));
  ASSERT_GE(field.offset, 0);
  EXPECT_FALSE(field.bigEndian);
  // field.offset indexes the header, where little-endian order puts the value 6 in the first byte.
  EXPECT_EQ(header[static_cast<std::size_t>(field.offset)], 6);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, AnExifLayout,
    ::testing::Values(LayoutCase{"FirstWithDate", false, "2003:04:05 06:07:08", kKindExif},
                      LayoutCase{"FirstClockNeverSet", false, "0000:00:00 00:00:00", kKindExifNoDate},
                      LayoutCase{"FirstClockReset", false, "1970:01:01 00:00:00", kKindExifNoDate},
                      LayoutCase{"FirstWithoutDate", false, "", kKindExifNoDate},
                      LayoutCase{"BehindProfileWithDate", true, "2003:04:05 06:07:08", kKindExif},
                      LayoutCase{"BehindProfileClockNeverSet", true, "0000:00:00 00:00:00", kKindUnknown},
                      LayoutCase{"BehindProfileWithoutDate", true, "", kKindUnknown}),
    [](const auto& info) { return info.param.name; });

// The two profile chunks alone hold more than 120000 bytes, so the Exif segment starts far beyond
// any single first read of the header.
TEST(AnExifSegment, IsFoundBehindHeaderSegmentsLongerThanTheFirstRead) {
  // Two large colour-profile chunks ahead of it: the reader reads on.
  const std::vector<uint8_t> file =
      JpegOfSegments({iccSegment(60000), iccSegment(60000), ExifSegmentOf(tiffWith(kDate, 8))});
  const TDscData d = ReadBytes(file);
  EXPECT_EQ(d.Kind, kKindExif);
  EXPECT_EQ(d.Orientation, 8);
}

TEST(AnExifHeader, LeavesOutWhatASaveDoesNotCarry) {
  // JFIF and other APPn segments before the Exif segment stay in it; a
  // comment and Adobe's segment do not.
  const std::vector<uint8_t> jfif = MarkerSegment(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
  const std::vector<uint8_t> app3 = MarkerSegment(0xE3, "maker block");
  const std::vector<uint8_t> comment = MarkerSegment(0xFE, "old comment");
  const std::vector<uint8_t> adobe = MarkerSegment(0xEE, std::string("Adobe\0\x64\0\0\0\0\x01", 12));
  const std::vector<uint8_t> exif = ExifSegmentOf(tiffWith(kDate, 3));
  // The file's order is JFIF, comment, APP3, APP14, Exif. The header keeps only SOI, JFIF, APP3
  // and Exif, in that order.
  const std::optional<JpegExif> read = ReadJpegExif(JpegOfSegments({jfif, comment, app3, adobe, exif}));
  ASSERT_TRUE(read);
  std::vector<uint8_t> expected = {0xFF, 0xD8};
  for (const auto* s : {&jfif, &app3, &exif}) expected.insert(expected.end(), s->begin(), s->end());
  EXPECT_EQ(read->header, expected);
  // orientationAt is measured in the header, not the file. The two differ by the size of the
  // dropped comment and APP14 segments.
  EXPECT_EQ(read->header[static_cast<std::size_t>(read->read.orientationAt)], 3);
  // segment.offset is the Exif segment's place in the original file, so the dropped segments count
  // here.
  EXPECT_EQ(read->segment.offset, 2 + jfif.size() + comment.size() + app3.size() + adobe.size());
}

TEST(AnExifBlock, ReadsTheSameBareAsInItsSegment) {
  const std::vector<uint8_t> tiff = tiffWith(kDate, 5);
  const ExifRead bare = ReadExifTiff(tiff);
  const std::optional<ExifRead> inSegment = ReadExifSegment(ExifSegmentOf(tiff));
  ASSERT_TRUE(inSegment);
  EXPECT_EQ(bare.data, inSegment->data);
  EXPECT_EQ(bare.data.Kind, kKindExif);
  EXPECT_EQ(bare.data.Orientation, 5);
  // The 10 bytes are the APP1 marker (2), the length (2) and the six-byte Exif identifier ahead of
  // the TIFF block.
  EXPECT_EQ(bare.orientationAt + 10, inSegment->orientationAt);
  EXPECT_EQ(tiff[static_cast<std::size_t>(bare.orientationAt)], 5);
}

TEST(AnExifBlock, IsNoXmpSegmentAndReadsNothingPastItsOwnLength) {
  // An APP1 segment with another identifier is not read as Exif.
  EXPECT_FALSE(ReadExifSegment(MarkerSegment(0xE1, "http://ns.adobe.com/xap/1.0/\0<x/>")));
  // The date lies in bytes after the segment's declared end.
  std::vector<uint8_t> segment = ExifSegmentOf(tiffWith(kDate));
  // The declared length is cut by 21 bytes while the vector keeps them, so a reader going by the
  // vector's size would still find the date.
  const std::size_t cut = segment.size() - 21;
  // The big-endian length field counts from itself, 2 bytes after the segment's start, hence cut -
  // 2.
  segment[2] = static_cast<uint8_t>((cut - 2) >> 8), segment[3] = static_cast<uint8_t>((cut - 2) & 0xFF);
  const std::optional<ExifRead> read = ReadExifSegment(segment);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->data.Kind, kKindExifNoDate);
}

TEST(AnExifSegment, HasNoOrientationFieldInAnEntryItsEndCuts) {
  // The segment ends inside the Orientation entry, before its value; the
  // file's bytes after it hold a 6 there.
  std::vector<uint8_t> segment = ExifSegmentOf(tiffWith(kDate, 6));
  // Tag 0x0112 with type 3 (SHORT) in little-endian order, which starts the Orientation entry.
  const uint8_t entry[] = {0x12, 0x01, 0x03, 0x00};
  const auto found = std::search(segment.begin(), segment.end(), std::begin(entry), std::end(entry));
  ASSERT_NE(found, segment.end());
  // Eight bytes in is past the tag, type and count, so the segment ends just before the value
  // field.
  const std::size_t cut = static_cast<std::size_t>(found - segment.begin()) + 8;
  segment[2] = static_cast<uint8_t>((cut - 2) >> 8), segment[3] = static_cast<uint8_t>((cut - 2) & 0xFF);

  const std::optional<ExifRead> read = ReadExifSegment(segment);
  ASSERT_TRUE(read);
  // -1 means no orientation field, and it comes out the same for the bare segment, the parsed file
  // and ReadDscInfo.
  EXPECT_EQ(read->orientationAt, -1);
  EXPECT_EQ(read->data.Orientation, 0);
  const std::vector<uint8_t> file = JpegOfSegments({segment});
  const std::optional<JpegExif> exif = ReadJpegExif(file);
  ASSERT_TRUE(exif);
  EXPECT_EQ(exif->read.orientationAt, -1);
  TempDir dir;
  std::vector<uint8_t> header;
  ExifOrientationField field;
  const TDscData d = ReadDscInfo(WritePhoto(dir, "p.jpg", file), &header, &field);
  EXPECT_EQ(field.offset, -1);
  EXPECT_EQ(d.Orientation, 0);
}

struct MendCase {
  const char* name;
  uint8_t windowKind;
  uint8_t expected;
};

class AWindowRecord : public ::testing::TestWithParam<MendCase> {};

TEST_P(AWindowRecord, TakesTheSegmentsDateOnlyWhereItHasNone) {
  // The window record has its own date 1000 and ISO 50. The segment's record has date 2000, ISO
  // 400 and orientation 8.
  TDscData window;
  window.Kind = GetParam().windowKind;
  window.ShotDate = 1000;
  window.Iso = 50;
  ExifRead exif;
  exif.data.Kind = kKindExif;
  exif.data.ShotDate = 2000;
  exif.data.Iso = 400;
  exif.data.Orientation = 8;
  const TDscData mended = MendWithExif(window, exif);
  EXPECT_EQ(mended.Kind, GetParam().expected);
  // The segment's date replaces the window's only when the kind becomes Exif from another kind, so
  // an Exif window keeps 1000.
  EXPECT_EQ(mended.ShotDate, GetParam().expected == kKindExif && GetParam().windowKind != kKindExif ? 2000 : 1000);
  // Orientation is taken from the segment in every case.
  EXPECT_EQ(mended.Orientation, 8);
  // Without a date in the segment, every record stays as the window made it.
  exif.data.Kind = kKindExifNoDate;
  EXPECT_EQ(MendWithExif(window, exif).Kind, GetParam().windowKind);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AWindowRecord,
    ::testing::Values(MendCase{"Exif", kKindExif, kKindExif}, MendCase{"ExifNoDate", kKindExifNoDate, kKindExif},
                      MendCase{"Qvci", kKindQvci, kKindQvci}, MendCase{"QvciNoDate", kKindQvciNoDate, kKindExif},
                      MendCase{"JfifNoDate", kKindJfifNoDate, kKindExif}, MendCase{"Unknown", kKindUnknown, kKindExif},
                      MendCase{"Bmp", kKindBmp, kKindBmp}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tempoink
