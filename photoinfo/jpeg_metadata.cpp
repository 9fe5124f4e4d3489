// Marker segments (ITU T.81 B.1.1):  FF xx  length (16-bit, big-endian,
// counting itself)  payload. Standalone markers (TEM 01, RST0..7 D0..D7)
// have no length; fill bytes FF may precede a marker.
//
// APP2 ICC_PROFILE (ICC.1 B.4):  "ICC_PROFILE\0"  sequence (1..n)  count n  data
// APP1 XMP:  "http://ns.adobe.com/xap/1.0/\0"  packet
// APP1 extended XMP:  "http://ns.adobe.com/xmp/extension/\0"  guid  length  offset  data
// APP13 IPTC:  "Photoshop 3.0\0"  image resource blocks
// ICC profile header: 128 bytes, tag count at 128, then 12-byte entries
//   (signature, offset, size); "desc" is textDescriptionType (v2: "desc",
//   4 reserved, ASCII count, ASCII) or multiLocalizedUnicodeType (v4:
//   "mluc", 4 reserved, record count, record size, records of language,
//   country, length, offset; UTF-16BE).

#include "photoinfo/jpeg_metadata.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string_view>

#include "platform/sjis.h"

namespace tempoink {
namespace {

constexpr uint8_t kSoi = 0xD8, kSos = 0xDA, kEoi = 0xD9, kApp1 = 0xE1, kApp2 = 0xE2, kApp13 = 0xED;
constexpr std::string_view kIccId("ICC_PROFILE\0", 12);
constexpr std::string_view kXmpId("http://ns.adobe.com/xap/1.0/\0", 29);
constexpr std::string_view kXmpExtensionId("http://ns.adobe.com/xmp/extension/\0", 35);
constexpr std::string_view kIptcId("Photoshop 3.0\0", 14);
// 18 bytes in all, so each chunk's sequence number is at byte 16 of the segment and its count at
// byte 17, as AssembleIccProfile reads them.
constexpr std::size_t kIccChunkHeader = 2 + 2 + 12 + 2;  // marker, length, id, sequence and count

// Gives 0 when fewer than 4 bytes remain at `at`. Testing `at > size` first keeps `size - at` from
// wrapping; be16 does the same for 2 bytes.
uint32_t be32(std::span<const uint8_t> b, std::size_t at) {
  if (at > b.size() || b.size() - at < 4) return 0;
  return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
         static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

uint16_t be16(std::span<const uint8_t> b, std::size_t at) {
  if (at > b.size() || b.size() - at < 2) return 0;
  return static_cast<uint16_t>(b[at] << 8 | b[at + 1]);
}

// The payload starts after the marker and the two length bytes, so the id is compared at segment
// offset 4.
bool payloadStartsWith(std::span<const uint8_t> bytes, const JpegSegment& s, std::string_view id) {
  return s.size >= 4 + id.size() && std::memcmp(bytes.data() + s.offset + 4, id.data(), id.size()) == 0;
}

}  // namespace

// Walks the header segments from SOI and stops at SOS, EOI, a byte that is not FF, or a truncated
// segment. Each entry's size counts the marker too: FF E1 00 10 at offset 2 gives size 18, and the
// next marker is read at 20. Standalone markers are stepped over without an entry.
std::vector<JpegSegment> ListJpegSegments(std::span<const uint8_t> bytes) {
  std::vector<JpegSegment> out;
  if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != kSoi) return out;
  std::size_t at = 2;
  while (at + 1 < bytes.size()) {
    if (bytes[at] != 0xFF) return out;                            // not a marker: no more segments to trust
    while (at + 1 < bytes.size() && bytes[at + 1] == 0xFF) ++at;  // fill bytes
    if (at + 1 >= bytes.size()) return out;
    const uint8_t marker = bytes[at + 1];
    if (marker == kSos || marker == kEoi) return out;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    const std::size_t length = be16(bytes, at + 2);
    // The length counts its own two bytes, so anything below 2 is invalid. A segment running past
    // the buffer ends the list rather than being clipped.
    if (length < 2 || at + 2 + length > bytes.size()) return out;
    out.push_back({marker, at, 2 + length});
    at += 2 + length;
  }
  return out;
}

MetadataKind MetadataKindOf(std::span<const uint8_t> bytes, const JpegSegment& s) {
  if (s.marker == kApp2 && payloadStartsWith(bytes, s, kIccId)) return MetadataKind::IccProfile;
  if (s.marker == kApp1 && payloadStartsWith(bytes, s, kXmpId)) return MetadataKind::Xmp;
  if (s.marker == kApp1 && payloadStartsWith(bytes, s, kXmpExtensionId)) return MetadataKind::XmpExtension;
  if (s.marker == kApp13 && payloadStartsWith(bytes, s, kIptcId)) return MetadataKind::Iptc;
  return MetadataKind::None;
}

// Copies each recognised segment whole, marker and length included, in file order.
std::vector<MetadataSegment> CollectMetadata(std::span<const uint8_t> bytes) {
  std::vector<MetadataSegment> out;
  for (const JpegSegment& s : ListJpegSegments(bytes)) {
    const MetadataKind kind = MetadataKindOf(bytes, s);
    if (kind == MetadataKind::None) continue;
    const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(s.offset);
    out.push_back({s.offset, kind, std::vector<uint8_t>(first, first + static_cast<std::ptrdiff_t>(s.size))});
  }
  return out;
}

// Orders the chunks by sequence number through the map. A repeated sequence number replaces the
// earlier chunk, which leaves a gap that the size check below rejects.
std::vector<uint8_t> AssembleIccProfile(std::span<const uint8_t> bytes) {
  std::map<int, std::span<const uint8_t>> chunks;
  int count = 0;
  for (const JpegSegment& s : ListJpegSegments(bytes)) {
    if (MetadataKindOf(bytes, s) != MetadataKind::IccProfile || s.size < kIccChunkHeader) continue;
    const int sequence = bytes[s.offset + 16], total = bytes[s.offset + 17];
    // A sequence number of 0, a sequence number past the count, or a count differing from an
    // earlier chunk's makes the whole profile empty.
    if (sequence < 1 || total < 1 || sequence > total || (count != 0 && total != count)) return {};
    count = total;
    chunks[sequence] = bytes.subspan(s.offset + kIccChunkHeader, s.size - kIccChunkHeader);
  }
  // Any missing chunk gives an empty profile. With a count of 3 and only chunks 1 and 3, the map
  // holds 2 chunks, not 3, so nothing is returned.
  if (count == 0 || static_cast<int>(chunks.size()) != count) return {};
  std::vector<uint8_t> profile;
  for (const auto& [sequence, data] : chunks) profile.insert(profile.end(), data.begin(), data.end());
  return profile;
}

namespace {

// The 16-bit length field can hold at most 65535, and 2 of that is the length field itself.
constexpr std::size_t kMaxSegmentPayload = 65533;  // after the length bytes

std::vector<uint8_t> segmentOf(uint8_t marker, std::string_view id, std::span<const uint8_t> data,
                               std::span<const uint8_t> prefix = {}) {
  // The length is written in 16 bits, so callers keep id, prefix and data within
  // kMaxSegmentPayload.
  const std::size_t length = 2 + id.size() + prefix.size() + data.size();
  std::vector<uint8_t> out{0xFF, marker, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF)};
  out.insert(out.end(), id.begin(), id.end());
  out.insert(out.end(), prefix.begin(), prefix.end());
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

}  // namespace

std::vector<std::vector<uint8_t>> IccProfileSegments(std::span<const uint8_t> profile) {
  // Each chunk holds 65533 − 12 − 2 = 65519 profile bytes. A 140000-byte profile gives (140000 +
  // 65518) / 65519 = 3 segments: two full ones of length 65535 and one with the last 8962 bytes.
  constexpr std::size_t kChunk = kMaxSegmentPayload - kIccId.size() - 2;
  const std::size_t count = (profile.size() + kChunk - 1) / kChunk;
  // An empty profile gives no segments. More than 255 chunks cannot be numbered in the one-byte
  // sequence and count fields.
  if (count == 0 || count > 255) return {};
  std::vector<std::vector<uint8_t>> out;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = i * kChunk;
    const uint8_t numbers[2] = {static_cast<uint8_t>(i + 1), static_cast<uint8_t>(count)};
    out.push_back(segmentOf(kApp2, kIccId, profile.subspan(at, std::min(kChunk, profile.size() - at)), numbers));
  }
  return out;
}

