#pragma once
// What a photo's Exif says of the camera beyond the shooting data: maker,
// model and lens, and where it was taken.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "photoinfo/tiff_ifd.h"

namespace tempoink {

inline constexpr uint16_t kTagLensModel = 0xA434;  // Exif IFD
// GPS IFD.
inline constexpr uint16_t kTagGpsLatitudeRef = 0x0001, kTagGpsLatitude = 0x0002, kTagGpsLongitudeRef = 0x0003,
                          kTagGpsLongitude = 0x0004, kTagGpsStatus = 0x0009;

// Degrees, north and east positive.
struct GpsPosition {
  double latitude = 0, longitude = 0;
  bool operator==(const GpsPosition&) const = default;
};

// Texts are UTF-8 without the blanks cameras pad them with; empty when the
// photo does not say.
struct CameraTags {
  std::string make, model, lens;
  std::optional<GpsPosition> gps;
  bool operator==(const CameraTags&) const = default;
};

// Make and Model from IFD0, LensModel from the Exif IFD, the position from
// the GPS IFD (latitude and longitude as three rationals each, with their
// N/S and E/W references). A position the receiver marked void ("V"), with
// a zero denominator or beyond 90 or 180 degrees is left out.
CameraTags ReadCameraTags(const TiffBlock& tiff);

// The same from a JPEG file's first bytes, taken from its first Exif APP1
// segment; nothing found gives empty tags.
CameraTags ReadCameraTagsFromJpeg(std::span<const uint8_t> head);

}  // namespace tempoink
