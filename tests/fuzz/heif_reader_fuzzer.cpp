// libFuzzer target: the HEIF reader as the program uses it (the container,
// its metadata and the pixels, through libheif, with the size limits and the
// colour conversion around it), and the readers of its own over raw bytes:
// the ftyp brands, the Exif block's TIFF header and orientation, the ICC
// profile check.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/heif_file.h"
#include "platform/heif_metadata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace tempoink;
  const std::span<const uint8_t> bytes(data, size);
  (void)DetectHeifType(bytes);
  (void)IsRgbIccProfile(bytes);
  const int orientation = TiffOrientation(bytes);
  if (orientation < 0 || orientation > 8) __builtin_trap();
  const std::vector<uint8_t> tiff = ExifTiffFromBlock(bytes);
  if (tiff.size() > size || (!tiff.empty() && tiff.size() < 8)) __builtin_trap();
  try {
    HeifImage image = HeifImage::FromBytes(bytes);
    const HeifMetadata& m = image.Metadata();
    if (!Bitmap::SizeAllowed(m.width, m.height) || m.exifOrientation < 0 || m.exifOrientation > 8) __builtin_trap();
    if (!m.icc.empty() && !IsRgbIccProfile(m.icc)) __builtin_trap();
    // Huge declared sizes are the limit's business (tested apart); decoding
    // them here would only make every run slow.
    if (static_cast<int64_t>(m.width) * m.height > 4'000'000) return 0;
    const Bitmap b = image.Decode();
    if (b.BitCount() != 24 || b.Width() != image.Width() || b.Height() != image.Height()) __builtin_trap();
  } catch (const HeifError&) {
  } catch (const BitmapError&) {
  }
  return 0;
}
