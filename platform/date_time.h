#pragma once
// Date-time values as day counts since 1899-12-30 00:00 with the time of day
// as the fraction (TDateTime), in local time. 0 means "no date".

#include <cstdint>
#include <optional>
#include <string>

namespace tempoink {

using TDateTime = double;

struct DateTimeParts {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// The day count of a Gregorian date and time, or nothing when the parts are
// not a valid date (month 1..12, day within the month, year 1..9999) and
// time of day (hour < 24, minute and second < 60).
std::optional<TDateTime> EncodeDateTime(const DateTimeParts& p);

// Splits a day count into calendar parts (the time rounded to the nearest
// millisecond, as the platform did, and then cut to whole seconds).
DateTimeParts DecodeDateTime(TDateTime value);

// The current local date and time.
TDateTime NowLocal();

// A file's last-write time in local time, at the two-second resolution of a
// DOS date-time. Nothing when the file cannot be looked at.
std::optional<TDateTime> FileDosDateTime(const std::string& path);

// Local time from seconds since 1970 (UTC), cut to the even second below, as
// a DOS date-time stores it.
TDateTime DosDateTimeFromUnix(int64_t unixSeconds);

// The inverse for setting a file's time: local day count -> seconds since 1970.
int64_t UnixFromLocalDateTime(TDateTime value);

// "YYYY-MM-DD hh:mm:ss"; empty for 0.
std::string FormatDateTime(TDateTime value);

}  // namespace tempoink
