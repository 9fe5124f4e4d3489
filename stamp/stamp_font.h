#pragma once
// The colours and the font a stamp is drawn with.

#include <array>
#include <cstdint>
#include <string>

namespace tempoink {

// Colour values: red in the low byte, then green, then blue.
using ColorRef = uint32_t;
inline constexpr ColorRef Rgb(uint8_t r, uint8_t g, uint8_t b) { return r | (g << 8) | (b << 16); }

inline constexpr int kPaletteSize = 21;
inline constexpr int kSlotWhite = 15;
inline constexpr int kSlotNone = 16;  // "透明": no background, no outline
inline constexpr int kSlotCustom1 = 17;
inline constexpr int kSlotCustom2 = 18;
// "自動": for the text, white or near-black by the photo under it; for the
// background and the outline, the one of the two that stands against the
// text. Its stored value is never drawn.
inline constexpr int kSlotAuto = 19;
// "琥珀": the amber of a film camera's date LEDs.
inline constexpr int kSlotAmber = 20;

inline constexpr ColorRef kAutoLight = Rgb(0xFF, 0xFF, 0xFF);
inline constexpr ColorRef kAutoDark = Rgb(0x1E, 0x1E, 0x1E);
inline constexpr ColorRef kAmber = Rgb(0xFF, 0x9A, 0x22);

// The film look's seven-segment face (Debian's fonts-dseg).
inline constexpr const char* kSevenSegmentFamily = "DSEG7 Classic";

// A real colour (not "透明" or "自動"), as the text or the film look's LEDs
// may take.
inline constexpr bool IsPlainColorSlot(int slot) {
  return slot >= 0 && slot < kPaletteSize && slot != kSlotNone && slot != kSlotAuto;
}

// The 16 standard colours, "透明", the two custom colours, "自動" and amber.
struct StampPalette {
  std::array<ColorRef, kPaletteSize> colors;
  StampPalette();
  ColorRef operator[](int slot) const { return colors.at(static_cast<std::size_t>(slot)); }
};

// The font the stamp is drawn with. Name is UTF-8.
struct StampFont {
  std::string Name = "Arial Black";
  int32_t Charset = 0;  // 0 ANSI, 128 Shift-JIS
  int32_t Style = 0;    // 1 bold, 2 italic, 4 underline, 8 strike-out
  int32_t Size = 12;    // points
  // Pixels: negative is the character height without internal leading (the
  // em size), positive the whole cell height; 0 means "from Size".
  int32_t Height = 0;
  ColorRef Color = Rgb(0xFF, 0xFF, 0xFF);

  // Sets the character height in pixels; the size in points follows it, as
  // at 96 dots per inch.
  void SetCharHeight(int32_t pixels);
  // The em size in pixels at 96 dots per inch.
  int32_t EmPixels() const;
};

inline constexpr int32_t kShiftJisCharset = 128;
inline constexpr int32_t kStyleBold = 1, kStyleItalic = 2, kStyleUnderline = 4, kStyleStrikeOut = 8;

}  // namespace tempoink
