#pragma once
// The face a stamp is drawn in. The settings keep the face the user chose
// (by default "Arial Black"); where no installed face has that name, the
// stamp is drawn in a bold face that can write Japanese, the one the font
// configuration gives for ":lang=ja:weight=bold", with the character set
// that face supports (128 when it covers Japanese). So a Japanese comment
// stamps on a machine without the chosen face, and the settings still hold
// the user's choice for a machine that has it.

#include <string>

#include "stamp/stamp_font.h"

namespace tempoink {

// The bold face that stands in for a missing one, as the request the
// font configuration answers.
inline constexpr const char* kSubstituteFacePattern = ":lang=ja:weight=bold";

// True when an installed face has the family name (in any of the
// languages a face names itself in).
bool StampFaceInstalled(const std::string& family);

// The font as the stamp is drawn: the font itself when its face is
// installed; otherwise the substitute's family and character set, bold,
// with the font's size, height, other style bits and colour. A machine
// without any face keeps the font as it is.
StampFont DrawnStampFont(const StampFont& configured);

// The characters of the UTF-8 text that the font's own face (the one Qt
// draws the font in, without falling back to other faces) has no glyph
// for, each once, in their order; controls and format characters, which
// draw nothing, are not counted.
std::string MissingGlyphs(const StampFont& font, const std::string& text);

}  // namespace tempoink
