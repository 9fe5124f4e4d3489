#pragma once
// The Exif segment wherever it stands among a JPEG file's header segments
// (behind a colour profile, past the first 8 KiB), read whole with the Exif
// reader's rules; and the same reading of a bare TIFF structure, the form
// other containers (HEIF) hold their Exif data in.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "photoinfo/dsc_data.h"
#include "photoinfo/jpeg_metadata.h"

namespace tempoink {

// What the Exif reader finds in a whole Exif block.
struct ExifRead {
  // Kind 0 ("Exif") with a valid DateTimeOriginal, else 1 (ShotDate 0: no
  // file time is put in); the shooting data and Orientation (0 without it).
  TDscData data;
  // Offset of the Orientation value (16 bits, in the block's byte order) in
  // the bytes read; -1 without the tag.
  int64_t orientationAt = -1;
  bool bigEndian = false;
};

// A bare TIFF structure: "II" or "MM", 42, the offset of IFD0.
ExifRead ReadExifTiff(std::span<const uint8_t> tiff);
// A whole APP1 segment: FF E1, its length, "Exif" 00 00, the TIFF structure.
// Offsets count from the segment's first byte. Nothing when it is no Exif
// segment.
std::optional<ExifRead> ReadExifSegment(std::span<const uint8_t> app1);

// What a JPEG header segment is to a save.
enum class SegmentRole {
  Jfif,      // APP0 "JFIF": the encoder writes its own
  Exif,      // APP1 "Exif" 00 00
  Mpf,       // APP2 "MPF": the multi-picture index, which counts in bytes of the file
  Adobe,     // APP14 "Adobe": says how the source's colours were transformed
  OtherApp,  // any other APPn: carried unchanged
  Comment,   // COM
  Other,     // tables, frame and the rest of the JPEG structure
};
SegmentRole SegmentRoleOf(std::span<const uint8_t> bytes, const JpegSegment& segment);

// The first Exif segment among the segments before the picture data.
std::optional<JpegSegment> FindExifSegment(std::span<const uint8_t> jpeg);

// The Exif segment of a JPEG file and the header a save writes in front of
// the picture: SOI, the segments before the Exif segment that a save
// carries (JFIF and other APPn segments, not Adobe's, the MPF index or a
// comment), and the Exif segment itself. For the usual file (SOI, maybe a
// JFIF segment, the Exif segment) that is the file's first bytes as they are.
struct JpegExif {
  JpegSegment segment;  // where the Exif segment lies in the file
  ExifRead read;        // orientationAt counts from the header's start
  std::vector<uint8_t> header;
  std::size_t headerSourceEnd = 0;  // file offset just past the Exif segment
};
// `jpeg`: the file, or at least its bytes up to the picture data.
std::optional<JpegExif> ReadJpegExif(std::span<const uint8_t> jpeg);

// The Exif header a JPEG save writes for a bare TIFF structure (the Exif
// block of another container, a HEIF photo's): SOI and an APP1 Exif segment
// around it, read as ReadExifTiff reads it, orientationAt counted from the
// header's start. Nothing when the structure does not fit one segment.
std::optional<JpegExif> JpegExifFromTiff(std::span<const uint8_t> tiff);

// The record read from the head window, with what the whole Exif segment
// adds: its Orientation always; and, where the window gave no date of the
// photo's own (a "-ND" kind other than a bitmap's) but the segment holds a
// valid DateTimeOriginal (one the window could not see: past its 8 KiB, or
// in a segment at offset 128 or later), the segment's record as kind 0
// "Exif". Every other record keeps its kind and date.
TDscData MendWithExif(const TDscData& window, const ExifRead& exif);

}  // namespace tempoink
