#include "app/stamp_look.h"

#include "platform/sjis.h"

namespace tempoink {

StampStyle StampStyleFor(const AppSettings& s) {
  StampStyle style;
  style.look = s.FontStyle2Page;
  style.emboss = s.FontEmboss;
  style.palette = s.Palette;
  style.autoColor = s.FontColor == kSlotAuto;
  style.shadow = s.FontShadow;
  style.filmColor = s.Palette[ClampFilmColorSlot(s.FontFilmColor)];
  return style;
}

StampTextLook StampTextLookFor(const AppSettings& s) {
  return {s.FontStyle2Page == StampLook::Film, s.FontFilmDateOrder};
}

PreparedComment CommentForStamp(const std::string& sjisComment, const AppSettings& s,
                                const CommentFieldValues& values) {
  if (!s.CommentFields) return PrepareComment(sjisComment, false, values);
  PreparedComment prepared = PrepareComment(SjisToUtf8(sjisComment), true, values);
  prepared.text = CommentToStampBytes(prepared.text, s.Font.Charset);
  return prepared;
}

}  // namespace tempoink
