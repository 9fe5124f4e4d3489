#pragma once
// The photo information of a HEIF or AVIF photo, read from its Exif block
// as a JPEG's Exif segment is read, and what a JPEG save of it carries: the
// Exif header, the colour profile and the XMP packet as JPEG segments.

#include <cstdint>
#include <optional>
#include <vector>

#include "photoinfo/dsc_data.h"
#include "photoinfo/jpeg_extras.h"
#include "photoinfo/read_dsc_info.h"
#include "platform/heif_metadata.h"

namespace tempoink {

struct HeifPhotoInfo {
  // Kind "HEIF" with a valid DateTimeOriginal, "HF-ND" (dated by the file's
  // time) without one or without an Exif block. Orientation is the Exif
  // tag as the file has it: reported, never applied (the container stands
  // the picture upright).
  TDscData record;
  // SOI and an APP1 Exif segment around the Exif block, its Orientation
  // already 1 (the decoded pixels are upright); empty without a block or
  // with one too large for a segment.
  std::vector<uint8_t> exifHeader;
  ExifOrientationField orientationField;
  // The colour profile (APP2 chunks) and the XMP packet (APP1).
  JpegExtras extras;
};

HeifPhotoInfo ReadHeifPhotoInfo(const HeifMetadata& metadata, std::optional<TDateTime> fileTime);

}  // namespace tempoink
