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
#include "platform/jpeg_codec.h"

namespace tempoink {
namespace {

constexpr std::size_t kTiffAt = 10;
constexpr std::size_t kMaxSegmentPayload = 65533;  // after the length bytes
constexpr uint16_t kTagImageWidth = 0x0100, kTagImageLength = 0x0101, kTagExifIfd = 0x8769;
constexpr uint16_t kTagPixelX = 0xA002, kTagPixelY = 0xA003;
constexpr uint16_t kTagThumbnailOffset = 0x0201, kTagThumbnailLength = 0x0202;
constexpr uint16_t kTypeShort = 3, kTypeLong = 4;
constexpr int kThumbnailQuality = 90;

// Bounds-checked numbers of a TIFF structure held in a byte vector.
class Tiff {
 public:
  Tiff(std::vector<uint8_t>& bytes, std::size_t at) : m_b(bytes), m_at(at), m_be(get(at, 1) == 'M') {}

  std::size_t size() const { return m_b.size() - m_at; }
  uint32_t u16(std::size_t off) const { return m_be ? get(m_at + off, 2) : swapped(m_at + off, 2); }
  uint32_t u32(std::size_t off) const { return m_be ? get(m_at + off, 4) : swapped(m_at + off, 4); }
  void put16(std::size_t off, uint32_t v) { put(off, v, 2); }
  void put32(std::size_t off, uint32_t v) { put(off, v, 4); }
  bool fits(std::size_t off, std::size_t n) const { return off <= size() && size() - off >= n; }

  // Entries of the IFD at `ifd`, 12 bytes each; nothing for an IFD that
  // does not lie whole in the structure.
  std::vector<std::size_t> entries(std::size_t ifd) const {
    std::vector<std::size_t> out;
    if (ifd == 0 || !fits(ifd, 2)) return out;
    const std::size_t n = u16(ifd);
    if (!fits(ifd + 2, n * 12 + 4)) return out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(ifd + 2 + i * 12);
    return out;
  }
  std::optional<std::size_t> find(std::size_t ifd, uint16_t tag) const {
    for (std::size_t e : entries(ifd))
      if (u16(e) == tag) return e;
    return std::nullopt;
  }
  // Where the offset of the next IFD lies after this one's entries.
  std::optional<std::size_t> nextLink(std::size_t ifd) const {
    if (ifd == 0 || !fits(ifd, 2)) return std::nullopt;
    const std::size_t link = ifd + 2 + u16(ifd) * std::size_t{12};
    return fits(link, 4) ? std::optional<std::size_t>(link) : std::nullopt;
  }
  // A SHORT or LONG value held in the entry.
  std::optional<uint32_t> number(std::size_t entry) const {
    const uint32_t type = u16(entry + 2);
    if (type == kTypeShort) return u16(entry + 8);
    if (type == kTypeLong) return u32(entry + 8);
    return std::nullopt;
  }
  void setNumber(std::size_t entry, uint32_t value) {
    if (u16(entry + 2) == kTypeShort && value <= 0xFFFF) {
      put16(entry + 8, value);
      put16(entry + 10, 0);
    } else {
      put16(entry + 2, kTypeLong);
      put32(entry + 8, value);
    }
  }

 private:
  uint32_t get(std::size_t at, int n) const {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | (at + i < m_b.size() ? m_b[at + i] : 0);
    return v;
  }
  uint32_t swapped(std::size_t at, int n) const {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | (at + i < m_b.size() ? m_b[at + i] : 0);
    return v;
  }
  void put(std::size_t off, uint32_t v, int n) {
    if (!fits(off, static_cast<std::size_t>(n))) return;
    for (int i = 0; i < n; ++i) {
      const int shift = 8 * (m_be ? n - 1 - i : i);
      m_b[m_at + off + i] = static_cast<uint8_t>(v >> shift);
    }
  }
  std::vector<uint8_t>& m_b;
  std::size_t m_at;
  bool m_be;
};

void swapPair(Tiff& t, std::size_t ifd, uint16_t tagA, uint16_t tagB) {
  const std::optional<std::size_t> a = t.find(ifd, tagA), b = t.find(ifd, tagB);
  if (!a || !b) return;
  const std::optional<uint32_t> va = t.number(*a), vb = t.number(*b);
  if (!va || !vb) return;
  t.setNumber(*a, *vb);
  t.setNumber(*b, *va);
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
  Tiff t(seg, kTiffAt);
  const std::size_t ifd0 = t.u32(4);
  if (transform >= 5) {
    swapPair(t, ifd0, kTagImageWidth, kTagImageLength);
    if (const std::optional<std::size_t> exif = t.find(ifd0, kTagExifIfd))
      swapPair(t, t.u32(*exif + 8), kTagPixelX, kTagPixelY);
  }

  const std::optional<std::size_t> link = t.nextLink(ifd0);
  const std::size_t ifd1 = link ? t.u32(*link) : 0;
  const std::optional<std::size_t> offsetEntry = t.find(ifd1, kTagThumbnailOffset);
  const std::optional<std::size_t> lengthEntry = t.find(ifd1, kTagThumbnailLength);
  if (!offsetEntry || !lengthEntry) return out;
  const std::size_t at = t.u32(*offsetEntry + 8), length = t.u32(*lengthEntry + 8);
  if (length == 0 || !t.fits(at, length)) return out;
  const std::optional<std::vector<uint8_t>> thumbnail =
      turnedThumbnail(std::span<const uint8_t>(seg).subspan(kTiffAt + at, length), transform);
  if (!thumbnail) return out;

  // The old picture goes where it ended the segment; elsewhere it stays,
  // unreferenced, so that no other offset moves.
  std::size_t tiffEnd = t.size();
  if (at + length == tiffEnd) tiffEnd = at;
  std::size_t newAt = tiffEnd + (tiffEnd & 1);  // on a word boundary
  // "Exif" 00 00 and the TIFF structure must stay within the 65,533 bytes
  // a segment holds after its length.
  if (6 + newAt + thumbnail->size() > kMaxSegmentPayload) {
    t.put32(*link, 0);
    seg.resize(kTiffAt + tiffEnd);
    out.thumbnailDropped = true;
  } else {
    seg.resize(kTiffAt + newAt);
    seg.insert(seg.end(), thumbnail->begin(), thumbnail->end());
    t.put32(*offsetEntry + 8, static_cast<uint32_t>(newAt));
    t.put32(*lengthEntry + 8, static_cast<uint32_t>(thumbnail->size()));
  }
  const std::size_t payload = seg.size() - 2;
  seg[2] = static_cast<uint8_t>(payload >> 8);
  seg[3] = static_cast<uint8_t>(payload & 0xFF);
  return out;
}

}  // namespace tempoink
