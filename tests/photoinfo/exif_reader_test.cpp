/*
 * Tests the Exif reader through DetectDscInfo on a HeadWindow over a built Exif JPEG, mostly in
 * both byte orders. Each test writes a few tags with ExifBuilder and checks the TDscData fields
 * derived from them: shutter time in microseconds, f-number and focal length times ten, ISO, a
 * quality word, exposure bias text, flash, orientation, and a kind that depends on a valid
 * DateTimeOriginal. APEX shutter and aperture values win over ExposureTime and FNumber. Duplicate
 * tags keep their first value, and rationals with a zero denominator are skipped.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "photoinfo/read_dsc_info.h"
#include "tests/photoinfo/photo_file.h"
#include "tests/support/byte_builder.h"

namespace tempoink {
namespace {

using namespace test;

constexpr uint16_t kExposureTime = 0x829A, kFNumber = 0x829D, kIso = 0x8827, kDateTimeOriginal = 0x9003,
                   kCompressedBpp = 0x9102, kShutterSpeed = 0x9201, kAperture = 0x9202, kExposureBias = 0x9204,
                   kFlash = 0x9209, kFocalLength = 0x920A;

// Detection on the window alone, so no file time is mixed in.
TDscData detect(const ExifBuilder& b) {
  std::vector<uint8_t> bytes = ExifJpeg(b.tiff());
  return DetectDscInfo(HeadWindow(bytes.data(), bytes.size()), false).data;
}

class AnExifReader : public ::testing::TestWithParam<bool> {
 protected:
  ExifBuilder exif() const { return ExifBuilder(GetParam()); }
  // The builder reached through exif() is a temporary, so it is moved into the return value before
  // that temporary ends.
  ExifBuilder dated() const { return std::move(exif().ascii(kDateTimeOriginal, "2004:02:29 13:14:15")); }
};

TEST_P(AnExifReader, ReadsEveryTagOfAFullRecord) {
  // CompressedBitsPerPixel 5 falls in Fine, the bias 1/3 prints as +0.33EV, and flash 1 is kept as
  // written.
  TDscData d = detect(dated()
                          .rational(kExposureTime, 10, 1254)
                          .rational(kFNumber, 28, 10)
                          .shortTag(kIso, 100)
                          .rational(kCompressedBpp, 5, 1)
                          .srational(kExposureBias, 1, 3)
                          .shortTag(kFlash, 1)
                          .rational(kFocalLength, 54, 10));
  EXPECT_EQ(d.Kind, kKindExif);
  EXPECT_EQ(FormatDateTime(d.ShotDate), "2004-02-29 13:14:15");
  EXPECT_EQ(d.ShutterUs, 7974);  // 1000000 / 125.4, rounded
  EXPECT_EQ(d.FNumberX10, 28);
  EXPECT_EQ(d.Iso, 100);
  EXPECT_EQ(d.Quality, "Fine");
  EXPECT_EQ(d.ExposureBias, "+0.33EV");
  EXPECT_EQ(d.Flash, 1);
  EXPECT_EQ(d.FocalX10, 54);
}

TEST_P(AnExifReader, ReadsTheOrientationOfIfd0AndWhereItLies) {
  const std::vector<uint8_t> bytes = ExifJpeg(dated().orientation(6).tiff());
  const DscDetection found = DetectDscInfo(HeadWindow(bytes.data(), bytes.size()), false);
  EXPECT_EQ(found.data.Orientation, 6);
  ASSERT_GE(found.orientationAt, 0);
  EXPECT_EQ(found.bigEndian, GetParam());
  // The value in the file's byte order, inside the Exif segment.
  const std::size_t at = static_cast<std::size_t>(found.orientationAt);
  // A SHORT is two bytes. Big-endian order puts the value 6 in the second byte and little-endian
  // order in the first.
  EXPECT_EQ(GetParam() ? bytes[at + 1] : bytes[at], 6);
  EXPECT_LT(found.orientationAt, found.exifHeaderSize);
  // Without an Orientation tag the field is 0.
  EXPECT_EQ(detect(dated()).Orientation, 0);
}

TEST_P(AnExifReader, PrefersApexValuesOverExposureTimeAndFNumber) {
  TDscData d = detect(dated()
                          .rational(kExposureTime, 1, 60)
                          .rational(kFNumber, 40, 10)
                          .srational(kShutterSpeed, 7, 1)
                          .rational(kAperture, 3, 1));
  EXPECT_EQ(d.ShutterUs, 7813);  // 1000000 / 128, rounded
  // Aperture APEX 3 gives sqrt(2)^3 = 2.83, so 28, even though FNumber says 4.0.
  EXPECT_EQ(d.FNumberX10, 28);
  TDscData alone = detect(dated().rational(kExposureTime, 1, 60).rational(kAperture, 5, 1));
  // 1/60 s is 16666.7 microseconds, rounded to 16667. APEX 5 alone gives 2^2.5 = 5.66, so 57.
  EXPECT_EQ(alone.ShutterUs, 16667);
  EXPECT_EQ(alone.FNumberX10, 57);
}

TEST_P(AnExifReader, KeepsTheFirstExposureTimeAndFNumber) {
  TDscData d = detect(dated()
                          .rational(kExposureTime, 1, 60)
                          .rational(kExposureTime, 1, 30)
                          .rational(kFNumber, 28, 10)
                          .rational(kFNumber, 56, 10));
  EXPECT_EQ(d.ShutterUs, 16667);
  EXPECT_EQ(d.FNumberX10, 28);
}

TEST_P(AnExifReader, SkipsRationalsWithAZeroDenominator) {
  // Each of these fields stays at its empty value: 0 for numbers and empty for texts.
  TDscData d = detect(dated()
                          .rational(kExposureTime, 1, 0)
                          .rational(kFNumber, 0, 0)
                          .rational(kCompressedBpp, 0, 0)
                          .srational(kShutterSpeed, 7, 0)
                          .srational(kExposureBias, 1, 0)
                          .rational(kFocalLength, 5, 0));
  EXPECT_EQ(d.ShutterUs, 0);
  EXPECT_EQ(d.FNumberX10, 0);
  EXPECT_EQ(d.Quality, "");
  EXPECT_EQ(d.ExposureBias, "");
  EXPECT_EQ(d.FocalX10, 0);
}

struct BiasCase {
  int32_t num, den;
  const char* text;
};

TEST_P(AnExifReader, WritesTheExposureCompensationWithTwoDecimals) {
  // Halves round away from zero, so 0.125 gives +0.13 and -0.125 gives -0.13. A bias that rounds
  // to zero, such as -0.001, takes the plus-minus-zero text rather than a signed one.
  const BiasCase cases[] = {{0, 1, kPlusMinusZeroEv}, {1, 3, "+0.33EV"}, {-2, 3, "-0.67EV"},
                            {2, 1, "+2.00EV"},        {1, 8, "+0.13EV"}, {-1, 1000, kPlusMinusZeroEv},
                            {-1, 8, "-0.13EV"}};
  for (const BiasCase& c : cases)
    EXPECT_EQ(detect(dated().srational(kExposureBias, c.num, c.den)).ExposureBias, c.text) << c.num << "/" << c.den;
}

TEST_P(AnExifReader, MapsCompressionRatesToQualityModes) {
  // 1 bit per pixel is Basic, 1.5 and 2 are Norm, and 2.5 is Fine.
  EXPECT_EQ(detect(dated().rational(kCompressedBpp, 1, 1)).Quality, "Basic");
  EXPECT_EQ(detect(dated().rational(kCompressedBpp, 3, 2)).Quality, "Norm");
  EXPECT_EQ(detect(dated().rational(kCompressedBpp, 2, 1)).Quality, "Norm");
  EXPECT_EQ(detect(dated().rational(kCompressedBpp, 5, 2)).Quality, "Fine");
}

TEST_P(AnExifReader, StoresLowIsoValuesAsUnknown) {
  // 25 is stored as 0, while 50 is kept.
  EXPECT_EQ(detect(dated().shortTag(kIso, 25)).Iso, 0);
  EXPECT_EQ(detect(dated().shortTag(kIso, 50)).Iso, 50);
}

TEST_P(AnExifReader, KeepsFlashUnknownWithoutTheTag) {
  // -1 tells a missing Flash tag apart from a written 0.
  EXPECT_EQ(detect(dated()).Flash, -1);
  EXPECT_EQ(detect(dated().shortTag(kFlash, 0)).Flash, 0);
}

struct DateCase {
  const char* text;
  uint8_t kind;
};

TEST_P(AnExifReader, AcceptsShootingDatesFrom1971To2049Only) {
  // The bounds are the first second of 1971 and the last second of 2049. Impossible dates, such as
  // month 13, day 0, 29 February 2003 or hour 24, also leave the kind without a date and ShotDate
  // at 0.
  const DateCase cases[] = {{"1970:12:31 23:59:59", kKindExifNoDate}, {"1971:01:01 00:00:00", kKindExif},
                            {"2049:12:31 23:59:59", kKindExif},       {"2050:01:01 00:00:00", kKindExifNoDate},
                            {"2003:13:01 00:00:00", kKindExifNoDate}, {"2003:01:00 00:00:00", kKindExifNoDate},
                            {"0000:00:00 00:00:00", kKindExifNoDate}, {"    :  :     :  :  ", kKindExifNoDate},
                            {"2003:02:29 00:00:00", kKindExifNoDate}, {"2003:01:01 24:00:00", kKindExifNoDate}};
  for (const DateCase& c : cases) {
    // Uses exif() rather than dated(), so the case's text is the only date tag.
    TDscData d = detect(exif().ascii(kDateTimeOriginal, c.text));
    EXPECT_EQ(d.Kind, c.kind) << c.text;
    if (c.kind == kKindExifNoDate) {
      EXPECT_EQ(d.ShotDate, 0) << c.text;
    }
  }
}

TEST_P(AnExifReader, FindsNoExifIfdInAnIfd0WithoutEntries) {
  // With no IFD0 entries there is no Exif pointer to follow, so no date can be found.
  TDscData d = detect(exif().withoutExifIfd());
  EXPECT_EQ(d.Kind, kKindExifNoDate);
  EXPECT_EQ(d.KindText, "Ex-ND");
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, AnExifReader, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "BigEndian" : "LittleEndian"; });

TEST(AnExifReader, GivesTheSameRecordInBothByteOrders) {
  auto build = [](bool be) {
    return ExifBuilder(be)
        .ascii(kDateTimeOriginal, "2001:02:03 04:05:06")
        .srational(kShutterSpeed, 7, 1)
        .srational(kExposureBias, -2, 3)
        .shortTag(kFlash, 16)
        .rational(kFocalLength, 70, 1);
  };
  // Whole records are compared, so any field read differently in one byte order fails the test.
  EXPECT_EQ(detect(build(false)), detect(build(true)));
}

TEST(AnExifReader, KeepsTheEarlierValueWhenAnApexNumberGivesNoFiniteResult) {
  // Some cameras write -2^31 as "unknown"; 1000000 / 2^-2147483648 has no
  // 32-bit value, so ExposureTime's 4 seconds stay.
  TDscData d = detect(ExifBuilder(false)
                          .rational(kExposureTime, 4, 1)
                          .rational(kFNumber, 14, 1)
                          .srational(kShutterSpeed, -2147483647 - 1, 1)
                          .rational(kAperture, 2147483647, 1)
                          .rational(kFocalLength, 2147483647, 1)
                          .srational(kExposureBias, 2147483647, 1));
  EXPECT_EQ(d.ShutterUs, 4000000);
  EXPECT_EQ(d.FNumberX10, 140);
  EXPECT_EQ(d.FocalX10, -9);  // 2147483647 * 10 wraps to -10 in 32 bits, as the field's arithmetic does
  // Very large values are printed in exponent form.
  EXPECT_EQ(d.ExposureBias, "+2.14748E+9EV");
}

TEST(AnExifReader, StopsAtOffsetsThatPointOutsideTheWindow) {
  // IFD0 offset far beyond the window, and an Exif IFD offset before it.
  Bytes tiff(false);
  // The IFD0 offset 0x7FFFFFF0 lies far past the window's end. The reader must stop there and
  // leave the kind without a date.
  tiff.text(0, "II").u16(2, 42).u32(4, 0x7FFFFFF0);
  std::vector<uint8_t> bytes = ExifJpeg(tiff.data());
  TDscData d = DetectDscInfo(HeadWindow(bytes.data(), bytes.size()), false).data;
  EXPECT_EQ(d.Kind, kKindExifNoDate);

  Bytes negative(false);
  // The one IFD0 entry starts at 10, with tag 0x8769 at 10, count at 14 and value at 18. The value
  // 0x80000000 is negative when read as a signed 32-bit offset.
  negative.text(0, "II").u16(2, 42).u32(4, 8).u16(8, 1).u16(10, 0x8769).u32(18, 0x80000000u);
  bytes = ExifJpeg(negative.data());
  EXPECT_EQ(DetectDscInfo(HeadWindow(bytes.data(), bytes.size()), false).data.Kind, kKindExifNoDate);
}

}  // namespace
}  // namespace tempoink
