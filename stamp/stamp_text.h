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

// The whole stamp text for a moment: date and time joined by one blank when
// both are present. `timePattern` is the kept pattern (updated here).
std::string ComposeStampText(int dateFormat, int timeFormat, bool seconds, TDateTime moment, std::string& timePattern);

}  // namespace tempoink
