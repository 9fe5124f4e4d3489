#pragma once
// Which moment a photo's stamp shows: the date source of the settings, the
// photo's embedded date, the date in its name or its file time, corrected
// for a wrong camera clock and moved into the user's zone; and what the
// status bar and `info` say about where it came from.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/settings.h"
#include "photoinfo/dsc_data.h"
#include "stamp/clock_shift.h"
#include "stamp/stamp_text.h"

namespace tempoink {

enum class MomentSource { None, Now, File, Embedded, Name, Set };

// "now", "file", "embedded", "name", "set"; empty for none.
const char* MomentSourceWord(MomentSource source);

// Status panel 0 for a name's date.
inline constexpr const char* kNameDateLabel = "ファイル名時刻";

struct DateInputs {
  int32_t when = 2;  // DateTime.When: 0 now, 1 file time, 2 embedded, 3 the pickers
  bool loaded = false;
  std::string fileName;  // the photo's path; its name may carry a date
  uint8_t kind = kKindUnknown;
  std::string kindText;
  // The record's ShotDate: the embedded date, or the file time the reader
  // put in its place.
  TDateTime shotDate = 0;
  bool nameDate = true;    // DateTime.NameDate
  TDateTime fileTime = 0;  // the file's time (DOS resolution), for source 1
  // The zone the embedded date was taken in (OffsetTimeOriginal).
  std::optional<int> photoZoneMinutes;
  DateCorrection correction;
  TDateTime now = 0;
  TDateTime pickerDate = 0, pickerTime = 0;
};

struct StampMoment {
  TDateTime moment = 0;  // what is stamped and names the output; 0 for none
  // The camera's date (embedded, from the name, or the file time) before
  // the correction; 0 for the current time and the pickers, which the user
  // sets and which are never corrected.
  TDateTime cameraDate = 0;
  MomentSource source = MomentSource::None;
  std::string label;       // status panel 0 (UTF-8)
  bool hasTime = true;     // false for a name with a date alone: no time is stamped
  bool corrected = false;  // the correction changed the moment
};

// A photo record whose date is one the photo holds: not a "-ND" kind
// (whose ShotDate is the file time) and not a BMP.
bool HasEmbeddedDate(uint8_t kind, std::string_view kindText);

// The moment by the date source:
// - 0 (and any value but 1 to 3): the current time, "現在時刻";
// - 1: the file time, corrected, "ﾌｧｲﾙ時刻";
// - 2: the embedded date, moved into the correction's zone when the photo
//   says its own, then shifted, "埋込時刻"; a photo without one takes the
//   date of its name (NameDate on), "ファイル名時刻", else the file time the
//   reader gave it, both shifted, labelled "ﾌｧｲﾙ時刻" ("埋込時刻" for a BMP,
//   which holds no "ND");
// - 3: the date of the date picker and the time of day of the time picker,
//   "指定時刻".
// Sources 1 and 2 give no moment and no label while no photo is loaded.
StampMoment ChooseStampMoment(const DateInputs& in);

// The stamp text of a moment: the time part left out for a date alone.
// `timePattern` is the kept pattern, as ComposeStampText keeps it.
// The film look writes its own forms (`look`).
std::string StampTextFor(const StampMoment& m, int32_t dateFormat, int32_t timeFormat, bool seconds,
                         std::string& timePattern, const StampTextLook& look = {});

// The correction in force: DateTime.Shift, or `shiftOverride` (--shift) in
// its place, and DateTime.Zone. A value that is refused gives its reason.
DateCorrectionParse DateCorrectionFromSettings(const AppSettings& s,
                                               const std::optional<std::string>& shiftOverride = std::nullopt);

// What a front door says when it refuses to stamp with a correction that
// cannot be used: the reason, and that nothing is stamped.
std::string CorrectionRefusal(const DateCorrectionParse& refused);

}  // namespace tempoink
