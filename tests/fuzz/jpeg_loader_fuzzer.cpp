// libFuzzer target: the JPEG loader as the program uses it, header and
// pixels, with its size limits and its refusal of damaged picture data; and
// the lossless save's coefficient path and its restart-interval splice on
// what loads.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/jpeg_codec.h"
#include "platform/jpeg_lossless.h"
#include "platform/jpeg_splice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace tempoink;
  try {
    const JpegImage image = JpegImage::FromBytes(std::vector<uint8_t>(data, data + size));
    if (!Bitmap::SizeAllowed(image.Width(), image.Height())) __builtin_trap();
    // Huge declared sizes are the limit's business (tested apart); decoding
    // them here would only make every run slow.
    if (static_cast<int64_t>(image.Width()) * image.Height() > 4'000'000) return 0;
    for (int scale : {8, 1}) {
      const Bitmap b = image.Decode(scale);
      if (b.Width() != (image.Width() + scale - 1) / scale) __builtin_trap();
    }
    const JpegLayout& layout = image.Layout();
    if (layout.ycbcr && layout.tablesUsable) {
      const PixelRect region = AlignToMcus({image.Width() / 2, image.Height() / 2, 20, 20}, layout);
      const auto change = [](Bitmap& part) {
        if (part.Height() > 0) std::memset(part.ScanLine(0), 255, static_cast<std::size_t>(part.Width()) * 3);
      };
      // The splice first: the whole path may refuse what only it reads.
      if (const std::optional<SplicedJpeg> spliced = SpliceRestartIntervals(image.Bytes(), region, change)) {
        // A whole JPEG of the same size, which decodes as its source did.
        const JpegImage whole = JpegImage::FromBytes(spliced->Joined());
        if (whole.Width() != image.Width() || whole.Height() != image.Height()) __builtin_trap();
        try {
          whole.Decode(1);
        } catch (const JpegError&) {
          __builtin_trap();
        }
      }
      const EncodedJpeg out = RestampRegion(image.Bytes(), region, change);
      // What it writes is a whole JPEG of the same size.
      const JpegImage again = JpegImage::FromBytes(std::vector<uint8_t>(out.bytes().begin(), out.bytes().end()));
      if (again.Width() != image.Width() || again.Height() != image.Height()) __builtin_trap();
    }
  } catch (const JpegError&) {
  } catch (const BitmapError&) {
  }
  return 0;
}
