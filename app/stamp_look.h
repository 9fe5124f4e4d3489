#pragma once
// How the settings say the stamp looks, as the drawing and the stamp text
// take it.

#include <string>

#include "app/settings.h"
#include "stamp/comment_fields.h"
#include "stamp/stamp_draw.h"
#include "stamp/stamp_text.h"

namespace tempoink {

// The look (coloured, embossed or film), the emboss strength, the palette,
// "自動" for the text colour, the shadow and the film look's LED colour.
StampStyle StampStyleFor(const AppSettings& s);

// The film look's date and time forms, when it is the look.
StampTextLook StampTextLookFor(const AppSettings& s);

// The comment of one photo made ready for the stamp, from the comment as
// the settings and the comment list keep it (UTF-8): its rotation command
// taken off, then with Comment.Fields its fields expanded. The font checks
// (CanShowComment, the face's own glyphs) come after this, the turn after
// the checks.
PreparedComment CommentForStamp(const std::string& comment, const AppSettings& s, const CommentFieldValues& values);

}  // namespace tempoink
