#pragma once
// Identifies a photo file's camera layout from its first 8192 bytes and
// reads its shooting date and data.

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "photoinfo/dsc_data.h"
#include "photoinfo/head_window.h"
#include "photoinfo/photo_format.h"

namespace tempoink {

class DscReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the detection finds in the window alone, before the file-time
// fallback and the Exif header copy.
struct DscDetection {
  TDscData data;
  // Bytes from the file's start through the end of its Exif segment, when
  // the Exif reader ran; -1 otherwise.
  int64_t exifHeaderSize = -1;
  // File offset of the Exif Orientation value (a 16-bit number in the
  // segment's byte order); -1 without one.
  int64_t orientationAt = -1;
  bool bigEndian = false;
};

// Where the Orientation value lies in the kept Exif header (from its first
// byte), so saving can set it in place.
struct ExifOrientationField {
  int64_t offset = -1;
  bool bigEndian = false;
};

// The detection on a window. `isBmp`: the file name ends in ".BMP" (any case).
DscDetection DetectDscInfo(const HeadWindow& window, bool isBmp);

// True for the kinds whose date is the file's own time.
bool UsesFileTime(uint8_t kind);

// The whole read of a file: one read of the head (the window, and for a
// photo its header segments), the detection on the window, the Exif segment
// wherever it stands among the header segments (its orientation, its date
// where the window could not see it, and the Exif header a save keeps: into
// `exifHeader`, which is emptied when there is no Exif segment), the
// file-time fallback and the kind text. Throws DscReadError when the file
// cannot be opened or read, or is shorter than the Exif header the window
// shows claims.
TDscData ReadDscInfo(const std::string& path, std::vector<uint8_t>* exifHeader = nullptr,
                     ExifOrientationField* orientation = nullptr);
// The same read of a file already in memory (`file` holds it from its first
// byte, at least through its header segments), dated by `fileTime` (the file's
// last-write time as a DOS date-time) where its kind takes the file's time.
// Throws DscReadError, without the path, when the file is shorter than its
// Exif header claims.
TDscData ReadDscInfoFromBytes(std::span<const uint8_t> file, PhotoFormat format, std::optional<TDateTime> fileTime,
                              std::vector<uint8_t>* exifHeader = nullptr, ExifOrientationField* orientation = nullptr);
// The same from a file's first bytes alone (`head`, at least its first 8 KiB
// or the whole file, and through its header segments) and its size.
TDscData ReadDscInfoFromHead(std::span<const uint8_t> head, std::size_t fileSize, PhotoFormat format,
                             std::optional<TDateTime> fileTime, std::vector<uint8_t>* exifHeader = nullptr,
                             ExifOrientationField* orientation = nullptr);

// The extension test shared with the loader: ".BMP" in any letter case.
bool HasBmpExtension(const std::string& path);

}  // namespace tempoink
