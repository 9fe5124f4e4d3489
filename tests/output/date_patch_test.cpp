// The corrected time written into a saved photo's Exif and XMP dates, and
// nothing else changed.
#include "output/date_patch.h"

#include <gtest/gtest.h>

#include <set>

#include "photoinfo/exif_dates.h"
#include "photoinfo/jpeg_metadata.h"
#include "tests/support/byte_builder.h"
#include "tests/support/sample_photo.h"

namespace tempoink {
namespace {

// Whole seconds in an hour and a day. The first member of DateCorrection is a shift in seconds:
// kDay + 2 * kHour is 93600. The second member is a zone in minutes: 540 is +09:00.
constexpr int64_t kHour = 3600, kDay = 86400;

// Turns bytes into a std::string so they can be compared with literals and searched with find.
std::string str(std::span<const uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

// The date fields of the Exif segment of a JPEG, as file offsets.
struct FileFields {
  // The file offset where the TIFF block starts. The field offsets are relative to this block, so
  // adding them gives positions in the whole file.
  std::size_t tiffAt = 0;
  ExifDateFields fields;
  // Reads as many bytes as the field's text holds, starting at its place in the file. It
  // dereferences the optional, so it must only be called for a field the photo has.
  std::string at(std::span<const uint8_t> bytes, const std::optional<ExifTextField>& f) const {
    return str(bytes.subspan(tiffAt + f->offset, f->text.size()));
  }
};

// value() throws when the JPEG has no Exif TIFF block, so the tests that call this need one.
FileFields fieldsOf(std::span<const uint8_t> jpeg) {
  const ByteRange range = FindExifTiff(jpeg).value();
  return {range.offset, FindExifDateFields(TiffBlock(jpeg.subspan(range.offset, range.size)))};
}

// Every byte outside the given ranges is the same in both.
void expectSameOutside(std::span<const uint8_t> before, std::span<const uint8_t> after,
                       const std::vector<std::pair<std::size_t, std::size_t>>& ranges) {
  // A patch edits in place, so the lengths must match; otherwise the byte-by-byte comparison below
  // would mean nothing.
  ASSERT_EQ(before.size(), after.size());
  std::set<std::size_t> inside;
  for (const auto& [offset, size] : ranges)
    for (std::size_t i = offset; i < offset + size; ++i) inside.insert(i);
  // Counts every stray byte rather than failing on each one, so a broken patch gives one message.
  std::size_t differing = 0;
  for (std::size_t i = 0; i < before.size(); ++i)
    if (!inside.count(i) && before[i] != after[i]) ++differing;
  EXPECT_EQ(differing, 0u) << "bytes changed outside the dates";
}

// Each date field is 19 bytes ("YYYY:MM:DD HH:MM:SS") and each offset field is 6 ("+HH:MM"). The
// offsets count as allowed to change only when the test expects a zone move.
std::vector<std::pair<std::size_t, std::size_t>> rangesOf(const FileFields& f, bool withOffsets) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  for (const auto* field : {&f.fields.dateTime, &f.fields.dateTimeOriginal, &f.fields.dateTimeDigitized})
    if (*field) out.emplace_back(f.tiffAt + (*field)->offset, 19);
  if (withOffsets)
    for (const auto* field : {&f.fields.offsetTime, &f.fields.offsetTimeOriginal, &f.fields.offsetTimeDigitized})
      if (*field) out.emplace_back(f.tiffAt + (*field)->offset, 6);
  return out;
}

TEST(TheExifDatePatch, ShiftsTheThreeDatesOfAWholePhotoAndNothingElse) {
  const std::vector<uint8_t> original = test::SamplePhoto("Google.jpg");
  std::vector<uint8_t> photo = original;
  // The count is three because, with no zone given, only the three dates change. 22:53:51 on
  // 2023-10-06 plus 26 hours gives 00:53:51 on 2023-10-08.
  EXPECT_EQ(PatchExifDates(photo, DateCorrection{kDay + 2 * kHour, std::nullopt}), 3);
  const FileFields f = fieldsOf(photo);
  EXPECT_EQ(f.at(photo, f.fields.dateTimeOriginal), "2023:10:08 00:53:51");
  EXPECT_EQ(f.at(photo, f.fields.dateTimeDigitized), "2023:10:08 00:53:51");
  EXPECT_EQ(f.at(photo, f.fields.dateTime), "2023:10:08 00:53:51");
  // Without a zone move the offsets stay.
  EXPECT_EQ(f.at(photo, f.fields.offsetTimeOriginal), "+02:00");
  expectSameOutside(original, photo, rangesOf(f, false));
  // A text far from the dates is searched to show that it was not disturbed.
  EXPECT_NE(str(photo).find("Pixel 8 Pro"), std::string::npos) << "the camera model is still there";
}

TEST(TheExifDatePatch, MovesDatesIntoTheUsersZoneBeforeTheShiftAndSaysTheNewZone) {
  const std::vector<uint8_t> original = test::SamplePhoto("Google.jpg");
  std::vector<uint8_t> photo = original;
  // Six fields change: the three dates are shifted by half an hour back, and the three offsets are
  // rewritten to the new zone.
  EXPECT_EQ(PatchExifDates(photo, DateCorrection{-30 * 60, 9 * 60}), 6);
  const FileFields f = fieldsOf(photo);
  // 22:53:51 at +02:00 is 05:53:51 the next day at +09:00; then half an hour back.
  EXPECT_EQ(f.at(photo, f.fields.dateTimeOriginal), "2023:10:07 05:23:51");
  EXPECT_EQ(f.at(photo, f.fields.dateTime), "2023:10:07 05:23:51");
  for (const auto* field : {&f.fields.offsetTime, &f.fields.offsetTimeOriginal, &f.fields.offsetTimeDigitized})
    EXPECT_EQ(f.at(photo, *field), "+09:00");
  expectSameOutside(original, photo, rangesOf(f, true));
}

TEST(TheExifDatePatch, WorksOnABigEndianHeaderAsTheSaveKeepsIt) {
  const std::vector<uint8_t> photo = test::SamplePhoto("Apple.jpg");
  const FileFields before = fieldsOf(photo);
  // The kept header: the file's bytes through the end of its Exif segment.
  const JpegSegment exif = ListJpegSegments(photo).at(0);
  // Copies the bytes from the start of the file through the end of the first segment, which is
  // taken to be the Exif one.
  std::vector<uint8_t> header(photo.begin(), photo.begin() + static_cast<std::ptrdiff_t>(exif.offset + exif.size));
  const std::vector<uint8_t> original = header;
  // This photo has no offset fields, so its zone is unknown and the 540 is ignored; only the
  // nine-hour shift applies.
  EXPECT_EQ(PatchExifDates(header, DateCorrection{-(9 * kHour), 540}), 3) << "no offsets: no zone move";
  const FileFields f = fieldsOf(header);
  const TDateTime was = ParseExifDateTime(before.fields.dateTimeOriginal->text).value();
  // The expected text is built by parsing, shifting and formatting the old date, so the test works
  // whatever date the sample holds.
  EXPECT_EQ(f.at(header, f.fields.dateTimeOriginal), FormatExifDateTime(ShiftDateTime(was, -9 * kHour)));
  EXPECT_NE(f.at(header, f.fields.dateTimeOriginal), before.fields.dateTimeOriginal->text);
  expectSameOutside(original, header, rangesOf(f, false));
}

TEST(TheExifDatePatch, LeavesDatesThatAreNoDatesAndChangesNothingWithoutACorrection) {
  // Tag 0x9003 holds a blank "unknown" date and 0x9004 holds a real one.
  const std::vector<uint8_t> tiff =
      test::ExifBuilder(false).ascii(0x9003, "    :  :     :  :  ").ascii(0x9004, "2024:02:29 08:15:00").tiff();
  std::vector<uint8_t> photo = test::ExifHead(tiff);
  const std::vector<uint8_t> original = photo;
  // An empty correction changes nothing and reports zero.
  EXPECT_EQ(PatchExifDates(photo, DateCorrection{}), 0);
  EXPECT_EQ(photo, original);
  // Only the real date moves, by one hour; the blank one is not a date and stays as it was. With
  // no offset fields, the 540 has no effect.
  EXPECT_EQ(PatchExifDates(photo, DateCorrection{kHour, 540}), 1);
  EXPECT_NE(str(photo).find("    :  :     :  :  "), std::string::npos);
  EXPECT_NE(str(photo).find("2024:02:29 09:15:00"), std::string::npos);
  std::vector<uint8_t> noExif = test::SamplePhoto("Writer.jpg");
  // A photo with no Exif at all reports zero rather than failing.
  EXPECT_EQ(PatchExifDates(noExif, DateCorrection{kHour, std::nullopt}), 0);
}

// The APP1 length counts its own two bytes, the 29-byte namespace id with its NUL, and the packet.
// An empty packet gives 31.
std::vector<uint8_t> xmpSegment(const std::string& packet) {
  test::Bytes b(true);
  const std::string id("http://ns.adobe.com/xap/1.0/\0", 29);
  b.u8(0, 0xFF).u8(1, 0xE1).u16be(2, static_cast<uint16_t>(2 + id.size() + packet.size()));
  b.text(4, id).text(4 + id.size(), packet);
  return b.data();
}

struct XmpCase {
  const char* name;
  std::string before;
  DateCorrection correction;
  // The photo's zone in minutes, for XMP dates that carry none: 120 is +02:00.
  std::optional<int> photoZone;
  std::string after;
};

class AnXmpDate : public ::testing::TestWithParam<XmpCase> {};

TEST_P(AnXmpDate, IsCorrectedInItsOwnForm) {
  const XmpCase& c = GetParam();
  const std::string head = "<rdf:Description xmlns:exif='http://ns.adobe.com/exif/1.0/' exif:DateTimeOriginal='";
  std::vector<uint8_t> segment = xmpSegment(head + c.before + "'/>");
  const std::vector<uint8_t> original = segment;
  // One change is expected exactly when the text should differ.
  EXPECT_EQ(PatchXmpDates(segment, c.correction, c.photoZone), c.before == c.after ? 0 : 1);
  // The new date must take the same number of bytes as the old.
  ASSERT_EQ(segment.size(), original.size());
  EXPECT_EQ(str(segment), str(xmpSegment(head + c.after + "'/>")));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, AnXmpDate,
    ::testing::Values(
        XmpCase{"Local", "2023-12-24T15:30:12", {kHour, std::nullopt}, std::nullopt, "2023-12-24T16:30:12"},
        XmpCase{"LocalInThePhotosZone", "2023-10-06T22:53:51", {0, 540}, 120, "2023-10-07T05:53:51"},
        XmpCase{"LocalInAnUnknownZone", "2023-10-06T22:53:51", {0, 540}, std::nullopt, "2023-10-06T22:53:51"},
        XmpCase{"WithAZone", "2023-12-31T23:30:00+01:00", {kHour, std::nullopt}, 540, "2024-01-01T00:30:00+01:00"},
        XmpCase{"WithAZoneMoved", "2023-10-06T22:53:51+02:00", {60, 540}, std::nullopt, "2023-10-07T05:54:51+09:00"},
        XmpCase{"InUtc", "2023-10-06T20:53:51Z", {60, 540}, 120, "2023-10-06T20:54:51Z"},
        XmpCase{"WithAFraction",
                "1993-01-01T03:11:11.311+01:00",
                {-11, std::nullopt},
                std::nullopt,
                "1993-01-01T03:11:00.311+01:00"},
        XmpCase{"WithoutSeconds", "2023-12-24T15:30", {90, std::nullopt}, std::nullopt, "2023-12-24T15:31"},
        XmpCase{"ADateAlone", "2023-12-24", {kDay, std::nullopt}, std::nullopt, "2023-12-24"},
        XmpCase{"NoDate", "yesterday", {kDay, std::nullopt}, std::nullopt, "yesterday"}),
    [](const ::testing::TestParamInfo<XmpCase>& info) { return info.param.name; });

// Only prefixes bound to the Exif and XMP namespaces count. The e:DateTimeOriginal element and the
// spaced xmp:CreateDate attribute change; the undeclared exif: prefix, CreateDateX and
// MetadataDate do not.
TEST(AnXmpDate, IsFoundByTheDeclaredPrefixAsAttributeOrElement) {
  const std::string packet =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF>"
      "<rdf:Description rdf:about='' xmlns:e=\"http://ns.adobe.com/exif/1.0/\"\n"
      "  xmlns:xmp='http://ns.adobe.com/xap/1.0/'\n  xmp:CreateDate = \"2023-12-24T15:30:12\">\n"
      "  <e:DateTimeOriginal>2023-12-24T15:30:12</e:DateTimeOriginal>\n"
      "  <exif:DateTimeOriginal>2023-12-24T15:30:12</exif:DateTimeOriginal>\n"  // no such prefix declared
      "  <xmp:CreateDateX>2023-12-24T15:30:12</xmp:CreateDateX>\n"
      "  <xmp:MetadataDate>2023-12-24T15:30:12</xmp:MetadataDate>\n"
      "</rdf:Description></rdf:RDF></x:xmpmeta>";
  std::vector<uint8_t> segment = xmpSegment(packet);
  EXPECT_EQ(PatchXmpDates(segment, DateCorrection{-kHour, std::nullopt}, std::nullopt), 2);
  std::string expected = packet;
  // The first match is the CreateDate attribute and the second is the e: element, the two that
  // change.
  expected.replace(expected.find("2023-12-24T15:30:12"), 19, "2023-12-24T14:30:12");
  expected.replace(expected.find("2023-12-24T15:30:12"), 19, "2023-12-24T14:30:12");
  EXPECT_EQ(str(segment), str(xmpSegment(expected)));
}

TEST(TheSavedDates, AreCorrectedInTheHeaderAndTheXmpWithTheZoneReadBeforeItChanges) {
  const std::vector<uint8_t> photo = test::SamplePhoto("Google.jpg");
  const JpegSegment exif = ListJpegSegments(photo).at(0);
  std::vector<uint8_t> header(photo.begin(), photo.begin() + static_cast<std::ptrdiff_t>(exif.offset + exif.size));
  std::vector<std::vector<uint8_t>> metadata = {
      xmpSegment("<r xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:CreateDate='2023-10-06T22:53:51'/>"),
      {0xFF, 0xE2, 0x00, 0x04, 'x', 'y'}};
  const std::vector<uint8_t> other = metadata[1];
  // Seven fields change: the photo's three Exif dates and three offsets, plus the one XMP date.
  // The APP2 segment is left as it was.
  EXPECT_EQ(PatchSavedDates(header, metadata, DateCorrection{0, 540}, std::nullopt), 7);
  EXPECT_NE(str(header).find("2023:10:07 05:53:51"), std::string::npos);
  EXPECT_NE(str(metadata[0]).find("xmp:CreateDate='2023-10-07T05:53:51'"), std::string::npos)
      << "taken at +02:00 like the Exif date, not at the +09:00 written since";
  EXPECT_EQ(metadata[1], other);
}

TEST(TheSavedDates, TakeTheGivenZoneWithoutAnExifHeader) {
  std::vector<uint8_t> header;
  std::vector<std::vector<uint8_t>> metadata = {
      xmpSegment("<r xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:CreateDate='2023-10-06T22:53:51'/>")};
  // With no Exif to read a zone from, the given 120 minutes (+02:00) is used for the move to
  // +09:00.
  EXPECT_EQ(PatchSavedDates(header, metadata, DateCorrection{0, 540}, 120), 1);
  EXPECT_NE(str(metadata[0]).find("'2023-10-07T05:53:51'"), std::string::npos);
}

TEST(TheSavedDates, KeepMwgSampleDatesInTheirFormOutsideTheTimes) {
  const std::vector<uint8_t> original = test::SamplePhoto("MWG.jpg");
  std::vector<uint8_t> photo = original;
  std::vector<std::vector<uint8_t>> none;
  // The whole file as a header: its Exif segment and its XMP segment.
  EXPECT_EQ(PatchSavedDates(photo, none, DateCorrection{kHour, std::nullopt}, std::nullopt), 3);
  const std::string text = str(photo);
  // Finding the shifted XMP texts locates them. Only their first 19 characters may differ; the
  // fraction and the offset stay.
  const std::size_t created = text.find("1993-01-01T04:11:11.311+01:00");
  const std::size_t modified = text.find("2003-03-03T04:33:33.333+03:00");
  ASSERT_NE(created, std::string::npos);
  ASSERT_NE(modified, std::string::npos);
  const FileFields f = fieldsOf(photo);
  EXPECT_EQ(f.at(photo, f.fields.dateTimeOriginal), "2001:01:01 02:11:11");
  std::vector<std::pair<std::size_t, std::size_t>> ranges = rangesOf(f, false);
  ranges.emplace_back(created, 19);
  ranges.emplace_back(modified, 19);
  expectSameOutside(original, photo, ranges);
}

}  // namespace
}  // namespace tempoink
