#pragma once
// Changing a part of a JPEG photo without touching the rest: the quantised
// DCT coefficients of every block outside a rectangle of whole MCUs stay as
// they are; only that rectangle is decoded, changed and encoded again, with
// the photo's own quantisation tables and sampling.

#include <cstdint>
#include <functional>
#include <span>

#include "platform/bitmap.h"
#include "platform/jpeg_codec.h"
#include "platform/pixel_rect.h"

namespace tempoink {

// The source's quantisation tables, as they stand once every scan is read,
// cannot quantise (a table redefined between scans with a zero in it).
class JpegTablesError : public JpegError {
 public:
  using JpegError::JpegError;
};

// The rectangle grown to whole MCUs and cut to the picture.
PixelRect AlignToMcus(const PixelRect& r, const JpegLayout& layout);

// Re-encodes the MCU-aligned rectangle `region` of a YCbCr JPEG: `change`
// receives the rectangle decoded (24 bits, BGR, its own size) and alters it;
// the result is encoded with the source's tables and sampling and its
// blocks put in place of the old ones. The new stream (baseline, SOI, an
// 18-byte JFIF segment, tables, frame, scan, EOI) keeps every other block's
// coefficients. An empty region re-encodes nothing. `sourceRead`, when
// given, is called once the source's bytes are no longer needed (its
// coefficients are read), so they can be let go before the new stream is
// written. Throws JpegError (also for a source that is not 3-component YCbCr,
// and for damaged scan data), JpegTablesError for tables an encoder cannot use.
EncodedJpeg RestampRegion(std::span<const uint8_t> jpeg, const PixelRect& region,
                          const std::function<void(Bitmap&)>& change, const std::function<void()>& sourceRead = {});

}  // namespace tempoink
