#include "app/photo_stamp.h"

#include <cmath>
#include <new>

#include "app/messages.h"
#include "output/rotation.h"
#include "photoinfo/shooting_info.h"
#include "stamp/stamp_draw.h"
#include "stamp/stamp_face.h"
#include "stamp/stamp_text.h"

namespace tempoink {

void MakeStampText(DocumentState& doc, const AppSettings& s, const StampMoments& moments, std::string& timePattern) {
  std::string kindText, label;
  doc.ShootingInfoText.clear();
  if (doc.Loaded) {
    kindText = doc.CurrentDscData.KindText;
    doc.ShootingInfoText = BuildShootingInfo(doc.CurrentDscData);
  }
  TDateTime moment = 0;
  switch (s.DateTimeWhen) {
    case DateSource::FileTime:
      if (doc.Loaded) {
        moment = doc.FileTime.value_or(0);
        label = "ﾌｧｲﾙ時刻";
      }
      break;
    case DateSource::Embedded:
      if (doc.Loaded) {
        moment = doc.CurrentDscData.ShotDate;
        label = kindText.find("ND") != std::string::npos ? "ﾌｧｲﾙ時刻" : "埋込時刻";
      }
      break;
    case DateSource::Pickers: {
      // The date of the date picker and the time of day of the time picker.
      const double day = std::trunc(moments.pickerDate);
      const double time = std::fabs(moments.pickerTime - std::trunc(moments.pickerTime));
      moment = day < 0 ? day - time : day + time;
      label = "指定時刻";
      break;
    }
    default:
      moment = moments.now;
      label = "現在時刻";
      break;
  }
  doc.StampDate = moment;
  doc.StampLabel = label;
  doc.StampText = ComposeStampText(s.DateTimeDateFormat, s.DateTimeTimeFormat, s.DateTimeSecond, moment, timePattern);
}

std::string ChooseComment(CommentChoice choice, const std::string& common, const CommentList& list, int position) {
  switch (choice) {
    case CommentChoice::Common:
      return common;
    case CommentChoice::List:
      return list.CommentAt(position);
    default:
      return {};
  }
}

std::optional<Failure> CommentFontFailure(const std::string& comment, const StampFont& drawn) {
  if (!CanShowComment(comment, drawn.Charset))
    return Failure{FailureKind::CommentFont, msg::kCommentFont,
                   "the stamp font cannot draw the comment (it has Japanese characters; choose a Japanese font)"};
  const std::string missing = MissingGlyphs(drawn, comment);
  if (!missing.empty())
    return Failure{FailureKind::CommentFont, msg::kCommentFont,
                   "the stamp font \"" + drawn.Name + "\" has no glyph for \"" + missing + "\" in the comment"};
  return std::nullopt;
}

std::optional<Failure> CommentsFontFailure(const AppSettings& s, const CommentList& list) {
  const StampFont drawn = DrawnStampFont(s.Font);
  if (s.CommentSelect == CommentChoice::Common) return CommentFontFailure(s.CommentComMessage, drawn);
  if (s.CommentSelect == CommentChoice::List) {
    // Every character the list's comments hold, checked once.
    std::string all;
    for (const std::string& c : list.Comments()) {
      if (!CanShowComment(c, drawn.Charset)) return CommentFontFailure(c, drawn);
      all += c;
    }
    return CommentFontFailure(all, drawn);
  }
  return std::nullopt;
}

Result<StampComment> PrepareComment(std::string comment, const StampFont& drawn) {
  if (std::optional<Failure> refused = CommentFontFailure(comment, drawn)) return *refused;
  StampComment prepared;
  prepared.turn = TakeRotationCommand(comment);
  prepared.text = std::move(comment);
  return prepared;
}

bool TurnPhoto(DocumentState& doc, bool clockwise, bool keepSourceCopy,
               const std::function<void(int y, int h)>& rowStarted) {
  Bitmap& photo = keepSourceCopy ? doc.SourceBitmap : doc.WorkBitmap;
  bool turned = photo.empty();  // without pixels, only the record of turns changes
  bool enoughMemory = true;
  try {
    const int h = photo.Height();
    if (!photo.empty()) {
      RotateBitmap(photo, clockwise, [&](int y) {
        if (rowStarted) rowStarted(y, h);
      });
      turned = true;
    }
  } catch (const std::bad_alloc&) {
    enoughMemory = false;
  } catch (const BitmapError&) {
    enoughMemory = false;
  }
  if (turned) {
    doc.Turns = ComposeOrientation(doc.Turns, clockwise ? 6 : 8);
    std::swap(doc.ShownWidth, doc.ShownHeight);
  }
  if (keepSourceCopy) doc.WorkBitmap = doc.SourceBitmap;
  doc.Stamp.reset();
  doc.Stamped = false;
  return enoughMemory;
}

bool ThrowStampAway(DocumentState& doc, bool keepSourceCopy) {
  doc.Stamp.reset();
  // Not decoded (a lossless save decodes what it needs): only the stamp goes.
  if (doc.WorkBitmap.empty()) return true;
  if (!keepSourceCopy) return false;
  doc.WorkBitmap = doc.SourceBitmap;
  return true;
}

StampPlan PlanStamp(const DocumentState& doc, const AppSettings& s, const std::string& comment) {
  StampFont font = DrawnStampFont(s.Font);
  if (s.FontSizeSelect == 1) font.SetCharHeight(doc.ServiceFontHeight);
  std::string line =
      ComposeStampLine(doc.StampText, s.BasicInfoSfz == 1, doc.ShootingInfoText, comment, s.DateTimePosition);
  const TextExtent zero = MeasureText(font, "0");
  if (font.Style & kStyleItalic) line += ItalicPadding(zero.width, MeasureText(font, " ").width);
  const int h0 = zero.height;
  const Margins margins = StampMargins(s.DateTimeMaginUnit, h0, s.DateTimeLrChar, s.DateTimeTbChar, s.DateTimeLrMm,
                                       s.DateTimeTbMm, doc.PixelsPerCm);
  const int tw = MeasureText(font, line).width;
  const Point at = StampPosition(s.DateTimePosition, doc.ShownWidth, doc.ShownHeight, tw, h0, margins);
  StampPlan plan;
  plan.text = line;
  plan.font = font;
  plan.backSlot = s.FontBackGroundColor;
  plan.aroundSlot = s.FontAroundColor;
  plan.x = at.x;
  plan.y = at.y;
  plan.style.look = s.FontStyle2Page;
  plan.style.emboss = s.FontEmboss;
  plan.style.palette = s.Palette;
  return plan;
}

void KeepStampSize(StampFont& chosen, const StampFont& drawn) {
  chosen.Size = drawn.Size;
  chosen.Height = drawn.Height;
}

void ApplyStamp(DocumentState& doc, StampPlan plan) {
  // Drawn where there are pixels; kept, so a lossless save can draw it again
  // on the blocks it re-encodes.
  if (!doc.WorkBitmap.empty()) DrawStampPlan(plan, doc.WorkBitmap);
  doc.Stamp = std::move(plan);
  doc.Stamped = true;
}

}  // namespace tempoink
