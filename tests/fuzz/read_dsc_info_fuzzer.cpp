// libFuzzer target: the layout detection and every reader on an arbitrary
// file head, the Exif segment read whole from it, with the shooting line and
// the quality estimate built from the record, and the camera's maker, model,
// lens and position.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "photoinfo/camera_tags.h"
#include "photoinfo/exif_segment.h"
#include "photoinfo/read_dsc_info.h"
#include "photoinfo/shooting_info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace tempoink;
  const HeadWindow window(data, size);
  for (bool isBmp : {false, true}) {
    const DscDetection found = DetectDscInfo(window, isBmp);
    if (found.data.Kind >= kDscKindCount) __builtin_trap();
    if (found.exifHeaderSize >= 0 && found.exifHeaderSize > 128 + 65535) __builtin_trap();
    const std::string line = BuildShootingInfo(found.data);
    const int32_t q = EstimateSourceQuality(static_cast<int64_t>(size) * 3, size + 1, found.data);
    if (q < 80 || q > 100) __builtin_trap();
    (void)line;
    if (const std::optional<JpegExif> exif = ReadJpegExif(std::span<const uint8_t>(data, size))) {
      const TDscData mended = MendWithExif(found.data, exif->read);
      if (mended.Kind >= kDscKindCount) __builtin_trap();
      if (exif->read.orientationAt >= static_cast<int64_t>(exif->header.size())) __builtin_trap();
    }
  }
  const CameraTags tags = ReadCameraTagsFromJpeg({data, size});
  if (tags.gps && (std::abs(tags.gps->latitude) > 90 || std::abs(tags.gps->longitude) > 180)) __builtin_trap();
  return 0;
}
