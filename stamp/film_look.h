#pragma once
// The film look: the date as a film camera's date back printed it, in
// seven-segment digits glowing in the LEDs' colour (amber by default) with
// a soft halo; what a seven-segment face cannot show (the apostrophe, a
// comment, the shooting line) in the chosen font, in the same colour.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "stamp/stamp_font.h"
#include "stamp/text_mask.h"

namespace tempoink {

// Whether the font database holds the face.
bool FaceInstalled(const std::string& family);
// What to tell the user when the seven-segment face is missing; empty when
// it is installed. The digits are then drawn in the chosen font.
std::string SevenSegmentFaceNote(const std::string& family = kSevenSegmentFamily);

struct FilmLook {
  ColorRef color = kAmber;
  // The bytes of the text that are the date and time, drawn in the
  // seven-segment face where it has the character (digits, blanks, ":",
  // "-", "."); the rest of the text is drawn in the chosen font.
  std::size_t segmentBegin = 0, segmentLength = std::string::npos;
  std::string family = kSevenSegmentFamily;
};

// The line cut into runs of the seven-segment face and the chosen font.
// `text` is UTF-8; the segment's bounds lie between its characters.
std::vector<TextRun> FilmRuns(const std::string& text, const StampFont& font, const FilmLook& look);

// The halo's blur radius for a line height; the halo reaches three radii.
int FilmHaloRadius(int lineHeight);

// The line's cell: the runs' advance widths by the chosen font's height.
struct FilmExtent {
  int width = 0, height = 0;
};
FilmExtent MeasureFilmText(const std::string& text, const StampFont& font, const FilmLook& look);

// The pixels DrawFilmStamp may change, by the top-left of its reference
// cell (the glyphs drawn one in from it, and their halo).
QRect FilmInk(const std::string& text, const StampFont& font, const FilmLook& look);

// Draws the line with the top-left of its reference cell at (x, y): the
// glyphs at (x + 1, y + 1), as the coloured look draws its body.
void DrawFilmStamp(const std::string& text, Bitmap& target, const StampFont& font, int x, int y, const FilmLook& look);

}  // namespace tempoink
