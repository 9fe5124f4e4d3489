#pragma once
// The photo information record: which camera layout a photo file has, its
// shooting date and a few shooting data.

#include <cstdint>
#include <string>

#include "platform/date_time.h"

namespace tempoink {

// Layout codes, indexes into DscKindTexts.
enum DscKind : uint8_t {
  kKindExif = 0,
  kKindExifNoDate = 1,
  kKindSy = 2,
  kKindSyNoDate = 3,
  kKindCiff = 4,
  kKindCiffNoDate = 5,
  kKindKyocera = 6,
  kKindKyoceraNoDate = 7,  // reserved: no reader sets it
  kKindQvci = 8,
  kKindQvciNoDate = 9,
  kKindNec = 10,
  kKindNecNoDate = 11,
  kKindJfifNoDate = 12,
  kKindUnknown = 13,
  kKindBmp = 14,
};

inline constexpr int kDscKindCount = 15;
extern const char* const DscKindTexts[kDscKindCount];

// Texts are UTF-8.
struct TDscData {
  uint8_t Kind = kKindUnknown;
  TDateTime ShotDate = 0;
  int32_t ShutterUs = 0;   // exposure time in microseconds
  int32_t FNumberX10 = 0;  // F-number times ten
  int32_t FocalX10 = 0;    // focal length (Exif kinds) or zoom factor, times ten
  int32_t Flash = -1;      // 0 did not fire, > 0 fired, < 0 unknown
  int32_t Iso = 0;
  std::string ExposureBias;
  std::string Quality;
  std::string KindText = DscKindTexts[kKindUnknown];
  // The Exif Orientation tag (1 to 8; 0 without one): how the stored pixels
  // are to be turned or mirrored to stand upright.
  int32_t Orientation = 0;

  bool operator==(const TDscData&) const = default;
};

// "±0EV" (U+00B1).
inline constexpr const char* kPlusMinusZeroEv =
    "\xC2\xB1"
    "0EV";

}  // namespace tempoink
