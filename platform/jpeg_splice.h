#pragma once
// Restamping a JPEG whose scan is cut by restart markers without coding the
// rest of it again: every restart interval that holds no block of the
// region is copied byte for byte, and only the intervals that do are
// decoded (their coefficients alone), changed as RestampRegion changes a
// region, and encoded again with the photo's own Huffman tables.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/bitmap.h"
#include "platform/jpeg_codec.h"
#include "platform/jpeg_lossless.h"

namespace tempoink {

// A spliced stream, as pieces in order: runs of the source's bytes (which
// must stay in memory until it is written) and bytes of its own. Never
// joined in memory: it is written piece by piece.
class SplicedJpeg {
 public:
  std::size_t Size() const { return m_size; }
  // Hands the pieces to `output` in order; false as soon as it fails. With
  // `sourceRun`, the runs of the source's bytes go there instead, as their
  // offset and size in the source (to be copied from its file).
  bool WriteTo(const std::function<bool(std::span<const uint8_t>)>& output,
               const std::function<bool(std::size_t offset, std::size_t size)>& sourceRun = {}) const;
  // The whole stream in one buffer.
  std::vector<uint8_t> Joined() const;
  // The same, as an encoder's output is held.
  EncodedJpeg Encoded() const;

 private:
  friend std::optional<SplicedJpeg> SpliceRestartIntervals(std::span<const uint8_t>, const PixelRect&,
                                                           const std::function<void(Bitmap&)>&);
  struct Piece {
    std::span<const uint8_t> bytes;
    bool fromSource;
    std::size_t offset;  // in the source
  };
  void add(std::span<const uint8_t> bytes);  // bytes of the spliced stream's own
  void addSource(std::span<const uint8_t> source, std::size_t offset, std::size_t size);
  std::vector<Piece> m_pieces;
  std::vector<std::vector<uint8_t>> m_own;
  std::size_t m_size = 0;
};

// The output is what RestampRegion would give, save that the untouched
// intervals keep their bytes and the stream keeps the photo's restart
// interval and Huffman tables: SOI and an 18-byte JFIF segment as the
// encoder writes them, the source's quantisation and Huffman tables, frame,
// restart interval and scan header, the intervals with their markers
// numbered anew in order, EOI. Every block outside the region's MCUs keeps
// its coefficients.
//
// Nothing when the photo cannot be spliced, and RestampRegion is to do it
// whole: no restart markers, not one baseline (or extended sequential,
// 8-bit, Huffman-coded) interleaved YCbCr scan, markers that do not match
// the restart interval, or an interval to encode that needs a Huffman code
// the photo's tables do not have. Throws JpegError for data the decoder
// refuses in an interval it decodes.
std::optional<SplicedJpeg> SpliceRestartIntervals(std::span<const uint8_t> jpeg, const PixelRect& region,
                                                  const std::function<void(Bitmap&)>& change);

}  // namespace tempoink
