/*
 * Finds an Exif block's date and UTC-offset texts together with their byte positions, and converts
 * between Exif date texts and day counts. FindExifTiff locates the TIFF block inside JPEG bytes.
 * FindExifDateFields reads IFD0 and, through its Exif IFD pointer, the Exif IFD. ExifShootingZone
 * chains the two and hands the OffsetTimeOriginal text to ParseExifOffset. The parse and format
 * helpers keep no state.
 */
#include "photoinfo/exif_dates.h"

#include <cstdio>
#include <cstring>

#include "photoinfo/jpeg_metadata.h"

namespace tempoink {
namespace {

namespace exif_tag {
constexpr uint16_t kDateTimeOriginal = 0x9003;
constexpr uint16_t kDateTimeDigitized = 0x9004;
constexpr uint16_t kOffsetTime = 0x9010;
constexpr uint16_t kOffsetTimeOriginal = 0x9011;
constexpr uint16_t kOffsetTimeDigitized = 0x9012;
}  // namespace exif_tag

constexpr uint8_t kApp1 = 0xE1;
// Marker and length (4 bytes), then "Exif" 00 and a byte writers leave 0.
constexpr std::size_t kExifIdSize = 6;

// Gives nothing when the directory is absent, the tag is missing, its type is not ASCII, it has no
// value offset, or TiffBlock cannot read its text.
std::optional<ExifTextField> textField(const TiffBlock& tiff, std::optional<std::size_t> ifd, uint16_t tag) {
  if (!ifd) return std::nullopt;
  const std::optional<TiffEntry> e = tiff.Find(*ifd, tag);
  if (!e || e->type != kTiffTypeAscii || !e->valueOffset) return std::nullopt;
  const std::optional<std::string> text = tiff.Ascii(*e);
  if (!text) return std::nullopt;
  return ExifTextField{tag, *e->valueOffset, e->valueSize, *text};
}

// Reads n characters from `at` with no bounds check, so callers must check the text's length
// first. value is reset to 0 before any digit is read.
bool digitsAt(std::string_view s, std::size_t at, std::size_t n, int& value) {
  value = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    value = value * 10 + (s[i] - '0');
  }
  return true;
}

}  // namespace

ExifDateFields FindExifDateFields(const TiffBlock& tiff) {
  ExifDateFields f;
  const std::optional<std::size_t> ifd0 = tiff.Ifd0();
  // Without IFD0 every field stays empty. Without an Exif IFD only DateTime can be found, because
  // textField turns the missing directory into nothing.
  if (!ifd0) return f;
  const std::optional<std::size_t> exif = tiff.SubIfd(*ifd0, kTagExifIfdPointer);
  f.dateTime = textField(tiff, ifd0, kTagDateTime);
  f.dateTimeOriginal = textField(tiff, exif, exif_tag::kDateTimeOriginal);
  f.dateTimeDigitized = textField(tiff, exif, exif_tag::kDateTimeDigitized);
  f.offsetTime = textField(tiff, exif, exif_tag::kOffsetTime);
  f.offsetTimeOriginal = textField(tiff, exif, exif_tag::kOffsetTimeOriginal);
  f.offsetTimeDigitized = textField(tiff, exif, exif_tag::kOffsetTimeDigitized);
  return f;
}

std::optional<ByteRange> FindExifTiff(std::span<const uint8_t> jpeg) {
  for (const JpegSegment& s : ListJpegSegments(jpeg)) {
    if (s.marker != kApp1 || s.size < 4 + kExifIdSize) continue;
    // Only five identifier bytes are compared, so the sixth byte may hold any value.
    if (std::memcmp(jpeg.data() + s.offset + 4, "Exif\0", 5) != 0) continue;
    // The range starts past those 10 bytes, where TIFF offsets begin counting.
    return ByteRange{s.offset + 4 + kExifIdSize, s.size - 4 - kExifIdSize};
  }
  return std::nullopt;
}

std::optional<TDateTime> ParseExifDateTime(std::string_view text) {
  if (text.size() < 19) return std::nullopt;
  static const char kLayout[] = "dddd:dd:dd dd:dd:dd";
  // Only the separator positions are checked here; digitsAt checks the 'd' positions. Characters
  // past the 19th are ignored.
  for (std::size_t i = 0; i < 19; ++i)
    if (kLayout[i] != 'd' && text[i] != kLayout[i]) return std::nullopt;
  DateTimeParts p;
  if (!digitsAt(text, 0, 4, p.year) || !digitsAt(text, 5, 2, p.month) || !digitsAt(text, 8, 2, p.day) ||
      !digitsAt(text, 11, 2, p.hour) || !digitsAt(text, 14, 2, p.minute) || !digitsAt(text, 17, 2, p.second))
    return std::nullopt;
  // The ranges of month, day and time are left to EncodeDateTime, and its nothing is passed
  // through.
  return EncodeDateTime(p);
}

std::string FormatExifDateTime(TDateTime value) {
  const DateTimeParts p = DecodeDateTime(value);
  char buf[32];
  // year % 10000 keeps the year to four digits, so the text stays 19 characters.
  std::snprintf(buf, sizeof buf, "%04d:%02d:%02d %02d:%02d:%02d", p.year % 10000, p.month, p.day, p.hour, p.minute,
                p.second);
  return buf;
}

std::optional<int> ParseExifOffset(std::string_view text) {
  if (text.size() != 6 || (text[0] != '+' && text[0] != '-') || text[3] != ':') return std::nullopt;
  int hours = 0, minutes = 0;
  // Example: "-05:30" gives hours 5 and minutes 30, a total of 330, returned as -330. "+24:00"
  // fails on hours > 23.
  if (!digitsAt(text, 1, 2, hours) || !digitsAt(text, 4, 2, minutes) || minutes > 59 || hours > 23) return std::nullopt;
  const int total = hours * 60 + minutes;
  return text[0] == '-' ? -total : total;
}

std::optional<int> ExifShootingZone(std::span<const uint8_t> jpeg) {
  const std::optional<ByteRange> range = FindExifTiff(jpeg);
  if (!range) return std::nullopt;
  const ExifDateFields f = FindExifDateFields(TiffBlock(jpeg.subspan(range->offset, range->size)));
  // Only OffsetTimeOriginal counts; OffsetTime is not used in its place.
  if (!f.offsetTimeOriginal) return std::nullopt;
  return ParseExifOffset(f.offsetTimeOriginal->text);
}

}  // namespace tempoink
