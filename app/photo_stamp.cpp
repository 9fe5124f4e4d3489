/*
 * Implements the stamping steps that the stamping job and the presenter share, each reading or
 * writing a DocumentState against the settings. MakeStampText gathers the date inputs through
 * DateInputsOf, lets ChooseStampMoment pick the moment, and writes the date, label, text and
 * shooting information into the document. PlanStamp then combines that text with a chosen comment
 * into a measured, placed plan, and ApplyStamp draws the plan and keeps it. TurnPhoto and
 * ThrowStampAway both drop the kept plan, so a stamp wanted afterwards needs a new plan. The
 * comment checks report a Failure before anything is drawn.
 */
#include "app/photo_stamp.h"

#include <new>

#include "app/messages.h"
#include "app/stamp_look.h"
#include "output/rotation.h"
#include "photoinfo/camera_tags.h"
#include "photoinfo/shooting_info.h"
#include "platform/path_text.h"
#include "platform/sjis.h"
#include "stamp/film_look.h"
#include "stamp/stamp_draw.h"
#include "stamp/stamp_face.h"
#include "stamp/stamp_text.h"

namespace tempoink {

void MakeStampText(DocumentState& doc, const AppSettings& s, const StampMoments& moments, std::string& timePattern) {
  // Cleared first so that a document without a photo keeps no shooting information from an earlier
  // photo.
  doc.ShootingInfoText.clear();
  if (doc.Loaded) doc.ShootingInfoText = BuildShootingInfo(doc.CurrentDscData);
  doc.Moment =
      ChooseStampMoment(DateInputsOf(doc, s, moments.correction, moments.now, moments.pickerDate, moments.pickerTime));
  doc.Correction = moments.correction;
  doc.StampDate = doc.Moment.moment;
  doc.StampLabel = doc.Moment.label;
  // The label names the correction only when ChooseStampMoment reports that the correction changed
  // the date; an uncorrected moment keeps the plain label.
  if (doc.Moment.corrected) doc.StampLabel += " (" + CorrectionNote(moments.correction) + ")";
  doc.StampText = StampTextFor(doc.Moment, s.DateTimeDateFormat, s.DateTimeTimeFormat, s.DateTimeSecond, timePattern,
                               StampTextLookFor(s));
}

DateInputs DateInputsOf(const DocumentState& doc, const AppSettings& s, const DateCorrection& correction, TDateTime now,
                        TDateTime pickerDate, TDateTime pickerTime) {
  DateInputs in;
  in.when = ChoiceIndex(s.DateTimeWhen);
  in.loaded = doc.Loaded;
  in.nameDate = s.DateTimeNameDate;
  // Photo fields are filled only for a loaded document; otherwise DateInputs keeps its defaults.
  if (doc.Loaded) {
    in.fileName = doc.FileName;
    in.kind = doc.CurrentDscData.Kind;
    in.kindText = doc.CurrentDscData.KindText;
    in.shotDate = doc.CurrentDscData.ShotDate;
    // A file time that could not be read is passed on as 0.
    in.fileTime = doc.FileTime.value_or(0);
    in.photoZoneMinutes = doc.ShootingZone;
  }
  in.correction = correction;
  in.now = now;
  in.pickerDate = pickerDate;
  in.pickerTime = pickerTime;
  return in;
}

std::string ChooseComment(CommentChoice choice, const std::string& common, const CommentList& list, int position) {
  switch (choice) {
    case CommentChoice::Common:
      return common;
    case CommentChoice::List:
      return list.CommentAt(position);
    // Any other choice gives an empty comment; for List, a position of -1 is handed to CommentAt
    // unchanged.
    default:
      return {};
  }
}

std::optional<Failure> CommentFontFailure(const std::string& comment, const StampFont& drawn) {
  // The character-set test runs before the glyph scan, so a font that refuses Japanese text is
  // reported as that, not as a list of missing glyphs.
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
      // Each row is tested for the character set on its own, so that failure quotes the offending
      // row; a single glyph scan over the joined text then covers every row.
      if (!CanShowComment(c, drawn.Charset)) return CommentFontFailure(c, drawn);
      all += c;
    }
    return CommentFontFailure(all, drawn);
  }
  return std::nullopt;
}

CommentFieldValues CommentFieldsOf(const DocumentState& doc, int number) {
  CommentFieldValues values;
  // A name from a disk written in code page 932 reads as the windows show it.
  values.fileName = FileNameForDisplay(NamePart(doc.FileName));
  values.number = number;
  values.dsc = doc.CurrentDscData;
  // Camera tags are read again from the kept Exif header on each call.
  values.camera = ReadCameraTagsFromJpeg(doc.ExifHeader);
  values.stampDate = doc.StampDate;
  return values;
}

Result<StampComment> PrepareStampComment(const std::string& comment, const AppSettings& s,
                                         const CommentFieldValues& values) {
  PreparedComment prepared = CommentForStamp(comment, s, values);
  // The font check runs on the prepared text, after the turn command is removed and the fields are
  // expanded, so expanded field values must be drawable too.
  if (std::optional<Failure> refused = CommentFontFailure(prepared.text, DrawnStampFont(s.Font))) return *refused;
  return StampComment{std::move(prepared.text), prepared.rotation};
}

