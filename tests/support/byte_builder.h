#pragma once
// Small helpers that assemble photo-file heads byte by byte: a buffer that
// grows as values are put at offsets, a TIFF/Exif builder in both byte
// orders, and the JFIF opening that the maker layouts sit behind.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tempoink::test {

class Bytes {
 public:
  explicit Bytes(bool bigEndian = false) : m_be(bigEndian) {}
  std::vector<uint8_t>& data() { return m_data; }
  const std::vector<uint8_t>& data() const { return m_data; }
  std::size_t size() const { return m_data.size(); }

  Bytes& u8(std::size_t at, uint8_t v) {
    grow(at + 1);
    m_data[at] = v;
    return *this;
  }
  Bytes& u16(std::size_t at, uint16_t v) {
    return m_be ? u8(at, v >> 8).u8(at + 1, v & 0xFF) : u8(at, v & 0xFF).u8(at + 1, v >> 8);
  }
  Bytes& u16be(std::size_t at, uint16_t v) { return u8(at, v >> 8).u8(at + 1, v & 0xFF); }
  Bytes& u32(std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      u8(at + static_cast<std::size_t>(m_be ? i : 3 - i), static_cast<uint8_t>(v >> (8 * (3 - i))));
    return *this;
  }
  Bytes& f32(std::size_t at, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return u32(at, bits);
  }
  Bytes& text(std::size_t at, const std::string& s) {
    for (std::size_t i = 0; i < s.size(); ++i) u8(at + i, static_cast<uint8_t>(s[i]));
    return *this;
  }
  Bytes& append(const std::vector<uint8_t>& more) {
    m_data.insert(m_data.end(), more.begin(), more.end());
    return *this;
  }
  void grow(std::size_t n) {
    if (m_data.size() < n) m_data.resize(n, 0);
  }
  std::string str() const { return std::string(m_data.begin(), m_data.end()); }

 private:
  bool m_be;
  std::vector<uint8_t> m_data;
};

// A TIFF structure with IFD0 holding the Exif IFD pointer (and the
// Orientation tag when given), and an Exif IFD with the entries added, in
// the order added.
class ExifBuilder {
 public:
  explicit ExifBuilder(bool bigEndian) : m_be(bigEndian) {}

  ExifBuilder& shortTag(uint16_t tag, uint16_t value) { return add({tag, 3, value, {}, {}}); }
  ExifBuilder& rational(uint16_t tag, int32_t num, int32_t den) { return add({tag, 5, 0, {num, den}, {}}); }
  ExifBuilder& srational(uint16_t tag, int32_t num, int32_t den) { return add({tag, 10, 0, {num, den}, {}}); }
  ExifBuilder& ascii(uint16_t tag, const std::string& s) { return add({tag, 2, 0, {}, s}); }
  ExifBuilder& orientation(uint16_t value) {
    m_orientation = value;
    return *this;
  }
  // Leaves IFD0 without the pointer (its count then is 0).
  ExifBuilder& withoutExifIfd() {
    m_noPointer = true;
    return *this;
  }

  std::vector<uint8_t> tiff() const {
    Bytes b(m_be);
    b.text(0, m_be ? "MM" : "II").u16(2, 42).u32(4, 8);
    if (m_noPointer) {
      b.u16(8, 0).u32(10, 0);
      return b.data();
    }
    // IFD0: Orientation (0x0112, a SHORT) before the pointer, as tags ascend.
    const uint16_t ifd0Count = m_orientation ? 2 : 1;
    const uint32_t exifIfd = 8 + 2 + 12 * ifd0Count + 4;
    b.u16(8, ifd0Count);
    std::size_t entry = 10;
    if (m_orientation) {
      b.u16(entry, 0x0112).u16(entry + 2, 3).u32(entry + 4, 1).u16(entry + 8, m_orientation);
      entry += 12;
    }
    b.u16(entry, 0x8769).u16(entry + 2, 4).u32(entry + 4, 1).u32(entry + 8, exifIfd).u32(entry + 12, 0);
    std::size_t dataAt = exifIfd + 2 + 12 * m_entries.size() + 4;
    b.u16(exifIfd, static_cast<uint16_t>(m_entries.size()));
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
      const Entry& e = m_entries[i];
      const std::size_t at = exifIfd + 2 + 12 * i;
      b.u16(at, e.tag).u16(at + 2, e.type);
      if (e.type == 3) {
        b.u32(at + 4, 1).u16(at + 8, e.shortValue);
      } else if (e.type == 2) {
        b.u32(at + 4, static_cast<uint32_t>(e.text.size() + 1)).u32(at + 8, static_cast<uint32_t>(dataAt));
        b.text(dataAt, e.text).u8(dataAt + e.text.size(), 0);
        dataAt += e.text.size() + 2;
      } else {
        b.u32(at + 4, 1).u32(at + 8, static_cast<uint32_t>(dataAt));
        b.u32(dataAt, static_cast<uint32_t>(e.rat[0])).u32(dataAt + 4, static_cast<uint32_t>(e.rat[1]));
        dataAt += 8;
      }
    }
    b.u32(exifIfd + 2 + 12 * m_entries.size(), 0);
    b.grow(dataAt);
    return b.data();
  }

 private:
  struct Entry {
    uint16_t tag, type, shortValue;
    int32_t rat[2];
    std::string text;
  };
  ExifBuilder& add(Entry e) {
    m_entries.push_back(e);
    return *this;
  }
  bool m_be;
  bool m_noPointer = false;
  uint16_t m_orientation = 0;
  std::vector<Entry> m_entries;
};

