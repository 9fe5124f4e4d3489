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
#include "stamp/stamp_layout.h"

namespace tempoink {

// What the stamp's date comes from besides the photo.
struct StampMoments {
  TDateTime now = 0;                         // the clock, for DateSource::Now
  TDateTime pickerDate = 0, pickerTime = 0;  // the date and time pickers, for DateSource::Pickers
};

// Makes the document's stamp text: its moment (StampDate) by the date
// source, the text in the settings' formats, where the date came from
// (StampLabel) and the shooting information (ShootingInfoText). Without a
// photo, the file and embedded sources give no date. `timePattern` is the
// time pattern kept from one call to the next.
void MakeStampText(DocumentState& doc, const AppSettings& settings, const StampMoments& moments,
                   std::string& timePattern);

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

// A comment ready for the stamp: checked against the font it is drawn in,
// and with a turn it asks for ("%R", "%L") taken off.
struct StampComment {
  std::string text;
  RotationCommand turn = RotationCommand::None;
};
// Fails as CommentFont when the font cannot draw the comment.
Result<StampComment> PrepareComment(std::string comment, const StampFont& drawn);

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
// way), placed by the corner and margins.
StampPlan PlanStamp(const DocumentState& doc, const AppSettings& settings, const std::string& comment);

// The settings' font takes the size a stamp was drawn at (a print-size
// stamp sets it), keeping its own face, character set and style.
void KeepStampSize(StampFont& chosen, const StampFont& drawn);

// Draws the stamp on the working picture (where it has pixels), keeps it to
// draw again at a lossless save, and marks the photo stamped.
void ApplyStamp(DocumentState& doc, StampPlan plan);

}  // namespace tempoink
