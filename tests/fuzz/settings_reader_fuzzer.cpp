// libFuzzer target: a hand-edited settings file read as the program reads it,
// then the arithmetic the settings feed (stamp sizes, margins, positions) on
// the smallest and largest photos, which must never overflow.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/document_state.h"
#include "app/settings.h"
#include "platform/ini_file.h"
#include "stamp/stamp_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace tempoink;
  const IniFile ini("/nonexistent/Tempoink.ini", std::string(reinterpret_cast<const char*>(data), size));
  const AppSettings s = ReadSettings(ini, "/program/", ScreenSize{});
  const int32_t naming = ChoiceIndex(s.FileSaveFileName), quality = ChoiceIndex(s.JpegQuality);
  if (naming < 0 || naming > 2 || quality < 0 || quality > 4) __builtin_trap();
  if (s.FontEmboss < 1 || s.FontEmboss > 9) __builtin_trap();
  for (int side : {1, 65535}) {
    const int32_t serviceHeight = ServiceFontHeightFor(side, s.FontServiceSize);
    const int32_t perCm = PixelsPerCmFor(side);
    StampFont font = s.Font;
    if (s.FontSizeSelect == 1) font.SetCharHeight(serviceHeight);
    const int h0 = font.EmPixels() * 3 / 2 + 1;
    const Margins m = StampMargins(s.DateTimeMaginUnit, h0, s.DateTimeLrChar, s.DateTimeTbChar, s.DateTimeLrMm,
                                   s.DateTimeTbMm, perCm);
    const int textWidth = h0 * 40;
    const Point at = StampPosition(s.DateTimePosition, side, side, textWidth, h0, m);
    (void)at;
  }
  return 0;
}