// SOI and a 16-byte JFIF APP0 segment: "JFIF" lands at offset 6, and the
// next segment starts at offset 20.
inline Bytes JfifOpening() {
  Bytes b(true);
  b.u8(0, 0xFF).u8(1, 0xD8).u8(2, 0xFF).u8(3, 0xE0).u16be(4, 16).text(6, std::string("JFIF\0", 5));
  b.u8(11, 1).u8(12, 1).u8(13, 0).u16be(14, 1).u16be(16, 1);
  b.grow(20);
  return b;
}

// SOI, optionally the JFIF segment, an APP1 "Exif" segment around the TIFF
// structure, and a few bytes of image data after it.
inline std::vector<uint8_t> ExifJpeg(const std::vector<uint8_t>& tiff, bool jfifFirst = false) {
  Bytes b(true);
  std::size_t at = 2;
  if (jfifFirst) {
    b = JfifOpening();
    at = 20;
  } else {
    b.u8(0, 0xFF).u8(1, 0xD8);
  }
  b.u8(at, 0xFF).u8(at + 1, 0xE1).u16be(at + 2, static_cast<uint16_t>(2 + 6 + tiff.size()));
  b.text(at + 4, std::string("Exif\0\0", 6));
  for (std::size_t i = 0; i < tiff.size(); ++i) b.u8(at + 10 + i, tiff[i]);
  const std::size_t end = at + 10 + tiff.size();
  b.u8(end, 0xFF).u8(end + 1, 0xD9);
  return b.data();
}

// A marker segment: FF, marker, length (counting itself), payload.
inline std::vector<uint8_t> MarkerSegment(uint8_t marker, const std::string& payload) {
  std::vector<uint8_t> s(payload.size() + 4);
  s[0] = 0xFF, s[1] = marker;
  s[2] = static_cast<uint8_t>((payload.size() + 2) >> 8), s[3] = static_cast<uint8_t>((payload.size() + 2) & 0xFF);
  std::copy(payload.begin(), payload.end(), s.begin() + 4);
  return s;
}

// An APP1 "Exif" segment around a TIFF structure.
inline std::vector<uint8_t> ExifSegmentOf(const std::vector<uint8_t>& tiff) {
  return MarkerSegment(0xE1, std::string("Exif\0\0", 6) + std::string(tiff.begin(), tiff.end()));
}

// SOI, the segments, then a scan of two bytes and EOI.
inline std::vector<uint8_t> JpegOfSegments(const std::vector<std::vector<uint8_t>>& segments) {
  std::vector<uint8_t> out = {0xFF, 0xD8};
  for (const auto& s : segments) out.insert(out.end(), s.begin(), s.end());
  const std::vector<uint8_t> tail = {0xFF, 0xDA, 0x00, 0x02, 0x12, 0x34, 0xFF, 0xD9};
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

// Where the parts of ThumbnailExifTiff lie (TIFF offsets).
struct ThumbnailExifLayout {
  std::size_t ifd0 = 8, exifIfd = 0, ifd1 = 0, thumbnail = 0, thumbnailLength = 0;
};

// The TIFF structure of an Exif segment: IFD0 (ImageWidth 64, ImageLength
// 48, Orientation 6, the Exif IFD), the Exif IFD (PixelXDimension 64 a
// SHORT, PixelYDimension 48 a LONG), IFD1 (a JPEG thumbnail), then the
// thumbnail at the end or, with `trailing` bytes, before a maker block of
// that size.
inline std::vector<uint8_t> ThumbnailExifTiff(bool bigEndian, const std::vector<uint8_t>& thumb, std::size_t trailing,
                                              ThumbnailExifLayout* layout = nullptr) {
  Bytes t(bigEndian);
  ThumbnailExifLayout l;
  t.text(0, bigEndian ? "MM" : "II").u16(2, 42).u32(4, 8);
  l.exifIfd = 8 + 2 + 4 * 12 + 4;
  l.ifd1 = l.exifIfd + 2 + 2 * 12 + 4;
  l.thumbnail = l.ifd1 + 2 + 3 * 12 + 4;
  l.thumbnailLength = thumb.size();
  auto entry = [&](std::size_t at, uint16_t tag, uint16_t type, uint32_t value) {
    t.u16(at, tag).u16(at + 2, type).u32(at + 4, 1);
    if (type == 3)
      t.u16(at + 8, static_cast<uint16_t>(value)).u16(at + 10, 0);
    else
      t.u32(at + 8, value);
  };
  t.u16(8, 4);
  entry(10, 0x0100, 3, 64);
  entry(22, 0x0101, 3, 48);
  entry(34, 0x0112, 3, 6);
  entry(46, 0x8769, 4, static_cast<uint32_t>(l.exifIfd));
  t.u32(58, static_cast<uint32_t>(l.ifd1));
  t.u16(l.exifIfd, 2);
  entry(l.exifIfd + 2, 0xA002, 3, 64);
  entry(l.exifIfd + 14, 0xA003, 4, 48);
  t.u32(l.exifIfd + 26, 0);
  t.u16(l.ifd1, 3);
  entry(l.ifd1 + 2, 0x0103, 3, 6);
  entry(l.ifd1 + 14, 0x0201, 4, static_cast<uint32_t>(l.thumbnail));
  entry(l.ifd1 + 26, 0x0202, 4, static_cast<uint32_t>(thumb.size()));
  t.u32(l.ifd1 + 38, 0);
  for (std::size_t i = 0; i < thumb.size(); ++i) t.u8(l.thumbnail + i, thumb[i]);
  for (std::size_t i = 0; i < trailing; ++i) t.u8(l.thumbnail + thumb.size() + i, static_cast<uint8_t>(i * 7));
  if (layout) *layout = l;
  return t.data();
}

}  // namespace tempoink::test
