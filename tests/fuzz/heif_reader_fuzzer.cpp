// libFuzzer target: the HEIF reader as the program uses it (the container,
// its metadata and the pixels, through libheif, with the size limits and the
// colour conversion around it), and the readers of its own over raw bytes:
// the ftyp brands, the Exif block's TIFF header and orientation, the ICC
// profile check; and the photo information and JPEG segments made of a
// photo's Exif block, profile and XMP.
#include <cstddef>
#include <cstdint>
#include <span>

#include "photoinfo/heif_photo_info.h"
#include "platform/heif_file.h"
#include "platform/heif_metadata.h"

namespace {

using namespace tempoink;

void checkPhotoInfo(const HeifMetadata& m) {
  const HeifPhotoInfo info = ReadHeifPhotoInfo(m, 1.0);
  if (info.record.Kind != kKindHeif && info.record.Kind != kKindHeifNoDate) __builtin_trap();
  const std::vector<uint8_t>& h = info.exifHeader;
  if (!h.empty() && (h.size() < 12 || h[0] != 0xFF || h[1] != 0xD8 || h.size() > 65537 + 2)) __builtin_trap();
  if (info.orientationField.offset >= 0 &&
      (h.empty() || static_cast<std::size_t>(info.orientationField.offset) + 2 > h.size()))
    __builtin_trap();
  for (const CarriedSegment& s : info.extras.segments)
    if (s.bytes.size() < 4 || s.bytes.size() > 65537) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  (void)DetectHeifType(bytes);
  (void)IsRgbIccProfile(bytes);
  const int orientation = TiffOrientation(bytes);
  if (orientation < 0 || orientation > 8) __builtin_trap();
  const std::vector<uint8_t> tiff = ExifTiffFromBlock(bytes);
  if (tiff.size() > size || (!tiff.empty() && tiff.size() < 8)) __builtin_trap();
  // The bytes as a photo's Exif block, profile and XMP.
  HeifMetadata raw;
  raw.exif = tiff;
  if (IsRgbIccProfile(bytes)) raw.icc.assign(bytes.begin(), bytes.end());
  raw.xmp.assign(bytes.begin(), bytes.end());
  checkPhotoInfo(raw);
  try {
    HeifImage image = HeifImage::FromBytes(bytes);
    const HeifMetadata& m = image.Metadata();
    if (!Bitmap::SizeAllowed(m.width, m.height) || m.exifOrientation < 0 || m.exifOrientation > 8) __builtin_trap();
    if (!m.icc.empty() && !IsRgbIccProfile(m.icc)) __builtin_trap();
    checkPhotoInfo(m);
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
