#pragma once
// A corrected camera clock carried into the saved photo's own records: the
// Exif dates and the XMP dates are set to the corrected time in place, the
// same number of bytes, so nothing else in the header moves.
//
// Exif: DateTimeOriginal, DateTimeDigitized (Exif IFD) and DateTime (IFD0)
// are written "YYYY:MM:DD hh:mm:ss". Each is taken in the zone its offset
// tag gives (OffsetTimeOriginal, OffsetTimeDigitized, OffsetTime; the first
// stands in for a missing one) when the correction moves dates into a zone;
// after such a move every valid OffsetTime* reads the new zone. Without a
// zone move the offsets stay as they are.
//
// XMP: exif:DateTimeOriginal, exif:DateTimeDigitized, xmp:CreateDate,
// xmp:ModifyDate and photoshop:DateCreated, as attributes or elements, by
// the prefixes their namespaces are declared with. A value keeps its form:
// - without a zone it is a local time like the Exif dates (in the shooting
//   zone when the Exif block gives one);
// - with "+hh:mm" it names an instant: the shift moves it, and a zone move
//   writes the same instant in the new zone with the new zone's text;
// - with "Z" it stays in UTC and only the shift moves it;
// - fractional seconds are kept as written (the shift is whole seconds), a
//   value without seconds keeps none (the shift's seconds are dropped), and
//   a date without a time is left alone.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "stamp/clock_shift.h"

namespace tempoink {

// The dates of a TIFF block (an Exif segment's body) corrected in place.
// Returns how many values were changed, offsets included.
int PatchTiffDates(std::span<uint8_t> tiff, const DateCorrection& c);

// The same for the first Exif segment of JPEG bytes starting with SOI (the
// kept Exif header).
int PatchExifDates(std::span<uint8_t> jpeg, const DateCorrection& c);

// The dates of an XMP packet (or the APP1 segment holding it) corrected in
// place. `photoZoneMinutes`: the zone of values without one (the photo's
// OffsetTimeOriginal), nothing when unknown.
int PatchXmpDates(std::span<uint8_t> xmp, const DateCorrection& c, std::optional<int> photoZoneMinutes);

// Everything a JPEG save carries: the kept Exif header (its Exif segment and
// any XMP segment before it) and the XMP segments among the metadata
// segments. The shooting zone is taken from the header when it has one.
int PatchSavedDates(std::vector<uint8_t>& exifHeader, std::vector<std::vector<uint8_t>>& metadata,
                    const DateCorrection& c, std::optional<int> photoZoneMinutes);

}  // namespace tempoink
