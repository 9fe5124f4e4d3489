#pragma once
// The bytes of a sample photo kept in the tree, and a bare Exif JPEG head
// around a TIFF block.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tempoink::test {

inline std::vector<uint8_t> SamplePhoto(const std::string& name) {
  const std::string bytes = ReadAll(std::string(TEMPOINK_SAMPLE_PHOTOS) + "/" + name);
  return {bytes.begin(), bytes.end()};
}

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
