#pragma once
// The state one detection run shares between the layout readers.

#include <cstdint>
#include <optional>
#include <string>

#include "photoinfo/dsc_data.h"
#include "photoinfo/head_window.h"

namespace tempoink {

struct ReadingState {
  explicit ReadingState(const HeadWindow& w) : window(w) {}

  const HeadWindow& window;
  TDscData record;
  bool recognised = false;
  bool bigEndian = false;
  // Date parts, each kept as the low 16 bits of what the file says.
  uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int64_t exifHeaderSize = -1;
  // File offset of the Orientation tag's value in IFD0; -1 without one.
  int64_t orientationAt = -1;

  void clearDateParts() { year = month = day = hour = minute = second = 0; }
  // The day count of the six parts; 0 when they are no valid date and time.
  TDateTime dateFromParts() const;
  // ReadNumberAt truncated to a date part.
  uint16_t datePartAt(int64_t offset) const;
};

// The Exif reader's walk over a TIFF structure that starts at `tiff` in
// `bytes`: IFD0 (for the Exif IFD pointer and the Orientation tag) and the
// Exif IFD, into a record that starts as given; sets Kind 0, or 1 without a
// valid DateTimeOriginal. Offsets it keeps count from the start of `bytes`.
struct ExifWalk {
  TDscData record;
  bool bigEndian = false;
  int64_t orientationAt = -1;  // the Orientation value (a 16-bit number); -1 without one
  uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
void WalkExifTiff(const ByteView& bytes, int64_t tiff, ExifWalk& walk);

// Layout readers, each called by the detection when its signature is found.
void ReadExif(ReadingState& s, int64_t exifPos);
void ReadSyTextBlock(ReadingState& s);
void ReadCiffHeap(ReadingState& s);
void ReadQvciBlock(ReadingState& s);
void ReadKyoceraBlock(ReadingState& s);
void ReadDateTimeTextBlock(ReadingState& s);

// APEX conversions shared by the Exif and CIFF readers; nothing when the
// result does not fit its 32-bit field (the field then keeps its value).
std::optional<int32_t> ShutterUsFromApex(double tv);   // 1000000 / 2^Tv, rounded
std::optional<int32_t> FNumberX10FromApex(double av);  // sqrt(2)^Av * 10, rounded
// Assigns a value that fits; leaves the field alone otherwise.
inline void SetIfFits(int32_t& field, std::optional<int32_t> value) {
  if (value) field = *value;
}
// "+0.33EV", "-1.00EV", or "±0EV" when it rounds to zero.
std::string ExposureBiasText(double value);

// Limits an IFD or CIFF directory walk to the entries that can lie in the
// window: entries past its end read as zeros and are ignored anyway, so a
// count taken from the file can never make the walk run long.
inline bool EntryPastWindow(int64_t entryOffset) { return entryOffset >= HeadWindow::kSize; }

}  // namespace tempoink