std::vector<uint8_t> XmpSegment(std::span<const uint8_t> packet) {
  // The largest packet that fits is 65533 − 29 = 65504 bytes. An empty or larger packet gives an
  // empty vector.
  if (packet.empty() || packet.size() > kMaxSegmentPayload - kXmpId.size()) return {};
  return segmentOf(kApp1, kXmpId, packet);
}

std::string IccProfileDescription(std::span<const uint8_t> p) {
  // The tag count is at byte 128, after the 128-byte header. Entry i starts at 132 + 12·i, and the
  // loop stops at the first entry that would run past the profile.
  const uint32_t tags = be32(p, 128);
  for (uint32_t i = 0; i < tags && 132 + static_cast<std::size_t>(i) * 12 + 12 <= p.size(); ++i) {
    const std::size_t entry = 132 + static_cast<std::size_t>(i) * 12;
    if (be32(p, entry) != 0x64657363) continue;  // "desc"
    const std::size_t offset = be32(p, entry + 4), size = be32(p, entry + 8);
    // The first "desc" entry decides the result. A tag out of bounds or shorter than 12 bytes
    // gives an empty string and ends the search.
    if (offset > p.size() || size > p.size() - offset || size < 12) return {};
    const std::span<const uint8_t> tag = p.subspan(offset, size);
    const uint32_t type = be32(tag, 0);
    if (type == 0x64657363) {  // textDescriptionType
      // The ASCII count is at byte 8 of the tag and the text starts at byte 12. Text is cut at its
      // first NUL.
      const std::size_t length = be32(tag, 8);
      if (length > tag.size() - 12) return {};
      std::string text(reinterpret_cast<const char*>(tag.data() + 12), length);
      text = text.substr(0, text.find('\0'));
      // ASCII by definition; anything else is not shown as it is.
      for (char& c : text)
        if (static_cast<unsigned char>(c) >= 0x80) c = '?';
      return text;
    }
    if (type == 0x6D6C7563 && tag.size() >= 16) {  // multiLocalizedUnicodeType: the first record
      const uint32_t records = be32(tag, 8), recordSize = be32(tag, 12);
      if (records == 0 || recordSize < 12 || tag.size() < 16 + 12) return {};
      // The first record starts at byte 16. Its string length is at 20 and its offset at 24, both
      // counted from the tag's start.
      const std::size_t length = be32(tag, 16 + 4), at = be32(tag, 16 + 8);
      if (at > tag.size() || length > tag.size() - at) return {};
      return Utf16BeToUtf8(tag.subspan(at, length));
    }
    return {};
  }
  return {};
}

