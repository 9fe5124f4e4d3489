#pragma once
// JPEG decoding and encoding on libjpeg-turbo. Errors come back as
// exceptions carrying the library's message; the library never ends the
// program.

#include <cstdint>
#include <cstdlib>
#include <iosfwd>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/bitmap.h"

namespace tempoink {

class JpegError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The colours a JPEG stream stores.
enum class JpegColour { Grey, YCbCr, Rgb, Cmyk, Ycck, Other };

// The chroma sampling of a YCbCr stream, as the luminance's sampling factors
// over chroma at 1 x 1 name it: 4:2:0 (2 x 2), 4:2:2 (2 x 1), 4:4:0 (1 x 2),
// 4:4:4 (1 x 1), 4:1:1 (4 x 1). Other: any other layout, or not YCbCr.
enum class ChromaSampling { S420, S422, S440, S444, S411, Other };

struct JpegLayout {
  int width = 0, height = 0;
  int mcuWidth = 8, mcuHeight = 8;  // pixels of one MCU
  int components = 0;
  bool ycbcr = false;  // colour in YCbCr: what the encoder can write again
  // Every quantisation table a component uses is there and divides by no
  // zero: the encoder can quantise with them.
  bool tablesUsable = false;
  JpegColour colour = JpegColour::Other;
  ChromaSampling sampling = ChromaSampling::Other;
  // One sequential scan: the decoder hands out rows as it reads the file (a
  // progressive or multi-scan file needs all its coefficients first).
  bool singleScan = false;
};

// The frame of a JPEG stream. Throws JpegError.
JpegLayout ReadJpegLayout(std::span<const uint8_t> jpeg);

// A JPEG stream held in memory: the header is read at once (so a file that is
// no JPEG fails here), the pixels on Decode.
// Opens a photo file for reading: a regular file of at most 1 GiB, whose
// size is put in `size`. Throws JpegError naming why not.
int OpenJpegFile(const std::string& path, std::size_t& size);

class JpegImage {
 public:
  // Reads the whole file and its header. Throws JpegError.
  static JpegImage FromFile(const std::string& path);
  // Takes the bytes and reads the header. Throws JpegError.
  static JpegImage FromBytes(std::vector<uint8_t> bytes);
  // Takes the first `size` bytes of a buffer (a file as read) and reads the
  // header. Throws JpegError.
  static JpegImage FromBuffer(PixelBuffer bytes, std::size_t size);

  int Width() const { return m_layout.width; }
  int Height() const { return m_layout.height; }
  const JpegLayout& Layout() const { return m_layout; }
  std::size_t FileSize() const { return m_size; }
  // The whole stream as read.
  std::span<const uint8_t> Bytes() const { return {m_bytes.data(), m_size}; }

  // Decodes to 24-bit pixels at 1/scale of the size (scale 1, 2, 4 or 8).
  // CMYK and YCCK become RGB (the inverted CMYK that Adobe's writers store,
  // told by their APP14 segment, too); no colour profile is applied. A
  // stream cut short is an error, not a grey lower part.
  Bitmap Decode(int scale = 1) const;

 private:
  PixelBuffer m_bytes;  // large files get the same huge-page memory as pixels
  std::size_t m_size = 0;
  JpegLayout m_layout;
};

// The encoder's output, in the buffer the library wrote it to.
class EncodedJpeg {
 public:
  EncodedJpeg(unsigned char* data, std::size_t size) : m_data(data), m_size(size) {}
  std::span<const uint8_t> bytes() const { return {m_data.get(), m_size}; }

 private:
  struct Free {
    void operator()(unsigned char* p) const { std::free(p); }
  };
  std::unique_ptr<unsigned char, Free> m_data;
  std::size_t m_size;
};

// Encodes a 24-bit bitmap (other depths are converted on a copy) with the
// library's defaults (baseline, YCbCr, JFIF APP0 after SOI) at the given
// quality and chroma sampling (Other: the library's 4:2:0).
EncodedJpeg EncodeJpegBuffer(const Bitmap& bitmap, int quality, ChromaSampling sampling = ChromaSampling::S420);
// The same, copied into a vector.
std::vector<uint8_t> EncodeJpeg(const Bitmap& bitmap, int quality, ChromaSampling sampling = ChromaSampling::S420);

// Whether the JPEG library takes its large blocks from this program's
// jpeg_get_large (huge-page memory) rather than from an allocator of its own:
// true for a libjpeg whose memory manager calls its system functions through
// the symbol table, as Debian's libjpeg-turbo does; a static or otherwise
// built library may bind them inside itself.
bool JpegMemoryHooksActive();
// Says so on err, once at start-up, when they are not.
void WarnIfJpegMemoryHooksInactive(std::ostream& err);

}  // namespace tempoink
