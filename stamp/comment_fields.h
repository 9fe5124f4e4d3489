#pragma once
// Fields in a comment: "{file}", "{n}", "{model}", "{date:%Y}" ... replaced
// by what the photo says, photo by photo.

#include <string>

#include "photoinfo/camera_tags.h"
#include "photoinfo/dsc_data.h"
#include "platform/date_time.h"
#include "stamp/stamp_layout.h"

namespace tempoink {

// What the fields are made of, for one photo.
struct CommentFieldValues {
  std::string fileName;     // UTF-8, without its folder; {file} leaves off the extension
  int number = 1;           // the photo's 1-based position in the run
  TDscData dsc;             // {iso}, {f}, {exposure}, {focal}
  CameraTags camera;        // {make}, {model}, {lens}, {gps}
  TDateTime stampDate = 0;  // {date:FMT}: the stamp's date, after any correction
};

// Replaces every known field of a UTF-8 comment:
//   {file}      the file name without its extension
//   {n}, {n:3}  the number in the run, zero-padded to the width given (1..9)
//   {make} {model} {lens}
//   {iso} {f} {exposure} {focal}   as the shooting line writes them
//   {gps}       "35.6586°N 139.7454°E"
//   {date:FMT}  the stamp date by a strftime-like format (%Y %y %m %d %e %H
//               %I %M %S %p %b %B %a %A %j %F %T %%); {date} is %Y/%m/%d
// Names are matched without regard to case. An unknown field stays as
// typed. A field the photo lacks becomes empty, and the blank it leaves
// doubled (or at either end) goes with it.
std::string ExpandCommentFields(const std::string& comment, const CommentFieldValues& values);

// The stamp date by a strftime-like format, as {date:FMT} writes it; empty
// for the date 0. An unknown conversion stays as typed.
std::string FormatStampDate(const std::string& format, TDateTime moment);

// A comment made ready for one photo: a rotation command at its start
// ("%R", "%L") taken off first, so that "%R,{file}" turns the photo and
// stamps its name (and a name can never be read as a command); then, with
// fields on, the fields expanded.
struct PreparedComment {
  RotationCommand rotation = RotationCommand::None;
  std::string text;  // UTF-8
};
PreparedComment PrepareComment(std::string comment, bool fields, const CommentFieldValues& values);

}  // namespace tempoink
