#pragma once
// Text rasterised once as coverage and blended into a 24-bit bitmap at any
// offset: the pieces every stamp look is drawn with.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <vector>

#include "platform/bitmap.h"
#include "stamp/stamp_draw.h"
#include "stamp/stamp_font.h"

namespace tempoink {

// A piece of the line drawn in one face.
struct TextRun {
  QFont font;
  QString text;
};

// The coverage of a line (an 8-bit alpha plane, 0..255), with room
// around its cell for glyphs that reach past it (italics, bearings) and for
// a blur to spread into.
struct TextMask {
  QImage coverage;
  int margin = 0;             // the cell's top-left lies at (margin, margin)
  int width = 0, height = 0;  // the cell: advance width by line height
};

// The margin every mask keeps around its cell for a line height.
inline int MaskMargin(int lineHeight) { return lineHeight / 2 + 2; }

// One face: the cell is the face's advance width by its line height.
TextMask RenderTextMask(const QFont& font, const QString& text, int extraMargin = 0);
// Runs side by side on one baseline (`ascent` below the cell's top), in a
// cell `height` high.
TextMask RenderRunsMask(const std::vector<TextRun>& runs, int ascent, int height, int extraMargin = 0);

// The pixels the mask covers, by the top-left of its cell, widened by
// `spread` (a blur's reach) and cut to the mask's image. Empty when it
// covers none.
QRect MaskInk(const TextMask& mask, int spread = 0);

// The mask spread by three box blurs of the radius (close to a Gaussian of
// about that deviation); the margin must leave room for 3 * radius.
TextMask BlurredMask(const TextMask& mask, int radius);

// Blends the colour through the mask (times opacity 0..256) with the cell's
// top-left at (x, y); clipped to the bitmap.
void BlendMask(Bitmap& target, const TextMask& m, int x, int y, QColor colour, int opacity = 256);
// Lightens by the colour through the mask as light does ("screen"): never
// darker than the photo.
void ScreenMask(Bitmap& target, const TextMask& m, int x, int y, QColor colour, int opacity = 256);
// Fills the cell at (x, y), clipped.
void FillCell(Bitmap& target, int x, int y, int width, int height, QColor colour);

}  // namespace tempoink
