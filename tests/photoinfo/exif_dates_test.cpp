/*
 * Tests the Exif date helpers. FindExifTiff locates the TIFF block in a JPEG, FindExifDateFields
 * reports each date and UTC-offset text with its offset and size inside that block, and
 * ExifShootingZone turns the offset time into minutes east of UTC. ParseExifDateTime and
 * ParseExifOffset accept only the exact Exif forms, so blanks, zero dates and wrong separators
 * fail.
 */
#include "photoinfo/exif_dates.h"

#include <gtest/gtest.h>

#include "tests/support/byte_builder.h"
#include "tests/support/sample_photo.h"

namespace tempoink {
namespace {

using test::ExifBuilder;

// Reads the bytes at the recorded offset, proving that the offset points at the text inside the
// block itself.
std::string textAt(std::span<const uint8_t> bytes, const ExifTextField& f) {
  return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(f.offset),
                     bytes.begin() + static_cast<std::ptrdiff_t>(f.offset + f.text.size()));
}

TEST(TheExifDates, AreFoundInAPhonePhotoWithTheirZones) {
  const std::vector<uint8_t> photo = test::SamplePhoto("Google.jpg");
  const std::optional<ByteRange> range = FindExifTiff(photo);
  ASSERT_TRUE(range);
  const std::span<const uint8_t> tiff = std::span<const uint8_t>(photo).subspan(range->offset, range->size);
  const ExifDateFields f = FindExifDateFields(TiffBlock(tiff));
  for (const auto* field : {&f.dateTime, &f.dateTimeOriginal, &f.dateTimeDigitized}) {
    ASSERT_TRUE(*field);
    EXPECT_EQ((*field)->text, "2023:10:06 22:53:51");
    EXPECT_EQ(textAt(tiff, **field), "2023:10:06 22:53:51") << "the offset is where the text lies";
    // 20 is the 19 characters plus the closing zero byte.
    EXPECT_EQ((*field)->size, 20u);
  }
  for (const auto* field : {&f.offsetTime, &f.offsetTimeOriginal, &f.offsetTimeDigitized}) {
    ASSERT_TRUE(*field);
    EXPECT_EQ((*field)->text, "+02:00");
    EXPECT_EQ(textAt(tiff, **field), "+02:00");
  }
  // +02:00 gives 2 * 60 = 120 minutes.
  EXPECT_EQ(ExifShootingZone(photo), 120);
}

TEST(TheExifDates, AreFoundInBothByteOrders) {
  for (const bool be : {false, true}) {
    const std::vector<uint8_t> tiff =
        ExifBuilder(be).ascii(0x9003, "2024:02:29 08:15:00").ascii(0x9011, "-05:30").tiff();
    const ExifDateFields f = FindExifDateFields(TiffBlock(tiff));
    ASSERT_TRUE(f.dateTimeOriginal);
    EXPECT_EQ(textAt(tiff, *f.dateTimeOriginal), "2024:02:29 08:15:00");
    ASSERT_TRUE(f.offsetTimeOriginal);
    EXPECT_EQ(ParseExifOffset(f.offsetTimeOriginal->text), -330);
    EXPECT_FALSE(f.dateTime);
    EXPECT_FALSE(f.offsetTime);
    std::vector<uint8_t> jpeg = test::ExifHead(tiff);
    EXPECT_EQ(ExifShootingZone(jpeg), -330);
    // An 18-byte JFIF APP0 segment with length 16, inserted right after SOI at index 2.
    const uint8_t jfif[] = {0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
    jpeg.insert(jpeg.begin() + 2, std::begin(jfif), std::end(jfif));
    EXPECT_EQ(ExifShootingZone(jpeg), -330) << "behind a JFIF segment too";
  }
}

TEST(TheExifDates, AreNoneInAPhotoWithoutThem) {
  EXPECT_FALSE(ExifShootingZone(test::SamplePhoto("Canon.jpg")));
  EXPECT_FALSE(ExifShootingZone(test::SamplePhoto("Writer.jpg")));
  // The declared length 4 leaves room only for "Ex", so no TIFF block is found.
  EXPECT_FALSE(FindExifTiff(std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x04, 'E', 'x'}));
  // A date tag that is not text is not taken for one.
  const std::vector<uint8_t> tiff = ExifBuilder(false).shortTag(0x9003, 7).tiff();
  EXPECT_FALSE(FindExifDateFields(TiffBlock(tiff)).dateTimeOriginal);
}

TEST(AnExifDateText, IsADayCountWhenItIsAValidDate) {
  EXPECT_EQ(ParseExifDateTime("2024:02:29 08:15:00"), EncodeDateTime({2024, 2, 29, 8, 15, 0}));
  // 2024 is a leap year and 2023 is not.
  EXPECT_FALSE(ParseExifDateTime("2023:02:29 08:15:00"));
  EXPECT_FALSE(ParseExifDateTime("0000:00:00 00:00:00"));
  EXPECT_FALSE(ParseExifDateTime("    :  :     :  :  "));
  EXPECT_FALSE(ParseExifDateTime("2024-02-29 08:15:00"));
  EXPECT_FALSE(ParseExifDateTime("2024:02:29 08:15"));
  EXPECT_EQ(FormatExifDateTime(EncodeDateTime({2024, 2, 29, 8, 15, 0}).value()), "2024:02:29 08:15:00");
  // The year is padded to four digits.
  EXPECT_EQ(FormatExifDateTime(EncodeDateTime({987, 1, 2, 3, 4, 5}).value()), "0987:01:02 03:04:05");
}

TEST(AnExifOffsetText, IsMinutesEastOfUtcInItsOneForm) {
  EXPECT_EQ(ParseExifOffset("+09:00"), 540);
  EXPECT_EQ(ParseExifOffset("-05:30"), -330);
  EXPECT_EQ(ParseExifOffset("+00:00"), 0);
  EXPECT_FALSE(ParseExifOffset("   :  "));
  // The hour needs two digits, minutes must be below 60, and the sign is required.
  EXPECT_FALSE(ParseExifOffset("+9:00"));
  EXPECT_FALSE(ParseExifOffset("+09:60"));
  EXPECT_FALSE(ParseExifOffset("09:00"));
}

}  // namespace
}  // namespace tempoink
