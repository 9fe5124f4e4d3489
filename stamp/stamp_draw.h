#pragma once
// Drawing one line of stamp text into a 24-bit bitmap: coloured (body,
// optional background cell, one-pixel outline and drop shadow), embossed (a
// relief that brightens and darkens the photo underneath) or as a film
// camera's date back printed it.

#include <cstddef>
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
  // The text colour is "自動": white or near-black, chosen where it is drawn
  // from the pixels under the text's cell (the font's colour is not used).
  bool autoColor = false;
  bool shadow = false;  // coloured look: a soft shadow down and right
  ColorRef filmColor = kAmber;
  std::string segmentFamily = kSevenSegmentFamily;  // the film look's digits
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
// Measures UTF-8 text.
TextExtent MeasureText(const StampFont& font, const std::string& text);

// Draws text with the top-left of its cell at (x, y). Other depths than 24
// bits are brought to 24 bits first. The film look draws the whole text as
// its date (see DrawStampPlan for a line with more).
void DrawStamp(const std::string& text, Bitmap& target, const StampFont& font, int backSlot, int aroundSlot, int x,
               int y, const StampStyle& style);
// A background or outline slot of "自動" takes the colour that stands
// against the font's colour.
void DrawColorStamp(const std::string& text, Bitmap& target, const StampFont& font, int backSlot, int aroundSlot, int x,
                    int y, const StampPalette& palette, bool shadow = false);
void DrawEmbossStamp(const std::string& text, Bitmap& target, const StampFont& font, int x, int y, int strength);

// A stamp as it was placed: enough to draw it again, on the whole photo or on
// a part of it.
struct StampPlan {
  std::string text;
  StampFont font;
  int backSlot = 16, aroundSlot = 16;
  int x = 0, y = 0;
  StampStyle style;
  // The film look: the bytes of `text` (UTF-8) that are the date and time
  // (the rest, a comment or the shooting line, is drawn in the chosen font).
  std::size_t segmentBegin = 0, segmentLength = std::string::npos;
};
// Draws the plan into a target whose top-left is the photo's pixel
// (offsetX, offsetY): the whole photo, or a part holding StampBounds. A
// text colour still "自動" is chosen from the target's pixels under the
// text, so the part must hold them.
void DrawStampPlan(const StampPlan& plan, Bitmap& target, int offsetX = 0, int offsetY = 0);

// The text's cell where the body is drawn (one pixel in from x, y): the box
// whose pixels choose the "自動" colour.
PixelRect StampTextBox(const StampPlan& plan);

// Chooses a "自動" text colour once, from the pixels of the photo (or of a
// part of it whose top-left is the photo's pixel offsetX, offsetY), and
// keeps it in the plan, so every later drawing of the plan is alike. With
// no pixels the plan stays as it is, for its drawing to choose.
void ResolveAutoColor(StampPlan& plan, const Bitmap& pixels, int offsetX = 0, int offsetY = 0);

// The width and height of the line as the plan's look draws it (the film
// look draws its digits in another face).
TextExtent MeasureStamp(const StampPlan& plan);

// The part of the target that drawing the stamp may change (it may reach
// past the target's edges): outline, shadow and halo included.
PixelRect StampBounds(const StampPlan& plan);

}  // namespace tempoink
