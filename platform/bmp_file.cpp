// BITMAPFILEHEADER (14 bytes)        BITMAPINFOHEADER (40 bytes and its successors)
//   0  "BM"                            14  header size (12, 40, 52, 56, 108, 124)
//   2  file size (not trusted)         18  width, 22 height (negative: top-down)
//  10  offset of the pixel rows        26  planes, 28 bit count, 30 compression
//                                      46  colours used; masks at 54 for bit fields
// The OS/2 core header (12 bytes) has 16-bit width and height and 3-byte
// palette entries.

#include "platform/bmp_file.h"

#include <cstring>
#include <optional>

#include "platform/file_read.h"

namespace tempoink {
namespace {

constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3;
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;

class Reader {
 public:
  Reader(const uint8_t* d, std::size_t n) : m_d(d), m_n(n) {}
  bool has(std::size_t off, std::size_t len) const { return len <= m_n && off <= m_n - len; }
  uint16_t u16(std::size_t off) const {
    need(off, 2);
    return static_cast<uint16_t>(m_d[off] | (m_d[off + 1] << 8));
  }
  uint32_t u32(std::size_t off) const {
    need(off, 4);
    return m_d[off] | (m_d[off + 1] << 8) | (m_d[off + 2] << 16) | (static_cast<uint32_t>(m_d[off + 3]) << 24);
  }
  const uint8_t* at(std::size_t off, std::size_t len) const {
    need(off, len);
    return m_d + off;
  }
  std::size_t size() const { return m_n; }

