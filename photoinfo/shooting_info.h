#pragma once
// What the user sees of a photo information record: the one-line summary of
// its shooting data, and the estimated JPEG quality it was saved with.

#include <cstdint>
#include <string>

#include "photoinfo/dsc_data.h"

namespace tempoink {

// Quality mode, ISO, exposure compensation, shutter, F-number, focal length
// or zoom, flash; each piece only when known. UTF-8.
std::string BuildShootingInfo(const TDscData& d);

// The pieces of that line, without the blank after each; empty when the
// value is unknown: "ISO100", "1/125S" or "1.3S", "F2.8" or "F10", "5.4mm"
// (Exif) or "x5.4" (a zoom factor, the older layouts).
std::string IsoText(const TDscData& d);
std::string ShutterText(const TDscData& d);
std::string FNumberText(const TDscData& d);
std::string FocalText(const TDscData& d);

// 80..100 from the camera's quality mode, else from the compression ratio.
// rawSize = width * height * 3; fileSize > 0.
int32_t EstimateSourceQuality(int64_t rawSize, int64_t fileSize, const TDscData& d);

}  // namespace tempoink
