#pragma once
// The dates an Exif block holds and where their texts lie: DateTime (IFD0),
// DateTimeOriginal and DateTimeDigitized (Exif IFD), and the UTC offsets
// the Exif IFD may give for each (OffsetTime, OffsetTimeOriginal,
// OffsetTimeDigitized, "+09:00"). Found with TiffBlock, so every offset
// lies inside the bytes given.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "photoinfo/tiff_ifd.h"
#include "platform/date_time.h"

namespace tempoink {

// One ASCII value: where its bytes lie (relative to the TIFF block) and its
// text up to the first NUL.
struct ExifTextField {
  uint16_t tag = 0;
  std::size_t offset = 0;
  std::size_t size = 0;  // bytes of the value, its NUL included
  std::string text;
};

struct ExifDateFields {
  std::optional<ExifTextField> dateTime, dateTimeOriginal, dateTimeDigitized;
  std::optional<ExifTextField> offsetTime, offsetTimeOriginal, offsetTimeDigitized;
};

ExifDateFields FindExifDateFields(const TiffBlock& tiff);

// Where the TIFF block of the first Exif APP1 segment lies in JPEG bytes
// that begin with SOI (a whole file, or a kept Exif header).
struct ByteRange {
  std::size_t offset = 0, size = 0;
};
std::optional<ByteRange> FindExifTiff(std::span<const uint8_t> jpeg);

// "YYYY:MM:DD hh:mm:ss" as a day count; nothing when it is not a valid date
// and time (the blanks or zeros of a clock never set).
std::optional<TDateTime> ParseExifDateTime(std::string_view text);
// A day count as "YYYY:MM:DD hh:mm:ss", always 19 characters (years 1 to
// 9999).
std::string FormatExifDateTime(TDateTime value);

// "+09:00" or "-05:30" as minutes east of UTC; nothing for any other text
// (the blanks "   :  " of an unknown offset included).
std::optional<int> ParseExifOffset(std::string_view text);

// The zone a photo's shooting date was taken in: its OffsetTimeOriginal,
// from the Exif segment of JPEG bytes (the file, or its kept Exif header).
std::optional<int> ExifShootingZone(std::span<const uint8_t> jpeg);

}  // namespace tempoink
