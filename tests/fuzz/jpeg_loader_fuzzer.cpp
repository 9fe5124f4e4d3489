// libFuzzer target: the JPEG loader as the program uses it, header and
// pixels, with its size limits and its refusal of damaged picture data.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/jpeg_codec.h"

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
  } catch (const JpegError&) {
  } catch (const BitmapError&) {
  }
  return 0;
}
