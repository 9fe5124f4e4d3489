/*
 * Turns stored settings into the stamp's drawing style, the film-look text flags and the prepared
 * comment, each function only reading the settings and passing values on.
 */
#include "app/stamp_look.h"

namespace tempoink {

StampStyle StampStyleFor(const AppSettings& s) {
  StampStyle style;
  style.look = s.FontStyle2Page;
  style.emboss = s.FontEmboss;
  style.palette = s.Palette;
  // Text colour is automatic only when its slot is exactly kSlotAuto.
  style.autoColor = s.FontColor == kSlotAuto;
  style.shadow = s.FontShadow;
  style.filmColor = s.Palette[ClampFilmColorSlot(s.FontFilmColor)];
  return style;
}

StampTextLook StampTextLookFor(const AppSettings& s) {
  return {s.FontStyle2Page == StampLook::Film, s.FontFilmDateOrder};
}

PreparedComment CommentForStamp(const std::string& comment, const AppSettings& s, const CommentFieldValues& values) {
  return PrepareComment(comment, s.CommentFields, values);
}

}  // namespace tempoink