std::string StampLookNote(const AppSettings& s) {
  return s.FontStyle2Page == StampLook::Film ? SevenSegmentFaceNote() : std::string();
}

bool TurnPhoto(DocumentState& doc, bool clockwise, bool keepSourceCopy,
               const std::function<void(int y, int h)>& rowStarted) {
  // With a kept copy, the decoded source turns and is then copied over the working picture, which
  // erases any drawn stamp; without one, the working picture turns together with its stamp pixels.
  Bitmap& photo = keepSourceCopy ? doc.SourceBitmap : doc.WorkBitmap;
  // For a picture without pixels, the orientation record and the shown size change anyway, e.g.
  // 4000x3000 becomes 3000x4000.
  bool turned = photo.empty();  // without pixels, only the record of turns changes
  bool enoughMemory = true;
  try {
    // The height is read before rotating, so the callback reports positions among the source rows.
    const int h = photo.Height();
    if (!photo.empty()) {
      RotateBitmap(photo, clockwise, [&](int y) {
        if (rowStarted) rowStarted(y, h);
      });
      turned = true;
    }
  } catch (const std::bad_alloc&) {
    // A failure leaves turned false: Turns and the shown size stay as they were, though the pixels
    // may be partly turned.
    enoughMemory = false;
  } catch (const BitmapError&) {
    enoughMemory = false;
  }
  if (turned) {
    doc.Turns = ComposeOrientation(doc.Turns, clockwise ? 6 : 8);
    std::swap(doc.ShownWidth, doc.ShownHeight);
  }
  // The copy is made even after a failed turn.
  if (keepSourceCopy) doc.WorkBitmap = doc.SourceBitmap;
  doc.Stamp.reset();
  doc.Stamped = false;
  return enoughMemory;
}

bool ThrowStampAway(DocumentState& doc, bool keepSourceCopy) {
  // The kept plan is dropped even when false is returned.
  doc.Stamp.reset();
  // Not decoded (a lossless save decodes what it needs): only the stamp goes.
  if (doc.WorkBitmap.empty()) return true;
  // Drawn pixels cannot be undone without a decoded copy; the caller has to read the file again.
  if (!keepSourceCopy) return false;
  doc.WorkBitmap = doc.SourceBitmap;
  return true;
}

StampPlan PlanStamp(const DocumentState& doc, const AppSettings& s, const std::string& comment) {
  StampPlan plan;
  plan.font = DrawnStampFont(s.Font);
  // With FontSizeSelect 1 the character height is the document's ServiceFontHeight instead of the
  // font's own size.
  if (s.FontSizeSelect == 1) plan.font.SetCharHeight(doc.ServiceFontHeight);
  const StampLine line =
      ComposeStampLineParts(doc.StampText, s.BasicInfoSfz == 1, doc.ShootingInfoText, comment, s.DateTimePosition);
  plan.text = line.text;
  plan.segmentBegin = line.stampTextBegin;
  plan.segmentLength = line.stampTextLength;
  // The height of "0" is the unit for the margins and the placement; its width, together with a
  // space's width, sizes the italic padding that is appended to the text.
  const TextExtent zero = MeasureText(plan.font, "0");
  if (plan.font.Style & kStyleItalic) plan.text += ItalicPadding(zero.width, MeasureText(plan.font, " ").width);
  plan.backSlot = s.FontBackGroundColor;
  plan.aroundSlot = s.FontAroundColor;
  plan.style = StampStyleFor(s);
  const int h0 = zero.height;
  const Margins margins = StampMargins(s.DateTimeMaginUnit, h0, s.DateTimeLrChar, s.DateTimeTbChar, s.DateTimeLrMm,
                                       s.DateTimeTbMm, doc.PixelsPerCm);
  // The width is measured after the text, the padding and the style are set, so the placement
  // accounts for all of them.
  const int tw = MeasureStamp(plan).width;
  const Point at = StampPosition(s.DateTimePosition, doc.ShownWidth, doc.ShownHeight, tw, h0, margins);
  plan.x = at.x;
  plan.y = at.y;
  return plan;
}

void KeepStampSize(StampFont& chosen, const StampFont& drawn) {
  chosen.Size = drawn.Size;
  chosen.Height = drawn.Height;
}

void ApplyStamp(DocumentState& doc, StampPlan plan) {
  // Drawn where there are pixels; kept, so a lossless save can draw it again
  // on the blocks it re-encodes.
  if (!doc.WorkBitmap.empty()) {
    ResolveAutoColor(plan, doc.WorkBitmap);
    DrawStampPlan(plan, doc.WorkBitmap);
  }
  // The plan is kept even without pixels, so a lossless save can draw it on the blocks it
  // re-encodes.
  doc.Stamp = std::move(plan);
  doc.Stamped = true;
}

}  // namespace tempoink
