// libFuzzer target: the JPEG loader as the program uses it, header and
// pixels, with its size limits and its refusal of damaged picture data; and
// the lossless save's coefficient path on what loads.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/jpeg_codec.h"
#include "platform/jpeg_lossless.h"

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
      const EncodedJpeg out = RestampRegion(image.Bytes(), region, [](Bitmap& part) {
        if (part.Height() > 0) std::memset(part.ScanLine(0), 255, static_cast<std::size_t>(part.Width()) * 3);
      });
      // What it writes is a whole JPEG of the same size.
      const JpegImage again = JpegImage::FromBytes(std::vector<uint8_t>(out.bytes().begin(), out.bytes().end()));
      if (again.Width() != image.Width() || again.Height() != image.Height()) __builtin_trap();
    }
  } catch (const JpegError&) {
  } catch (const BitmapError&) {
  }
  return 0;
}
