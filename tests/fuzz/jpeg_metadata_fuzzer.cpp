// libFuzzer target: what a JPEG save keeps of a source: the Exif segment
// found and read whole, the APPn segments and the trailer collected (MPF
// index, AFCP offsets, XMP announcements), the header turned (its thumbnail
// decoded and encoded again) and the file composed around a picture.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "output/jpeg_save_metadata.h"
#include "photoinfo/exif_segment.h"
#include "photoinfo/jpeg_extras.h"
#include "platform/jpeg_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace tempoink;
  const std::span<const uint8_t> file(data, size);
  const ExifRead bare = ReadExifTiff(file);
  if (bare.orientationAt >= static_cast<int64_t>(size)) __builtin_trap();
  const std::optional<JpegExif> exif = ReadJpegExif(file);
  ExifOrientationField field;
  if (exif) {
    const int64_t at = exif->read.orientationAt;
    if (at >= 0 && static_cast<std::size_t>(at) + 2 > exif->header.size()) __builtin_trap();
    field = {at, exif->read.bigEndian};
    (void)MendWithExif(TDscData{}, exif->read);
  }
  const JpegExtras extras = CollectJpegExtras(file);
  if (extras.pictureEnd > size || !extras.trailer || extras.trailer->size() != size - extras.pictureEnd)
    __builtin_trap();

  static const std::vector<uint8_t> encoded = EncodeJpeg(Bitmap(16, 16, 24), 80);
  const std::vector<uint8_t> none;
  for (const int transform : {1, 6}) {
    const JpegSaveOptions options{true, true, transform == 1 ? 0 : 1, transform};
    const JpegSaveMetadata m = PlanJpegSaveMetadata(
        exif ? std::span<const uint8_t>(exif->header) : std::span<const uint8_t>(none), field, extras, options);
    const std::vector<uint8_t> out = ComposeJpegFile(m, encoded).bytes();
    if (out.size() < encoded.size() || out[0] != 0xFF || out[1] != 0xD8) __builtin_trap();
    // A kept index still finds every picture it lists.
    if (m.mpf && m.absoluteOffsets.empty() && !CollectJpegExtras(out).mpf) __builtin_trap();
  }
  return 0;
}
