#pragma once
// Windows BMP files: read at the depth they store (1, 4, 8, 16, 24, 32 bits,
// uncompressed, bit fields, RLE4 and RLE8; bottom-up or top-down), written
// uncompressed at the bitmap's own depth.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bitmap.h"

namespace tempoink {

// Throws BitmapError for anything that is not a whole, supported BMP.
Bitmap DecodeBmp(const uint8_t* data, std::size_t size);
Bitmap LoadBmpFile(const std::string& path);

std::vector<uint8_t> EncodeBmp(const Bitmap& bitmap);

}  // namespace tempoink
