// libFuzzer target: the BMP reader (every depth, bit fields, RLE4 and RLE8),
// and the 24-bit conversion that stamping and rotation apply.
#include <cstddef>
#include <cstdint>

#include "platform/bmp_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace tempoink;
  try {
    Bitmap b = DecodeBmp(data, size);
    if (!Bitmap::SizeAllowed(b.Width(), b.Height())) __builtin_trap();
    if (static_cast<int64_t>(b.Width()) * b.Height() <= 4'000'000) b.ConvertTo24();
  } catch (const BitmapError&) {
  }
  return 0;
}
