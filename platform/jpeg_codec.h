#pragma once
// JPEG decoding and encoding on libjpeg-turbo. Errors come back as
// exceptions carrying the library's message; the library never ends the
// program.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "bitmap.h"

namespace tempoink {

class JpegError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A JPEG stream held in memory: the header is read at once (so a file that is
// no JPEG fails here), the pixels on Decode.
class JpegImage {
 public:
  // Reads the whole file and its header. Throws JpegError.
  static JpegImage FromFile(const std::string& path);
  // Takes the bytes and reads the header. Throws JpegError.
  static JpegImage FromBytes(std::vector<uint8_t> bytes);

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  std::size_t FileSize() const { return m_bytes.size(); }

  // Decodes to 24-bit pixels at 1/scale of the size (scale 1, 2, 4 or 8).
  // A stream cut short is an error, not a grey lower part.
  Bitmap Decode(int scale = 1) const;

 private:
  std::vector<uint8_t> m_bytes;
  int m_width = 0, m_height = 0;
};

// Encodes a 24-bit bitmap (other depths are converted on a copy) with the
// library's defaults (baseline, JFIF APP0 after SOI) at the given quality.
std::vector<uint8_t> EncodeJpeg(const Bitmap& bitmap, int quality);

}  // namespace tempoink
