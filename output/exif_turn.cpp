// The parts of an Exif APP1 segment a turn changes:
//   0  FF E1  L (16-bit, counting itself)  "Exif" 00 00
//  10  TIFF header: byte order, 42, offset of IFD0 (offsets count from 10)
//   IFD0: 0x0100 ImageWidth, 0x0101 ImageLength (SHORT or LONG),
//         0x8769 the Exif IFD; after its entries, the offset of IFD1
//   Exif IFD: 0xA002 PixelXDimension, 0xA003 PixelYDimension (SHORT or LONG)
//   IFD1: 0x0201 JPEGInterchangeFormat (offset of the thumbnail),
//         0x0202 JPEGInterchangeFormatLength

#include "output/exif_turn.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "output/rotation.h"
#include "photoinfo/tiff_ifd.h"
#include "platform/jpeg_codec.h"

namespace tempoink {
namespace {

constexpr std::size_t kTiffAt = 10;
constexpr std::size_t kMaxSegmentPayload = 65533;  // after the length bytes
constexpr uint16_t kTagImageWidth = 0x0100, kTagImageLength = 0x0101;
constexpr uint16_t kTagPixelX = 0xA002, kTagPixelY = 0xA003;
constexpr uint16_t kTagThumbnailOffset = 0x0201, kTagThumbnailLength = 0x0202;
constexpr int kThumbnailQuality = 90;

// Numbers written into the TIFF structure of a segment held in a vector,
// in the structure's byte order; offsets count from the structure's start,
// and a number that does not lie whole inside it is not written.
class TiffWriter {
 public:
  TiffWriter(std::vector<uint8_t>& segment, bool bigEndian) : m_b(segment), m_be(bigEndian) {}
  void put16(std::size_t at, uint32_t v) { put(at, v, 2); }
  void put32(std::size_t at, uint32_t v) { put(at, v, 4); }
  // A SHORT value stays a SHORT where it fits one; anything else becomes a
  // LONG, which the entry holds in place as well.
  void setNumber(const TiffEntry& e, uint32_t value) {
    if (e.type == kTiffTypeShort && value <= 0xFFFF) {
      put16(e.entryOffset + 8, value);
      put16(e.entryOffset + 10, 0);
    } else {
      put16(e.entryOffset + 2, kTiffTypeLong);
      put32(e.entryOffset + 8, value);
    }
  }

 private:
  void put(std::size_t at, uint32_t v, std::size_t n) {
    const std::size_t size = m_b.size() - kTiffAt;
    if (at > size || size - at < n) return;
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t shift = 8 * (m_be ? n - 1 - i : i);
      m_b[kTiffAt + at + i] = static_cast<uint8_t>(v >> shift);
    }
  }
  std::vector<uint8_t>& m_b;
  bool m_be;
};

// Two SHORT or LONG values of a directory trade places.
void swapPair(const TiffBlock& t, TiffWriter& w, std::size_t ifd, uint16_t tagA, uint16_t tagB) {
  const std::optional<TiffEntry> a = t.Find(ifd, tagA), b = t.Find(ifd, tagB);
  if (!a || !b || a->count != 1 || b->count != 1) return;
  const std::optional<uint32_t> va = t.Unsigned(*a), vb = t.Unsigned(*b);
  if (!va || !vb || (a->type != kTiffTypeShort && a->type != kTiffTypeLong) ||
      (b->type != kTiffTypeShort && b->type != kTiffTypeLong))
    return;
  w.setNumber(*a, *vb);
  w.setNumber(*b, *va);
}

// The thumbnail decoded, transformed and encoded again; nothing when it
// does not decode.
std::optional<std::vector<uint8_t>> turnedThumbnail(std::span<const uint8_t> jpeg, int transform) {
  try {
    Bitmap pixels = JpegImage::FromBytes(std::vector<uint8_t>(jpeg.begin(), jpeg.end())).Decode(1);
    OrientUpright(pixels, transform);
    return EncodeJpeg(pixels, kThumbnailQuality);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

TurnedExif TurnExifSegment(std::span<const uint8_t> app1, int transform) {
  TurnedExif out;
  out.segment.assign(app1.begin(), app1.end());
  if (transform < 2 || transform > 8) return out;
  if (app1.size() < kTiffAt + 8 || app1[0] != 0xFF || app1[1] != 0xE1) return out;
  const std::size_t declared = 2 + (static_cast<std::size_t>(app1[2]) << 8 | app1[3]);
  if (declared != app1.size()) return out;
  std::vector<uint8_t>& seg = out.segment;
  // Read from the segment as it came; written into the copy, whose bytes
  // move only at the end.
  const TiffBlock t(app1.subspan(kTiffAt));
  const std::optional<std::size_t> ifd0 = t.Ifd0();
  if (!ifd0) return out;
  TiffWriter w(seg, t.BigEndian());
  if (transform >= 5) {
    swapPair(t, w, *ifd0, kTagImageWidth, kTagImageLength);
    if (const std::optional<std::size_t> exif = t.SubIfd(*ifd0, kTagExifIfdPointer))
      swapPair(t, w, *exif, kTagPixelX, kTagPixelY);
  }

  const std::optional<std::size_t> ifd1 = t.NextIfd(*ifd0);
  if (!ifd1) return out;
  const std::size_t link = *ifd0 + 2 + 12 * std::size_t{*t.U16(*ifd0)};  // where IFD0 names IFD1
  const std::optional<TiffEntry> offsetEntry = t.Find(*ifd1, kTagThumbnailOffset);
  const std::optional<TiffEntry> lengthEntry = t.Find(*ifd1, kTagThumbnailLength);
  if (!offsetEntry || !lengthEntry) return out;
  const std::optional<uint32_t> at = t.Unsigned(*offsetEntry), length = t.Unsigned(*lengthEntry);
  const std::size_t tiffSize = t.Bytes().size();
  if (!at || !length || *length == 0 || *at > tiffSize || tiffSize - *at < *length) return out;
  const std::optional<std::vector<uint8_t>> thumbnail = turnedThumbnail(t.Bytes().subspan(*at, *length), transform);
  if (!thumbnail) return out;

  // The old picture goes where it ended the segment; elsewhere it stays,
  // unreferenced, so that no other offset moves.
  std::size_t tiffEnd = tiffSize;
  if (*at + *length == tiffEnd) tiffEnd = *at;
  std::size_t newAt = tiffEnd + (tiffEnd & 1);  // on a word boundary
  // "Exif" 00 00 and the TIFF structure must stay within the 65,533 bytes
  // a segment holds after its length.
  if (6 + newAt + thumbnail->size() > kMaxSegmentPayload) {
    w.put32(link, 0);
    seg.resize(kTiffAt + tiffEnd);
    out.thumbnailDropped = true;
  } else {
    seg.resize(kTiffAt + newAt);
    seg.insert(seg.end(), thumbnail->begin(), thumbnail->end());
    w.setNumber(*offsetEntry, static_cast<uint32_t>(newAt));
    w.setNumber(*lengthEntry, static_cast<uint32_t>(thumbnail->size()));
  }
  const std::size_t payload = seg.size() - 2;
  seg[2] = static_cast<uint8_t>(payload >> 8);
  seg[3] = static_cast<uint8_t>(payload & 0xFF);
  return out;
}

}  // namespace tempoink
