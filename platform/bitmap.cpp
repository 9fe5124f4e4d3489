/*
 * Holds BMP-style pixel rows in a PixelBuffer and turns them into 24-bit images. The constructor
 * checks size and depth, allocates rows padded to the stride, and zeroes each row's padding when
 * the caller will fill the pixels. It also sizes the palette for the indexed depths. ConvertTo24
 * decodes each pixel through the palette (1, 4 or 8 bits) or the channel masks (16 or 32 bits)
 * into a new 24-bit bitmap, which then replaces this one. View24 hands those rows to QImage
 * without copying them, while ToQImage copies them.
 */
#include "platform/bitmap.h"

#include <QImage>
#include <bit>
#include <cstring>
#include <string>

namespace tempoink {
namespace {

// Expands a masked channel to 8 bits.
uint8_t channel(uint32_t pixel, uint32_t mask) {
  // A zero mask gives a channel of 0.
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  uint32_t v = (pixel & mask) >> shift;
  // Eight or more bits keep only the top eight; a 0xFF0000 mask is shifted by 16 and kept whole.
  if (bits >= 8) return static_cast<uint8_t>(v >> (bits - 8));
  // Repeat the high bits into the low ones, so full scale stays full scale.
  uint32_t out = 0;
  int filled = 0;
  // Example: the 5-bit value 31 becomes 1023 over 10 bits, then 1023 >> 2 = 255; the value 16
  // becomes 528, then 132.
  while (filled < 8) {
    out = (out << bits) | v;
    filled += bits;
  }
  return static_cast<uint8_t>(out >> (filled - 8));
}

}  // namespace

bool Bitmap::SizeAllowed(int64_t width, int64_t height) {
  // Taking int64_t keeps width × height from overflowing: 65535 × 65535 fits, and kMaxPixels then
  // refuses it.
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

Bitmap::Bitmap(int width, int height, int bitCount, bool zeroed) {
  if (!SizeAllowed(width, height))
    throw BitmapError("image size " + std::to_string(width) + " x " + std::to_string(height) + " is not supported");
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
    throw BitmapError("unsupported colour depth " + std::to_string(bitCount));
  m_width = width;
  m_height = height;
  m_bitCount = bitCount;
  m_stride = StrideFor(width, bitCount);
  m_pixels = PixelBuffer(m_stride * static_cast<std::size_t>(height), zeroed);
  if (!zeroed) {
    // The caller writes the pixels; the padding at each row's end is never
    // written, and must not carry old memory into a saved file.
    const std::size_t used = (static_cast<std::size_t>(width) * static_cast<std::size_t>(bitCount) + 7) / 8;
    if (used < m_stride)
      for (int y = 0; y < height; ++y) std::memset(ScanLine(y) + used, 0, m_stride - used);
  }
  // Indexed depths get all 1 << bitCount entries, e.g. 256 at 8 bits, each 0 until set.
  if (bitCount <= 8) m_palette.assign(std::size_t{1} << bitCount, 0);
  SetDefaultMasks();
}

void Bitmap::SetDefaultMasks() {
  if (m_bitCount == 16) {
    mask[0] = 0x7C00, mask[1] = 0x03E0, mask[2] = 0x001F;  // 5-5-5
  } else if (m_bitCount == 32) {
    mask[0] = 0xFF0000, mask[1] = 0x00FF00, mask[2] = 0x0000FF;
  } else {
    mask[0] = mask[1] = mask[2] = 0;
  }
}

void Bitmap::ConvertTo24() {
  // An empty bitmap has no rows to convert; only its depth is changed.
  if (m_bitCount == 24 || empty()) {
    m_bitCount = 24;
    return;
  }
  Bitmap out(m_width, m_height, 24, false);
  for (int y = 0; y < m_height; ++y) {
    const uint8_t* src = ScanLine(y);
    uint8_t* dst = out.ScanLine(y);
    for (int x = 0; x < m_width; ++x, dst += 3) {
      uint32_t rgb = 0;
      switch (m_bitCount) {
        case 1:
        case 4:
        case 8: {
          const int perByte = 8 / m_bitCount;
          // Pixels are packed from the high bits: at 4 bits, x = 2 is the high nibble of src[1]
          // (shift 4) and x = 3 is the low one (shift 0); at 1 bit, x = 0 is bit 7.
          const int shift = (perByte - 1 - x % perByte) * m_bitCount;
          const uint32_t index = (src[x / perByte] >> shift) & ((1u << m_bitCount) - 1);
          // An index past the palette's end reads as black.
          rgb = index < m_palette.size() ? m_palette[index] : 0;
          break;
        }
        case 16:
        case 32: {
          uint32_t p = m_bitCount == 16
                           ? static_cast<uint32_t>(src[2 * x] | (src[2 * x + 1] << 8))
                           : static_cast<uint32_t>(src[4 * x] | (src[4 * x + 1] << 8) | (src[4 * x + 2] << 16) |
                                                   (static_cast<uint32_t>(src[4 * x + 3]) << 24));
          rgb = (channel(p, mask[0]) << 16) | (channel(p, mask[1]) << 8) | channel(p, mask[2]);
          break;
        }
      }
      // rgb is 0x00RRGGBB and the rows hold blue, green, red, so the low byte is stored first.
      dst[0] = static_cast<uint8_t>(rgb);
      dst[1] = static_cast<uint8_t>(rgb >> 8);
      dst[2] = static_cast<uint8_t>(rgb >> 16);
    }
  }
  *this = std::move(out);
}

QImage Bitmap::View24() {
  // Converts in place, so the bitmap itself becomes 24-bit.
  if (m_bitCount != 24) ConvertTo24();
  // The stride is passed because rows are padded to four bytes; Format_BGR888 matches the blue,
  // green, red byte order.
  return QImage(m_pixels.data(), m_width, m_height, static_cast<qsizetype>(m_stride), QImage::Format_BGR888);
}

QImage Bitmap::ToQImage() const {
  if (empty()) return QImage();
  if (m_bitCount != 24) {
    // This method is const, so a copy is converted; the recursive call then takes the 24-bit path.
    Bitmap copy = *this;
    copy.ConvertTo24();
    return copy.ToQImage();
  }
  // copy() detaches the image from m_pixels, so it outlives this bitmap.
  return QImage(m_pixels.data(), m_width, m_height, static_cast<qsizetype>(m_stride), QImage::Format_BGR888).copy();
}

}  // namespace tempoink
