#pragma once
// Stamping a photo, in pieces that the stamping job and the desktop's
// presenter put together the same way: the stamp text for the photo, its
// comment, a turn the comment asks for, the stamp's place and its drawing.

#include <functional>
#include <optional>
#include <string>

#include "app/choices.h"
#include "app/comment_list.h"
#include "app/document_state.h"
#include "app/failure.h"
#include "app/settings.h"
#include "app/stamp_moment.h"
#include "stamp/comment_fields.h"
#include "stamp/stamp_layout.h"

namespace tempoink {

// What the stamp's date comes from besides the photo.
struct StampMoments {
  TDateTime now = 0;                         // the clock, for DateSource::Now
  TDateTime pickerDate = 0, pickerTime = 0;  // the date and time pickers, for DateSource::Pickers
  DateCorrection correction;                 // the run's correction of the camera's dates
};

// Makes the document's stamp text: its moment (StampDate) by the date
// source (ChooseStampMoment), corrected, the text in the settings' formats
// (without the time for a name's date alone), where the date came from
// (StampLabel, with the correction when it changed the date) and the
// shooting information (ShootingInfoText). Without a photo, the file and
// embedded sources give no date. `timePattern` is the time pattern kept from
// one call to the next.
void MakeStampText(DocumentState& doc, const AppSettings& settings, const StampMoments& moments,
                   std::string& timePattern);

// What ChooseStampMoment needs of a document and the settings.
DateInputs DateInputsOf(const DocumentState& doc, const AppSettings& settings, const DateCorrection& correction,
                        TDateTime now = 0, TDateTime pickerDate = 0, TDateTime pickerTime = 0);

// The comment a photo carries by the comment choice: none, the common
// text, or the comment list's row at the photo's position (-1: not listed).
std::string ChooseComment(CommentChoice choice, const std::string& common, const CommentList& list, int position);

// Why the font the stamp is drawn in (DrawnStampFont of the settings'
// font) cannot draw the UTF-8 comment: its character set refuses Japanese
// text, or its face lacks glyphs (the detail names them). Nothing when it
// can.
std::optional<Failure> CommentFontFailure(const std::string& comment, const StampFont& drawn);

// Nothing when the font can draw every comment the choice can give (the
// folder batch checks them all before it starts), else why not.
std::optional<Failure> CommentsFontFailure(const AppSettings& settings, const CommentList& list);

// What a comment's fields are made of for the document: its file name, its
// camera data, its stamp date (after any correction) and `number`, the
// photo's 1-based position in the run.
CommentFieldValues CommentFieldsOf(const DocumentState& doc, int number);

// A comment ready for the stamp: a turn it asks for ("%R", "%L") taken
// off, its fields expanded when the settings ask (Comment.Fields), then
// checked against the font it is drawn in (DrawnStampFont).
struct StampComment {
  std::string text;
  RotationCommand turn = RotationCommand::None;
};
// Fails as CommentFont when the font cannot draw the comment.
Result<StampComment> PrepareStampComment(const std::string& comment, const AppSettings& settings,
                                         const CommentFieldValues& values);

// What to tell the user of the settings' look before stamping: the film
// look without its seven-segment face installed (the digits are drawn in
// the chosen font). Empty when nothing is to be said.
std::string StampLookNote(const AppSettings& settings);

// Turns the photo by 90 degrees: the decoded photo (or, without a kept copy,
// the working one) turns and becomes the working picture again, so a stamp
// is thrown away. `rowStarted(y, h)` is called before each of the h source
// rows is copied. False when memory ran out: the picture is left as far as
// the turn got.
bool TurnPhoto(DocumentState& doc, bool clockwise, bool keepSourceCopy,
               const std::function<void(int y, int h)>& rowStarted = {});

// Throws the stamp away: the working picture becomes the decoded one again.
// False when no decoded copy is kept, so the file must be read again.
bool ThrowStampAway(DocumentState& doc, bool keepSourceCopy);

// The stamp as it goes on the photo: the line of the stamp text, the
// shooting information and the comment, in the font it is drawn in
// (DrawnStampFont; its height set for the print when the size is given that
// way) and the settings' look (StampStyleFor; the film look's digits are
// the stamp text's part of the line), placed by the corner and margins.
StampPlan PlanStamp(const DocumentState& doc, const AppSettings& settings, const std::string& comment);

// The settings' font takes the size a stamp was drawn at (a print-size
// stamp sets it), keeping its own face, character set and style.
void KeepStampSize(StampFont& chosen, const StampFont& drawn);

// Draws the stamp on the working picture (where it has pixels), keeps it to
// draw again at a lossless save, and marks the photo stamped. A text colour
// of "自動" is chosen from the pixels first, so every later drawing (a
// lossless save) takes the colour the view shows; without pixels the save
// chooses it from the blocks it decodes.
void ApplyStamp(DocumentState& doc, StampPlan plan);

}  // namespace tempoink
