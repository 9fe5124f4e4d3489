#pragma once
// A device-independent bitmap as Windows BMP files store it: 1, 4, 8, 16, 24
// or 32 bits a pixel, rows padded to four bytes, a palette for the depths up
// to 8. Rows are kept top row first. 24-bit pixels are blue, green, red.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "platform/pixel_buffer.h"

class QImage;

namespace tempoink {

class BitmapError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Bitmap {
 public:
  // Refused before any allocation: larger than any camera photo by far, and
  // small enough that a few copies fit in memory.
  static constexpr int kMaxSide = 65535;
  static constexpr int64_t kMaxPixels = 250'000'000;

  Bitmap() = default;
  // An image of the given size and depth, all zero (or left undefined, for a
  // caller that writes every row next). Throws BitmapError for a size beyond
  // the limits, or a depth the format does not have.
  Bitmap(int width, int height, int bitCount, bool zeroed = true);

  static bool SizeAllowed(int64_t width, int64_t height);

  bool empty() const { return m_width == 0 || m_height == 0; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int BitCount() const { return m_bitCount; }
  std::size_t Stride() const { return m_stride; }
  static std::size_t StrideFor(int width, int bitCount) {
    return ((static_cast<std::size_t>(width) * static_cast<std::size_t>(bitCount) + 31) / 32) * 4;
  }

  uint8_t* ScanLine(int y) { return m_pixels.data() + static_cast<std::size_t>(y) * m_stride; }
  const uint8_t* ScanLine(int y) const { return m_pixels.data() + static_cast<std::size_t>(y) * m_stride; }
  uint8_t* Bits() { return m_pixels.data(); }
  const uint8_t* Bits() const { return m_pixels.data(); }
  std::size_t ByteCount() const { return m_pixels.size(); }
  // Frees the pixels; the bitmap becomes empty.
  void Clear() { *this = Bitmap(); }

  // Palette entries as 0x00RRGGBB, for depths up to 8.
  std::vector<uint32_t>& Palette() { return m_palette; }
  const std::vector<uint32_t>& Palette() const { return m_palette; }
  // Channel masks of 16- and 32-bit pixels (red, green, blue).
  uint32_t mask[3] = {0, 0, 0};
  void SetDefaultMasks();

  // The same picture at 24 bits a pixel (nothing to do when it already is).
  void ConvertTo24();

  // A 24-bit image sharing this bitmap's pixels (no copy): valid while the
  // bitmap lives and is not resized.
  QImage View24();
  // A deep copy as a 24-bit image (any depth), for showing.
  QImage ToQImage() const;

  bool operator==(const Bitmap& o) const {
    return m_width == o.m_width && m_height == o.m_height && m_bitCount == o.m_bitCount && m_palette == o.m_palette &&
           m_pixels == o.m_pixels;
  }

 private:
  int m_width = 0, m_height = 0, m_bitCount = 24;
  std::size_t m_stride = 0;
  PixelBuffer m_pixels;
  std::vector<uint32_t> m_palette;
};

}  // namespace tempoink
