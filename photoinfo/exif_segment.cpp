// APP1 Exif segment (Exif 2.3, 4.5.4):
//   0  FF E1   marker
//   2  L       length, big-endian, counting itself
//   4  "Exif" 00 00
//  10  TIFF structure: "II" or "MM", 42, offset of IFD0; every TIFF offset
//      counts from here
//
// Other header segments told apart by their identifiers:
//   APP0 "JFIF" 00,  APP2 "MPF" 00 (CIPA DC-007),  APP14 "Adobe".

#include "photoinfo/exif_segment.h"

#include <cstring>
#include <string_view>

#include "photoinfo/read_dsc_info.h"
#include "photoinfo/reading_state.h"

namespace tempoink {
namespace {

constexpr uint8_t kApp0 = 0xE0, kApp1 = 0xE1, kApp2 = 0xE2, kApp14 = 0xEE, kApp15 = 0xEF, kCom = 0xFE;
// Marker (2), length (2) and "Exif" 00 00 (6) come first, so the TIFF header begins at offset 10
// of a segment.
constexpr std::size_t kTiffInSegment = 10;

// The identifier follows the marker and length bytes; a segment whose size cannot hold it never
// matches.
bool hasId(std::span<const uint8_t> bytes, const JpegSegment& s, std::string_view id) {
  return s.size >= 4 + id.size() && std::memcmp(bytes.data() + s.offset + 4, id.data(), id.size()) == 0;
}

// WalkExifTiff sets only the kind code, so its text is looked up here for the returned record.
ExifRead walk(const ByteView& bytes, int64_t tiff) {
  ExifWalk w;
  WalkExifTiff(bytes, tiff, w);
  w.record.KindText = DscKindTexts[w.record.Kind];
  return {w.record, w.orientationAt, w.bigEndian};
}

}  // namespace

// With the TIFF header at offset 0, orientationAt counts from the structure's first byte.
ExifRead ReadExifTiff(std::span<const uint8_t> tiff) { return walk(ByteView(tiff), 0); }

std::optional<ExifRead> ReadExifSegment(std::span<const uint8_t> app1) {
  const JpegSegment whole{kApp1, 0, app1.size()};
  if (app1.size() < kTiffInSegment || app1[0] != 0xFF || app1[1] != kApp1 ||
      !hasId(app1, whole, std::string_view("Exif\0", 5)))
    return std::nullopt;
  // Only the segment's own bytes, whatever follows it.
  const std::size_t length = 2 + (static_cast<std::size_t>(app1[2]) << 8 | app1[3]);
  // Length is the big-endian field plus the 2 marker bytes, clamped to the bytes given. A field of
  // 0x0100 views 258 bytes; a field claiming more than the span holds views only the span.
  return walk(ByteView(app1.first(std::min(length, app1.size()))), static_cast<int64_t>(kTiffInSegment));
}

SegmentRole SegmentRoleOf(std::span<const uint8_t> bytes, const JpegSegment& s) {
  // Specific identifiers are tested before the APPn range, so an APP1 without "Exif" 00 or an APP2
  // without "MPF" 00 becomes OtherApp. "Adobe" is compared without a NUL.
  if (s.marker == kApp0 && hasId(bytes, s, std::string_view("JFIF\0", 5))) return SegmentRole::Jfif;
  if (s.marker == kApp1 && hasId(bytes, s, std::string_view("Exif\0", 5))) return SegmentRole::Exif;
  if (s.marker == kApp2 && hasId(bytes, s, std::string_view("MPF\0", 4))) return SegmentRole::Mpf;
  if (s.marker == kApp14 && hasId(bytes, s, "Adobe")) return SegmentRole::Adobe;
  if (s.marker >= kApp0 && s.marker <= kApp15) return SegmentRole::OtherApp;
  if (s.marker == kCom) return SegmentRole::Comment;
  return SegmentRole::Other;
}

std::optional<JpegSegment> FindExifSegment(std::span<const uint8_t> jpeg) {
  for (const JpegSegment& s : ListJpegSegments(jpeg))
    if (SegmentRoleOf(jpeg, s) == SegmentRole::Exif) return s;
  return std::nullopt;
}

std::optional<JpegExif> ReadJpegExif(std::span<const uint8_t> jpeg) {
  const std::vector<JpegSegment> segments = ListJpegSegments(jpeg);
  JpegExif exif;
  exif.header = {0xFF, 0xD8};
  // Segments are visited in file order until the first Exif segment, and only JFIF and other APPn
  // segments are copied into the header; without an Exif segment the result is nothing.
  for (const JpegSegment& s : segments) {
    const SegmentRole role = SegmentRoleOf(jpeg, s);
    const std::span<const uint8_t> bytes = jpeg.subspan(s.offset, s.size);
    if (role == SegmentRole::Exif) {
      const std::optional<ExifRead> read = ReadExifSegment(bytes);
      if (!read) return std::nullopt;
      // The header size, taken before the Exif bytes are appended, is where the segment begins in
      // the header. With SOI (2) and an 18-byte JFIF segment it is 20, so an Orientation at
      // segment offset 30 lies at 50.
      const auto at = static_cast<int64_t>(exif.header.size());
      exif.segment = s;
      exif.read = *read;
      if (exif.read.orientationAt >= 0) exif.read.orientationAt += at;
      exif.header.insert(exif.header.end(), bytes.begin(), bytes.end());
      exif.headerSourceEnd = s.offset + s.size;
      return exif;
    }
    // What stands before the Exif segment stays before it, as far as a save
    // carries it at all.
    if (role == SegmentRole::Jfif || role == SegmentRole::OtherApp)
      exif.header.insert(exif.header.end(), bytes.begin(), bytes.end());
  }
  return std::nullopt;
}

std::optional<JpegExif> JpegExifFromTiff(std::span<const uint8_t> tiff) {
  constexpr std::size_t kMaxPayload = 65533;  // after the length bytes
  // The length field counts itself, which leaves at most 65533 payload bytes, 6 of them the
  // identifier: a TIFF structure fits only up to 65527 bytes.
  if (tiff.size() > kMaxPayload - 6) return std::nullopt;
  // Example: a 1000-byte structure gives length 1008, written as 03 F0.
  const std::size_t length = 2 + 6 + tiff.size();
  JpegExif exif;
  exif.header = {
      0xFF, 0xD8, 0xFF, kApp1, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF), 'E', 'x',
      'i',  'f',  0,    0};
  exif.header.insert(exif.header.end(), tiff.begin(), tiff.end());
  // The segment starts right after SOI, and its size includes its 2 marker bytes.
  exif.segment = {kApp1, 2, length + 2};
  exif.headerSourceEnd = exif.header.size();
  exif.read = ReadExifTiff(tiff);
  // ReadExifTiff counted from the TIFF header, so the shift is SOI (2) plus marker, length and
  // identifier (10).
  if (exif.read.orientationAt >= 0) exif.read.orientationAt += 2 + static_cast<int64_t>(kTiffInSegment);
  return exif;
}

TDscData MendWithExif(const TDscData& window, const ExifRead& exif) {
  TDscData out = window;
  out.Orientation = exif.data.Orientation;
  // Bitmaps are excluded even when UsesFileTime holds for their kind; only a window record of
  // another such kind may be replaced.
  const bool windowUndated = window.Kind != kKindBmp && UsesFileTime(window.Kind);
  // Only a walk that produced a nonzero ShotDate keeps kKindExif, so an undated segment never
  // replaces the window's record. A replacing record brings its own Orientation with it.
  if (windowUndated && exif.data.Kind == kKindExif) {
    out = exif.data;
    out.KindText = DscKindTexts[kKindExif];
  }
  return out;
}

}  // namespace tempoink
