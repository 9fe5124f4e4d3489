#include "photoinfo/camera_tags.h"

#include <cmath>
#include <cstring>

#include "photoinfo/jpeg_metadata.h"
#include "platform/sjis.h"

namespace tempoink {
namespace {

// A camera's text as UTF-8: cut at the padding blanks, control characters
// left out. Most cameras write ASCII; a text that is not UTF-8 is read as
// code page 932, as Japanese cameras wrote it.
std::string cameraText(const TiffBlock& tiff, std::optional<std::size_t> ifd, uint16_t tag) {
  if (!ifd) return {};
  const std::optional<TiffEntry> e = tiff.Find(*ifd, tag);
  if (!e) return {};
  std::optional<std::string> raw = tiff.Ascii(*e);
  if (!raw) return {};
  std::string text;
  for (char c : *raw)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) text += c;
  if (!IsValidUtf8(text)) text = SjisToUtf8(text);
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Degrees, minutes and seconds as three rationals; nothing when one is
// missing or has a zero denominator.
std::optional<double> degrees(const TiffBlock& tiff, std::size_t gps, uint16_t tag) {
  const std::optional<TiffEntry> e = tiff.Find(gps, tag);
  if (!e || e->count < 3) return std::nullopt;
  double value = 0, unit = 1;
  for (uint32_t i = 0; i < 3; ++i, unit *= 60) {
    const std::optional<TiffBlock::Fraction> f = tiff.Rational(*e, i);
    if (!f || f->denominator == 0) return std::nullopt;
    value += static_cast<double>(f->numerator) / static_cast<double>(f->denominator) / unit;
  }
  return value;
}

std::optional<char> reference(const TiffBlock& tiff, std::size_t gps, uint16_t tag) {
  const std::optional<TiffEntry> e = tiff.Find(gps, tag);
  if (!e) return std::nullopt;
  const std::optional<std::string> text = tiff.Ascii(*e);
  if (!text || text->empty()) return std::nullopt;
  return (*text)[0];
}

std::optional<GpsPosition> gpsPosition(const TiffBlock& tiff, std::optional<std::size_t> ifd0) {
  if (!ifd0) return std::nullopt;
  const std::optional<std::size_t> gps = tiff.SubIfd(*ifd0, kTagGpsIfdPointer);
  if (!gps) return std::nullopt;
  if (reference(tiff, *gps, kTagGpsStatus) == 'V') return std::nullopt;
  std::optional<double> lat = degrees(tiff, *gps, kTagGpsLatitude);
  std::optional<double> lon = degrees(tiff, *gps, kTagGpsLongitude);
  if (!lat || !lon || !std::isfinite(*lat) || !std::isfinite(*lon) || *lat < 0 || *lat > 90 || *lon < 0 || *lon > 180)
    return std::nullopt;
  // Without a reference the hemisphere is unknown: the position is not used.
  const std::optional<char> ns = reference(tiff, *gps, kTagGpsLatitudeRef);
  const std::optional<char> ew = reference(tiff, *gps, kTagGpsLongitudeRef);
  if (!ns || !ew || (*ns != 'N' && *ns != 'S') || (*ew != 'E' && *ew != 'W')) return std::nullopt;
  return GpsPosition{*ns == 'S' ? -*lat : *lat, *ew == 'W' ? -*lon : *lon};
}

}  // namespace

CameraTags ReadCameraTags(const TiffBlock& tiff) {
  CameraTags tags;
  const std::optional<std::size_t> ifd0 = tiff.Ifd0();
  if (!ifd0) return tags;
  tags.make = cameraText(tiff, ifd0, kTagMake);
  tags.model = cameraText(tiff, ifd0, kTagModel);
  tags.lens = cameraText(tiff, tiff.SubIfd(*ifd0, kTagExifIfdPointer), kTagLensModel);
  tags.gps = gpsPosition(tiff, ifd0);
  return tags;
}

CameraTags ReadCameraTagsFromJpeg(std::span<const uint8_t> head) {
  static constexpr uint8_t kExifId[6] = {'E', 'x', 'i', 'f', 0, 0};
  for (const JpegSegment& s : ListJpegSegments(head)) {
    // Marker (2), length (2), "Exif\0\0" (6), then the TIFF structure.
    if (s.marker != 0xE1 || s.size < 4 + sizeof kExifId + 8) continue;
    const std::span<const uint8_t> body = head.subspan(s.offset + 4, s.size - 4);
    if (std::memcmp(body.data(), kExifId, sizeof kExifId) != 0) continue;
    return ReadCameraTags(TiffBlock(body.subspan(sizeof kExifId)));
  }
  return {};
}

}  // namespace tempoink
