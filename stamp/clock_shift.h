#pragma once
// Correcting a camera's dates: a clock that was wrong by a fixed amount (a
// shift of whole seconds, "+9:00", "-1 2:30", "+0:00:30") and a photo taken
// in another time zone whose local time is to be shown in the zone the user
// names ("+09:00"). Day counts are moved in whole seconds, exactly: a shifted
// date is the day count of its calendar parts, never a sum of fractions.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/date_time.h"

namespace tempoink {

// The largest shift taken: a hundred years of days, more than any clock that
// was ever set can be wrong by.
inline constexpr int64_t kMaxShiftDays = 36525;
// UTC offsets in use run from -12:00 to +14:00.
inline constexpr int kMinZoneMinutes = -12 * 60;
inline constexpr int kMaxZoneMinutes = 14 * 60;

struct ClockShiftParse {
  std::optional<int64_t> seconds;  // nothing when refused
  std::string reason;              // why it was refused, for the user (UTF-8)
};

// "[+|-][D ]H:MM[:SS]": an optional sign (none is forward), optional days
// and a blank, hours, two-digit minutes and optional two-digit seconds.
// Blanks around the text, and full-width digits, signs, colons and blanks
// (as a Japanese input method types them), are taken. An empty text is no
// shift (0 seconds).
ClockShiftParse ParseClockShift(std::string_view text);

// The shift as the text above: "+9:00", "-1 2:30", "+0:00:30" (days only
// when there are, seconds only when not zero); empty for 0.
std::string FormatClockShift(int64_t seconds);

struct ZoneParse {
  std::optional<int> minutes;  // east of UTC; nothing for an empty text or a refusal
  std::string reason;          // empty unless refused
};

// A UTC offset: "+09:00", "-05:30", "+0900", "+9", "Z" (full-width forms
// taken); a missing sign is east. Empty is no zone.
ZoneParse ParseZone(std::string_view text);

// "+09:00", "-05:30", "+00:00": the Exif form, always six characters.
std::string FormatZone(int minutes);

// Whole seconds since 1899-12-30 00:00 of a day count, rounded to the
// nearest second; nothing for a value outside the years 1 to 9999.
std::optional<int64_t> SecondsOfDateTime(TDateTime value);

// The day count of such seconds, as EncodeDateTime gives it for the same
// calendar parts; 0 outside the years 1 to 9999.
TDateTime DateTimeOfSeconds(int64_t seconds);

// value moved by seconds; 0 stays 0 (no date), and so does a result outside
// the years 1 to 9999.
TDateTime ShiftDateTime(TDateTime value, int64_t seconds);

// The shift that takes `from` to `to`, in whole seconds; 0 when either is
// no date.
int64_t SecondsBetween(TDateTime from, TDateTime to);

// What is done to a camera's date before it is stamped.
struct DateCorrection {
  int64_t shiftSeconds = 0;
  // The zone the photos' times are shown in (DateTime.Zone); nothing to
  // leave them in the zone they were taken in.
  std::optional<int> zoneMinutes;

  bool operator==(const DateCorrection&) const = default;
};

// Whether a date taken in `photoZone` is moved into the correction's zone:
// both are known.
bool MovesZone(const DateCorrection& c, std::optional<int> photoZoneMinutes);

// A camera's local time, taken in photoZone (nothing when the photo does not
// say), moved into the correction's zone when both are known, then shifted.
// 0 stays 0.
TDateTime CorrectDateTime(TDateTime value, const DateCorrection& c, std::optional<int> photoZoneMinutes);

// The shift that makes a photo's date (before correction) come out as
// `trueTime` with the zone move of `c`: what the user means by "this
// photo's right time". 0 when either date is no date.
int64_t ShiftForTrueTime(TDateTime photoDate, TDateTime trueTime, const DateCorrection& c,
                         std::optional<int> photoZoneMinutes);

struct DateCorrectionParse {
  std::optional<DateCorrection> correction;  // nothing when a text is refused
  std::string reason;                        // which text and why
};

// The correction from the shift and zone texts (DateTime.Shift,
// DateTime.Zone, or --shift in its place). The reason names the refused
// value: "時刻のずれ「+9」: ...".
DateCorrectionParse ParseDateCorrection(std::string_view shiftText, std::string_view zoneText);

// A short note for the status bar while a correction is in force: "補正
// +9:00", "補正 +09:00へ -0:30"; empty for none.
std::string CorrectionNote(const DateCorrection& c);

}  // namespace tempoink
