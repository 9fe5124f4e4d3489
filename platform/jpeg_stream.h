#pragma once
// JPEG coded in pieces, for saves that never hold a whole photo: the file is
// read in chunks through a libjpeg source manager over its descriptor, the
// picture decoded a strip of rows at a time, each strip encoded as it comes,
// and the encoder's output handed on whenever its buffer fills.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/file_identity.h"
#include "platform/jpeg_codec.h"

namespace tempoink {

// A JPEG file held open. Its header is read at once (a file that is no JPEG
// fails here, for the reasons JpegImage::FromFile gives); its picture is
// read from the file's first byte again each time it is decoded.
class JpegFile {
 public:
  // Opens a regular file of at most 1 GiB. Throws JpegError.
  static JpegFile Open(const std::string& path);
  // Takes an open descriptor (a regular file, or any that pread can read)
  // and reads the header. Throws JpegError; the descriptor is closed then.
  static JpegFile FromDescriptor(int fd);

  JpegFile(JpegFile&& other) noexcept;
  JpegFile& operator=(JpegFile&& other) noexcept;
  JpegFile(const JpegFile&) = delete;
  JpegFile& operator=(const JpegFile&) = delete;
  ~JpegFile();

  int Width() const { return m_layout.width; }
  int Height() const { return m_layout.height; }
  const JpegLayout& Layout() const { return m_layout; }
  std::size_t FileSize() const { return m_size; }
  // The file's first bytes, as far as reading the header went: every marker
  // segment before the first scan's data (and a little of that data).
  std::span<const uint8_t> Head() const { return m_head; }
  int Descriptor() const { return m_fd; }
  // The file as it was when opened, for a save over it to check.
  const std::optional<FileSnapshot>& Snapshot() const { return m_snapshot; }
  // The bytes [offset, offset + size) of the file, or as many of them as it
  // holds. Throws JpegError when it cannot be read.
  std::vector<uint8_t> ReadAt(std::size_t offset, std::size_t size) const;

  // The whole picture at full size, 24-bit, as JpegImage::Decode gives it.
  Bitmap Decode() const;

 private:
  JpegFile() = default;
  int m_fd = -1;
  std::size_t m_size = 0;
  JpegLayout m_layout;
  std::vector<uint8_t> m_head;
  std::optional<FileSnapshot> m_snapshot;
};

// The rows [top, bottom) of the picture, handed to `change` once decoded and
// before they are encoded: at most maxRows at a time, or all together when
// maxRows is 0 (for a change that must see every row under it first).
struct RowChange {
  int top = 0, bottom = 0;
  int maxRows = 0;
  // Receives rows (24-bit, BGR, the picture's width) whose first is the
  // picture's row firstRow.
  std::function<void(Bitmap& rows, int firstRow)> change;
};

// Takes the encoder's output as its buffer fills; false when the bytes could
// not be written (errno says why).
using JpegOutput = std::function<bool(std::span<const uint8_t> bytes)>;

// Whether RecodeJpegInStrips codes a file of this layout holding strips only:
// one sequential scan of grey or three-component colour (CMYK and YCCK are
// left to the whole decode, which makes them RGB).
bool CanRecodeInStrips(const JpegLayout& layout);

// Decodes the file a strip at a time, lets `rows` change the rows it names,
// and encodes every strip as it comes with the library's defaults (baseline,
// SOI and an 18-byte JFIF segment first) at `quality` and `sampling`. The
// output is byte for byte that of EncodeJpegBuffer(file.Decode(), quality,
// sampling) with the same change made to the whole picture. It holds a strip, the rows being changed and
// the codecs' own row buffers (for a single-scan file; a multi-scan file
// makes the decoder keep every coefficient). Throws JpegError with the
// library's message (damaged data stops it where the decoder meets it),
// std::system_error with the errno of an output that failed, and what
// `change` throws.
void RecodeJpegInStrips(const JpegFile& file, int quality, ChromaSampling sampling, const RowChange& rows,
                        const JpegOutput& output);

}  // namespace tempoink
