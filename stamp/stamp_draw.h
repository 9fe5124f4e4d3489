#pragma once
// Drawing one line of stamp text into a 24-bit bitmap: coloured (body,
// optional background cell and one-pixel outline) or embossed (a relief that
// brightens and darkens the photo underneath).

#include <string>

#include "platform/bitmap.h"
#include "platform/pixel_rect.h"
#include "stamp/stamp_choices.h"
#include "stamp/stamp_font.h"

class QColor;
class QFont;

namespace tempoink {

struct StampStyle {
  StampLook look = StampLook::Coloured;
  int emboss = 5;  // relief strength 1..9
  StampPalette palette;
};

// A colour value as Qt's colour, and back.
QColor ToQColor(ColorRef color);
ColorRef ToColorRef(const QColor& color);

// The font as drawn: its em size in pixels at 96 dots per inch.
QFont MakeQFont(const StampFont& font);

struct TextExtent {
  int width = 0;   // advance width
  int height = 0;  // the font's full line height
};
// Measures single-byte text (read by the font's character set).
TextExtent MeasureText(const StampFont& font, const std::string& text);

// Draws text with the top-left of its cell at (x, y). Other depths than 24
// bits are brought to 24 bits first.
void DrawStamp(const std::string& text, Bitmap& target, const StampFont& font, int backSlot, int aroundSlot, int x,
               int y, const StampStyle& style);
void DrawColorStamp(const std::string& text, Bitmap& target, const StampFont& font, int backSlot, int aroundSlot, int x,
                    int y, const StampPalette& palette);
void DrawEmbossStamp(const std::string& text, Bitmap& target, const StampFont& font, int x, int y, int strength);

// A stamp as it was placed: enough to draw it again, on the whole photo or on
// a part of it.
struct StampPlan {
  std::string text;
  StampFont font;
  int backSlot = 16, aroundSlot = 16;
  int x = 0, y = 0;
  StampStyle style;
};
void DrawStampPlan(const StampPlan& plan, Bitmap& target, int offsetX = 0, int offsetY = 0);

// The part of the target that drawing the stamp may change (it may reach
// past the target's edges).
PixelRect StampBounds(const StampPlan& plan);

}  // namespace tempoink
