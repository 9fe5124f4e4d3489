#pragma once
// Composing the stamp line and placing it on the photo.

#include <cstddef>
#include <string>

#include "stamp/stamp_choices.h"

namespace tempoink {

// True when the font's character set can show the UTF-8 comment: always
// for Shift-JIS fonts; for others only when code page 932 writes none of
// its characters with a double-byte code (bytes 0x81 to 0x9F, 0xE0 to
// 0xEF; half-width katakana are single bytes and pass), save characters
// the Western code page 1252 writes too ("°", "±"). Whether the face itself
// has the glyphs is another question (stamp/stamp_face.h).
bool CanShowComment(const std::string& comment, int charset);

enum class RotationCommand { None, Right, Left };

// A comment of two or more characters starting with "%" asks for a turn:
// "%R" right, "%" and anything else left. The two characters (and a "," right
// after them) are taken off the comment.
RotationCommand TakeRotationCommand(std::string& comment);

// The stamp line (UTF-8) from the date text, the shooting information (when
// asked for) and the comment, by the corner: right-hand corners put the
// comment first. The shooting line's "±" is U+00B1 whatever the font, so a
// Western face draws its own plus-minus sign.
std::string ComposeStampLine(const std::string& stampText, bool withShootingInfo, const std::string& shootingInfo,
                             const std::string& comment, StampCorner corner);
// The same line, with where the date-and-time text stands in it, in bytes
// of the UTF-8 line (length 0 when the comment replaced it): the film look
// draws that text in its seven-segment face (StampPlan::segmentBegin,
// segmentLength).
struct StampLine {
  std::string text;
  std::size_t stampTextBegin = 0, stampTextLength = 0;
};
StampLine ComposeStampLineParts(const std::string& stampText, bool withShootingInfo, const std::string& shootingInfo,
                                const std::string& comment, StampCorner corner);

// n + 1 blanks for an italic font, n = width of "0" / width of " ", at most 4.
std::string ItalicPadding(int zeroWidth, int blankWidth);

struct Margins {
  int mx = 0, my = 0;
};
// unit 0: h0 and h0 / 3; 1: half character heights; 2: millimetres on a print.
Margins StampMargins(int unit, int h0, int lrChar, int tbChar, int lrMm, int tbMm, int pixelsPerCm);

struct Point {
  int x = 0, y = 0;
};
// Top-left of the stamp line for a corner, or the centre (where the margins
// are not used).
Point StampPosition(StampCorner corner, int width, int height, int textWidth, int h0, Margins m);

}  // namespace tempoink
