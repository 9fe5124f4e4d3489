#pragma once
// A bare Exif JPEG head around a TIFF block; the bytes of the sample photos
// and fixtures come from tests/support/test_files.h.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/test_files.h"

namespace tempoink::test {

// SOI and an APP1 Exif segment around the TIFF block, nothing after it: the
// head a kept Exif header is.
inline std::vector<uint8_t> ExifHead(const std::vector<uint8_t>& tiff) {
  const std::size_t length = 2 + 6 + tiff.size();
  std::vector<uint8_t> jpeg = {
      0xFF, 0xD8, 0xFF, 0xE1, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF), 'E', 'x',
      'i',  'f',  0,    0};
  jpeg.insert(jpeg.end(), tiff.begin(), tiff.end());
  return jpeg;
}

}  // namespace tempoink::test
