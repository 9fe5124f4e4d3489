// libFuzzer target: the dates of a photo's Exif segment and XMP found and
// corrected in place on arbitrary bytes, and dates read from arbitrary
// names. Nothing may change a byte count or read past the bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "output/date_patch.h"
#include "photoinfo/exif_dates.h"
#include "stamp/name_date.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace tempoink;
  const std::vector<uint8_t> original(data, data + size);
  (void)ExifShootingZone(original);
  (void)DateFromFileName(std::string_view(reinterpret_cast<const char*>(data), size));
  (void)ParseClockShift(std::string_view(reinterpret_cast<const char*>(data), size));
  (void)ParseZone(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const DateCorrection& c : {DateCorrection{-(86400 + 9000), 540}, DateCorrection{30, std::nullopt}}) {
    std::vector<uint8_t> header = original;
    std::vector<std::vector<uint8_t>> metadata = {original};
    PatchSavedDates(header, metadata, c, -330);
    std::vector<uint8_t> xmp = original;
    PatchXmpDates(xmp, c, std::nullopt);
    if (header.size() != size || metadata[0].size() != size || xmp.size() != size) __builtin_trap();
  }
  return 0;
}
