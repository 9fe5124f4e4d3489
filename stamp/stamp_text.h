#pragma once
// The date-and-time text of the stamp. Texts are single-byte (ASCII).

#include <string>

#include "platform/date_time.h"

namespace tempoink {

// Month abbreviations of date format 2, January first.
extern const char* const MonthAbbrevs[12];

// n modulo 100 with two digits.
std::string TwoDigits(int n);

// Format 1 "1998/01/01", format 2 "1, Jan. '98"; empty for 0, other formats
// or the moment 0.
std::string MakeDateText(int format, TDateTime moment);

// The time pattern for time formats 1 ("hh:mm[:ss]") and 2
// ("h:mm[:ss]am/pm"); `pattern` keeps its value for any other format.
void UpdateTimePattern(int timeFormat, bool seconds, std::string& pattern);

// A moment formatted with a pattern of "hh", "h", "mm", "ss", ":" and
// "am/pm" (which switches to the 12-hour clock).
std::string FormatTime(const std::string& pattern, TDateTime moment);

// The film look's date as film cameras' date backs printed it, year, month
// and day in the order (0 "'98 12 24", 1 "12 24 '98", 2 "24 12 '98"; any
// other order as 0). Month and day take two digit places, a leading zero
// left dark as a blank (" 1" for January). Empty for the moment 0.
std::string MakeFilmDateText(int order, TDateTime moment);
// The film look's time, "23 59": the 24-hour clock without seconds, a
// leading zero of the hour left dark.
std::string MakeFilmTimeText(TDateTime moment);

// How the stamp text is written: the usual forms, or the film look's.
struct StampTextLook {
  bool film = false;
  int filmDateOrder = 0;  // Font.FilmDateOrder
};

// The whole stamp text for a moment: date and time joined by one blank when
// both are present (two in the film look, between its digit groups).
// `timePattern` is the kept pattern (updated here). In the film look the
// date format and time format only say whether each part is shown.
std::string ComposeStampText(int dateFormat, int timeFormat, bool seconds, TDateTime moment, std::string& timePattern,
                             const StampTextLook& look = {});

}  // namespace tempoink
