#pragma once
// Small photos for tests: gradient pixels, encoded by the program's own
// codecs, optionally behind an Exif segment.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/bmp_file.h"
#include "platform/jpeg_codec.h"
#include "tests/support/byte_builder.h"

namespace tempoink::test {

inline Bitmap GradientBitmap(int w, int h) {
  Bitmap b(w, h, 24);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      row[3 * x] = static_cast<uint8_t>(x * 255 / w);
      row[3 * x + 1] = static_cast<uint8_t>(y * 255 / h);
      row[3 * x + 2] = static_cast<uint8_t>((x + y) * 255 / (w + h));
    }
  }
  return b;
}

// Pixels that compress badly, so a photo's file is about as big as a
// camera's of its size.
inline Bitmap NoiseBitmap(int w, int h, uint32_t seed) {
  Bitmap b(w, h, 24);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int i = 0; i < 3 * w; ++i) {
      seed = seed * 1664525u + 1013904223u;
      row[i] = static_cast<uint8_t>(seed >> 24);
    }
  }
  return b;
}

inline Bitmap FlatBitmap(int w, int h, uint8_t value) {
  Bitmap b(w, h, 24);
  for (int y = 0; y < h; ++y) std::fill(b.ScanLine(y), b.ScanLine(y) + 3 * w, value);
  return b;
}

inline std::vector<uint8_t> JpegBytes(int w, int h, int quality = 90) {
  return EncodeJpeg(GradientBitmap(w, h), quality);
}

// The encoder's output with its JFIF segment replaced by an Exif segment
// holding the TIFF structure given.
inline std::vector<uint8_t> WithExifSegment(const std::vector<uint8_t>& plain, const std::vector<uint8_t>& tiff) {
  std::vector<uint8_t> head = ExifJpeg(tiff);
  head.resize(head.size() - 2);  // drop its EOI
  // The plain stream after SOI and its 18-byte JFIF segment.
  head.insert(head.end(), plain.begin() + 20, plain.end());
  return head;
}

// ... holding DateTimeOriginal.
inline std::vector<uint8_t> ExifJpegBytes(int w, int h, const std::string& date = "2003:04:05 06:07:08") {
  return WithExifSegment(JpegBytes(w, h), ExifBuilder(false).ascii(0x9003, date).tiff());
}

inline std::vector<uint8_t> BmpBytes(const Bitmap& b) { return EncodeBmp(b); }

}  // namespace tempoink::test
