#pragma once
// The metadata a JPEG file carries beside its Exif segment: the colour
// profile (APP2 "ICC_PROFILE", in one or more chunks), XMP (APP1
// "http://ns.adobe.com/xap/1.0/" and its extension) and IPTC (APP13
// "Photoshop 3.0"). Works on the file's bytes; every length is checked.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tempoink {

// One marker segment: its marker (the byte after FF) and where it lies,
// marker and length bytes included.
struct JpegSegment {
  uint8_t marker = 0;
  std::size_t offset = 0;
  std::size_t size = 0;
};

// The marker segments from SOI up to the first SOS (not included); empty
// when the bytes do not begin with SOI. A segment that runs past the end
// ends the list.
std::vector<JpegSegment> ListJpegSegments(std::span<const uint8_t> bytes);

enum class MetadataKind { None, IccProfile, Xmp, XmpExtension, Iptc };
MetadataKind MetadataKindOf(std::span<const uint8_t> bytes, const JpegSegment& segment);

// A metadata segment to carry into a saved photo, whole.
struct MetadataSegment {
  std::size_t offset = 0;  // in the source file
  MetadataKind kind = MetadataKind::None;
  std::vector<uint8_t> bytes;
};
// Every colour-profile, XMP and IPTC segment, in file order.
std::vector<MetadataSegment> CollectMetadata(std::span<const uint8_t> bytes);

// The colour profile put together from its chunks in their sequence order;
// empty when there is none or its chunks do not make one.
std::vector<uint8_t> AssembleIccProfile(std::span<const uint8_t> bytes);
// The APP2 segments (marker included) that carry a colour profile in a
// JPEG file, in chunks as large as a segment allows; empty for an empty
// profile or one too large for 255 chunks.
std::vector<std::vector<uint8_t>> IccProfileSegments(std::span<const uint8_t> profile);
// The APP1 segment (marker included) of an XMP packet; empty for an empty
// packet or one too large for a segment.
std::vector<uint8_t> XmpSegment(std::span<const uint8_t> packet);

// The profile's description ("desc" tag, ICC v2 text or v4 localised
// Unicode), UTF-8; empty when it has none.
std::string IccProfileDescription(std::span<const uint8_t> profile);

// Sets an XMP packet's tiff:Orientation (attribute or element form, a
// single digit) to `value` (1 to 8) in place, keeping its length. True when
// something was changed.
bool SetXmpOrientation(std::span<uint8_t> segment, int value);

// Sets the 16-bit Orientation value at offset (in the given byte order) to
// `value`, in place.
void SetExifOrientation(std::span<uint8_t> header, std::size_t offset, bool bigEndian, int value);

}  // namespace tempoink