// Rewrites the single orientation digit in place, so the segment's length never changes. Only a
// digit 1–8 that no other digit follows is touched. In "10" the '1' is followed by '0', so it
// stays. A value outside 1–8 is written as 1. Returns whether any byte changed.
bool SetXmpOrientation(std::span<uint8_t> segment, int value) {
  std::string_view text(reinterpret_cast<const char*>(segment.data()), segment.size());
  const int wanted = value >= 1 && value <= 8 ? value : 1;
  bool changed = false;
  // tiff:Orientation="6" (or '6'), and <tiff:Orientation>6</tiff:Orientation>.
  for (std::string_view key : {std::string_view("tiff:Orientation=\""), std::string_view("tiff:Orientation='"),
                               std::string_view("<tiff:Orientation>")}) {
    for (std::size_t at = text.find(key); at != std::string_view::npos; at = text.find(key, at + 1)) {
      std::size_t value = at + key.size();
      while (value < text.size() && (text[value] == ' ' || text[value] == '\t')) ++value;
      // `value + 1 < text.size()` ensures a byte follows the digit for the check, and a digit
      // already equal to the wanted one is left alone.
      if (value + 1 < text.size() && text[value] >= '1' && text[value] <= '8' &&
          !(text[value + 1] >= '0' && text[value + 1] <= '9') && text[value] != '0' + wanted) {
        segment[value] = static_cast<uint8_t>('0' + wanted);
        changed = true;
      }
    }
  }
  return changed;
}

// Writes a 16-bit SHORT in the header's byte order: 6 becomes 00 06 big-endian and 06 00
// little-endian. An offset without two bytes after it changes nothing, and a value outside 1–8
// becomes 1.
void SetExifOrientation(std::span<uint8_t> header, std::size_t offset, bool bigEndian, int value) {
  if (offset > header.size() || header.size() - offset < 2) return;
  const auto v = static_cast<uint8_t>(value >= 1 && value <= 8 ? value : 1);
  header[offset] = bigEndian ? 0 : v;
  header[offset + 1] = bigEndian ? v : 0;
}

}  // namespace tempoink
