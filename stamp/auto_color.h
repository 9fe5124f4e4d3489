#pragma once
// "自動", the text colour chosen from the photo: white over a dark part of
// it, near-black over a bright one.

#include "platform/bitmap.h"
#include "stamp/stamp_draw.h"
#include "stamp/stamp_font.h"

namespace tempoink {

// The colour that stands out most against the pixels of the box (clipped to
// the bitmap; a 24-bit bitmap, or a part of the photo holding the box): the
// one with the higher contrast ratio against their mean luminance. White
// when no pixel of the box lies in the bitmap.
ColorRef AutoTextColor(const Bitmap& pixels, const PixelRect& box);

// For a background or outline set to "自動": white behind dark text,
// near-black behind light text.
ColorRef ContrastingColor(ColorRef text);

}  // namespace tempoink