 private:
  void need(std::size_t off, std::size_t len) const {
    if (!has(off, len)) throw BitmapError("the bitmap file is cut short");
  }
  const uint8_t* m_d;
  std::size_t m_n;
};

void setIndex(Bitmap& b, int x, int y, uint8_t index) {
  uint8_t* row = b.ScanLine(y);
  if (b.BitCount() == 8) {
    row[x] = index;
  } else {  // 4 bits
    uint8_t& byte = row[x / 2];
    byte = (x % 2 == 0) ? static_cast<uint8_t>((byte & 0x0F) | (index << 4))
                        : static_cast<uint8_t>((byte & 0xF0) | (index & 0x0F));
  }
}

// RLE8 / RLE4 runs, bottom-up. Runs that would leave the image are cut off.
void decodeRle(const Reader& r, std::size_t off, Bitmap& b, bool topDown) {
  const bool four = b.BitCount() == 4;
  int x = 0, line = 0;  // line counts from the bottom
  auto put = [&](uint8_t index) {
    if (x < b.Width() && line < b.Height()) setIndex(b, x, topDown ? line : b.Height() - 1 - line, index);
    ++x;
  };
  while (r.has(off, 2) && line < b.Height()) {
    const uint8_t count = r.at(off, 1)[0], value = r.at(off + 1, 1)[0];
    off += 2;
    if (count > 0) {
      for (int i = 0; i < count; ++i) put(four ? ((i % 2 == 0) ? value >> 4 : value & 0x0F) : value);
    } else if (value == 0) {  // end of line
      x = 0;
      ++line;
    } else if (value == 1) {  // end of bitmap
      return;
    } else if (value == 2) {  // delta
      const uint8_t* d = r.at(off, 2);
      x += d[0];
      line += d[1];
      off += 2;
    } else {  // absolute run of `value` pixels, padded to a 16-bit boundary
      const std::size_t bytes = four ? (value + 1u) / 2 : value;
      const uint8_t* p = r.at(off, bytes);
      for (int i = 0; i < value; ++i) put(four ? ((i % 2 == 0) ? p[i / 2] >> 4 : p[i / 2] & 0x0F) : p[i]);
      off += (bytes + 1) & ~std::size_t{1};
    }
  }
}

// The most pixels an RLE stream can describe, weighed before the pixels are
// allocated: one run covers at most 255 pixels, one delta at most 255 x 255,
// one end of line the rest of its row. A stream that cannot describe the
// declared area is refused, so a small file cannot make a huge picture.
bool rleCanDescribe(const Reader& r, std::size_t off, int64_t width, int64_t height, bool four) {
  const int64_t area = width * height;
  int64_t covered = 0;
  while (r.has(off, 2) && covered < area) {
    const uint8_t count = r.at(off, 1)[0], value = r.at(off + 1, 1)[0];
    off += 2;
    if (count > 0) {
      covered += count;
    } else if (value == 0) {
      covered += width;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      covered += 255 * 255;
      off += 2;
    } else {
      covered += value;
      const std::size_t bytes = four ? (value + 1u) / 2 : value;
      off += (bytes + 1) & ~std::size_t{1};
    }
  }
  return covered >= area;
}

}  // namespace

Bitmap DecodeBmp(const uint8_t* data, std::size_t size) {
  Reader r(data, size);
  if (size < kFileHeaderSize + 12 || data[0] != 'B' || data[1] != 'M') throw BitmapError("not a bitmap file");
  const uint32_t pixelOffset = r.u32(10);
  const uint32_t headerSize = r.u32(14);
  const std::size_t h = kFileHeaderSize;
  int64_t width, height;
  int bitCount;
  uint32_t compression = kBiRgb, coloursUsed = 0;
  std::size_t paletteEntrySize = 4;
  if (headerSize == 12) {
    width = r.u16(h + 4);
    height = static_cast<int16_t>(r.u16(h + 6));
    bitCount = r.u16(h + 10);
    paletteEntrySize = 3;
  } else if (headerSize >= kInfoHeaderSize && headerSize <= 124) {
    width = static_cast<int32_t>(r.u32(h + 4));
    height = static_cast<int32_t>(r.u32(h + 8));
    bitCount = r.u16(h + 14);
    compression = r.u32(h + 16);
    coloursUsed = r.u32(h + 32);
  } else {
    throw BitmapError("unsupported bitmap header");
  }
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
    throw BitmapError("unsupported colour depth " + std::to_string(bitCount));
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (!Bitmap::SizeAllowed(width, height))
    throw BitmapError("image size " + std::to_string(width) + " x " + std::to_string(height) + " is not supported");
  const bool rle = compression == kBiRle8 || compression == kBiRle4;
  if (!(compression == kBiRgb || compression == kBiBitfields || (compression == kBiRle8 && bitCount == 8) ||
        (compression == kBiRle4 && bitCount == 4)))
    throw BitmapError("unsupported bitmap compression");
  if (compression == kBiBitfields && bitCount != 16 && bitCount != 32)
    throw BitmapError("bit fields need 16 or 32 bits");
  if (topDown && rle) throw BitmapError("a compressed bitmap cannot be stored top-down");

  // Check that the rows are all there before allocating them.
  const std::size_t stride = Bitmap::StrideFor(static_cast<int>(width), bitCount);
  if (!rle && !r.has(pixelOffset, stride * static_cast<std::size_t>(height)))
    throw BitmapError("the bitmap file is cut short");
  if (rle && !rleCanDescribe(r, pixelOffset, width, height, bitCount == 4))
    throw BitmapError("the compressed bitmap data is too short for its declared size");

  // Uncompressed rows overwrite every byte; RLE runs may skip pixels, which stay 0.
  Bitmap b(static_cast<int>(width), static_cast<int>(height), bitCount, rle);
  if (bitCount <= 8) {
    const std::size_t paletteAt = h + headerSize;
    std::size_t n = coloursUsed == 0 || coloursUsed > (1u << bitCount) ? (1u << bitCount) : coloursUsed;
    for (std::size_t i = 0; i < n; ++i) {
      const uint8_t* p = r.at(paletteAt + i * paletteEntrySize, 3);
      b.Palette()[i] = (p[2] << 16) | (p[1] << 8) | p[0];
    }
  } else if (compression == kBiBitfields) {
    // Masks follow a 40-byte header; larger headers hold them in place.
    b.mask[0] = r.u32(h + 40);
    b.mask[1] = r.u32(h + 44);
    b.mask[2] = r.u32(h + 48);
  }

  if (rle) {
    decodeRle(r, pixelOffset, b, topDown);
  } else {
    for (int64_t y = 0; y < height; ++y) {
      const uint8_t* src = r.at(pixelOffset + static_cast<std::size_t>(y) * stride, stride);
      std::memcpy(b.ScanLine(static_cast<int>(topDown ? y : height - 1 - y)), src, stride);
    }
  }
  return b;
}

Bitmap LoadBmpFile(const std::string& path) {
  // The largest bitmap allowed, at 32 bits a pixel, with room for headers.
  constexpr std::size_t kMaxFileSize = static_cast<std::size_t>(Bitmap::kMaxPixels) * 4 + (1 << 20);
  ReadProblem problem = ReadProblem::None;
  const std::optional<std::string> bytes = ReadRegularFile(path, kMaxFileSize, &problem);
  if (!bytes)
    throw BitmapError(problem == ReadProblem::NotRegular || problem == ReadProblem::TooLarge
                          ? path + " is not a photo file"
                          : "cannot open " + path);
  return DecodeBmp(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
}

std::vector<uint8_t> EncodeBmp(const Bitmap& b) {
  const bool masks = b.BitCount() == 16 || b.BitCount() == 32;
  const bool defaultMasks = (b.BitCount() == 16 && b.mask[0] == 0x7C00 && b.mask[1] == 0x03E0 && b.mask[2] == 0x1F) ||
                            (b.BitCount() == 32 && b.mask[0] == 0xFF0000 && b.mask[1] == 0xFF00 && b.mask[2] == 0xFF);
  const bool bitfields = masks && !defaultMasks;
  const std::size_t paletteBytes = b.BitCount() <= 8 ? b.Palette().size() * 4 : 0;
  const std::size_t headerBytes = kFileHeaderSize + kInfoHeaderSize + (bitfields ? 12 : 0) + paletteBytes;
  const std::size_t imageBytes = b.Stride() * static_cast<std::size_t>(b.Height());
  std::vector<uint8_t> out(headerBytes + imageBytes, 0);
  auto put16 = [&](std::size_t at, uint32_t v) { out[at] = v & 0xFF, out[at + 1] = (v >> 8) & 0xFF; };
  auto put32 = [&](std::size_t at, uint32_t v) { put16(at, v & 0xFFFF), put16(at + 2, v >> 16); };
  out[0] = 'B', out[1] = 'M';
  put32(2, static_cast<uint32_t>(out.size()));
  put32(10, static_cast<uint32_t>(headerBytes));
  put32(14, kInfoHeaderSize);
  put32(18, static_cast<uint32_t>(b.Width()));
  put32(22, static_cast<uint32_t>(b.Height()));
  put16(26, 1);
  put16(28, static_cast<uint32_t>(b.BitCount()));
  put32(30, bitfields ? kBiBitfields : kBiRgb);
  put32(34, static_cast<uint32_t>(imageBytes));
  put32(38, 3780);  // 96 dots per inch, in dots per metre
  put32(42, 3780);
  std::size_t at = kFileHeaderSize + kInfoHeaderSize;
  if (bitfields) {
    for (uint32_t m : b.mask) put32(at, m), at += 4;
  }
  if (b.BitCount() <= 8) {
    put32(46, static_cast<uint32_t>(b.Palette().size()));
    for (uint32_t c : b.Palette()) put32(at, c & 0xFFFFFF), at += 4;
  }
  for (int y = 0; y < b.Height(); ++y)
    std::memcpy(out.data() + headerBytes + static_cast<std::size_t>(b.Height() - 1 - y) * b.Stride(), b.ScanLine(y),
                b.Stride());
  return out;
}

}  // namespace tempoink
