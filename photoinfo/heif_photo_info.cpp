/*
 * Builds a HEIF photo's record and the JPEG metadata a save of it carries. The Exif block is read
 * the way a JPEG's Exif segment is read, and its copied header gets Orientation 1. The colour
 * profile and the XMP packet become APP2 and APP1 segments.
 */
#include "photoinfo/heif_photo_info.h"

#include "photoinfo/exif_segment.h"
#include "photoinfo/jpeg_metadata.h"

namespace tempoink {

HeifPhotoInfo ReadHeifPhotoInfo(const HeifMetadata& m, std::optional<TDateTime> fileTime) {
  HeifPhotoInfo info;
  TDscData& record = info.record;
  record.Kind = kKindHeifNoDate;
  if (!m.exif.empty()) {
    std::optional<JpegExif> exif = JpegExifFromTiff(m.exif);
    // When no JPEG header can be built from the block, the block is still read for the record.
    const ExifRead read = exif ? exif->read : ReadExifTiff(m.exif);
    record = read.data;
    record.Kind = read.data.Kind == kKindExif ? kKindHeif : kKindHeifNoDate;
    if (exif) {
      info.exifHeader = std::move(exif->header);
      if (read.orientationAt >= 0) {
        info.orientationField = {read.orientationAt, read.bigEndian};
        SetExifOrientation(info.exifHeader, static_cast<std::size_t>(read.orientationAt), read.bigEndian, 1);
      }
    }
  }
  // With no file time given, a record dated by file time gets ShotDate 0.
  if (UsesFileTime(record.Kind)) record.ShotDate = fileTime.value_or(0);
  record.KindText = DscKindTexts[record.Kind];

  std::vector<std::vector<uint8_t>> segments = IccProfileSegments(m.icc);
  // An empty or oversized packet gives no segment and is skipped.
  if (std::vector<uint8_t> xmp = XmpSegment(m.xmp); !xmp.empty()) segments.push_back(std::move(xmp));
  info.extras = ExtrasOfSegments(segments);
  return info;
}

}  // namespace tempoink
