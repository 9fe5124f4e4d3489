/*
 * Builds the stamp's date-and-time text from a moment. ComposeStampText first refreshes the kept
 * time pattern, then takes either the film look's fixed-place forms (MakeFilmDateText,
 * MakeFilmTimeText) or the usual forms (MakeDateText, FormatTime), and joins whichever parts are
 * not empty. A moment of 0 leaves every part empty, so the whole text is empty then. TwoDigits
 * supplies every two-place field.
 */
#include "stamp/stamp_text.h"

#include <cstdlib>

namespace tempoink {

const char* const MonthAbbrevs[12] = {"Jan.", "Feb.", "Mar.", "Apr.", "May",  "Jun.",
                                      "Jul.", "Aug.", "Sep.", "Oct.", "Nov.", "Dec."};

std::string TwoDigits(int n) {
  // The abs is needed because % keeps the sign: -7 % 100 is -7, which gives "07"; 1998 gives "98".
  int v = std::abs(n % 100);
  return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10);
}

std::string MakeDateText(int format, TDateTime moment) {
  if (moment == 0) return {};
  const DateTimeParts p = DecodeDateTime(moment);
  if (format == 1) return std::to_string(p.year) + "/" + TwoDigits(p.month) + "/" + TwoDigits(p.day);
  if (format == 2) {
    const std::string year = std::to_string(p.year);
    // A year of one or two digits gives an empty short year; 1998 gives "98".
    const std::string shortYear = year.size() > 2 ? year.substr(2, 2) : std::string();
    // Indexes by month - 1, so the month must lie in 1..12.
    return std::to_string(p.day) + ", " + MonthAbbrevs[p.month - 1] + " '" + shortYear;
  }
  return {};
}

void UpdateTimePattern(int timeFormat, bool seconds, std::string& pattern) {
  const std::string sec = seconds ? ":ss" : "";
  if (timeFormat == 1) pattern = "hh:mm" + sec;
  if (timeFormat == 2) pattern = "h:mm" + sec + "am/pm";
}

std::string FormatTime(const std::string& pattern, TDateTime moment) {
  const DateTimeParts p = DecodeDateTime(moment);
  const bool twelve = pattern.find("am/pm") != std::string::npos;
  int hour = p.hour;
  if (twelve) {
    hour %= 12;
    // 12-hour clock: 0 becomes 12, 13 becomes 1, 12 stays 12.
    if (hour == 0) hour = 12;
  }
  std::string out;
  for (std::size_t i = 0; i < pattern.size();) {
    if (pattern.compare(i, 5, "am/pm") == 0) {
      // Takes the 24-hour hour, not the adjusted one: 0:30 is "am" and 12:30 is "pm".
      out += p.hour < 12 ? "am" : "pm";
      i += 5;
    } else if (pattern.compare(i, 2, "hh") == 0) {
      out += TwoDigits(hour);
      i += 2;
    } else if (pattern[i] == 'h') {
      out += std::to_string(hour);
      i += 1;
    } else if (pattern.compare(i, 2, "mm") == 0) {
      out += TwoDigits(p.minute);
      i += 2;
    } else if (pattern.compare(i, 2, "ss") == 0) {
      out += TwoDigits(p.second);
      i += 2;
    } else {
      // Any other character, such as ':' or a lone 'm', is copied as it stands.
      out += pattern[i++];
    }
  }
  return out;
}

namespace {

// Two digit places, a leading zero left dark.
std::string darkZero(int n) {
  std::string two = TwoDigits(n);
  if (two[0] == '0') two[0] = ' ';
  return two;
}

}  // namespace

std::string MakeFilmDateText(int order, TDateTime moment) {
  if (moment == 0) return {};
  const DateTimeParts p = DecodeDateTime(moment);
  // 1998 gives "98", and the apostrophe then makes "'98".
  std::string year = TwoDigits(p.year);
  year.insert(year.begin(), '\'');
  const std::string month = darkZero(p.month), day = darkZero(p.day);
  switch (order) {
    case 1:
      return month + " " + day + " " + year;
    case 2:
      return day + " " + month + " " + year;
    default:
      return year + " " + month + " " + day;
  }
}

std::string MakeFilmTimeText(TDateTime moment) {
  if (moment == 0) return {};
  const DateTimeParts p = DecodeDateTime(moment);
  // Only the hour's leading zero goes dark: 7:05 gives " 7 05".
  return darkZero(p.hour) + " " + TwoDigits(p.minute);
}

std::string ComposeStampText(int dateFormat, int timeFormat, bool seconds, TDateTime moment, std::string& timePattern,
                             const StampTextLook& look) {
  // The pattern is updated even when no time is shown, so the kept pattern always follows the time
  // settings.
  UpdateTimePattern(timeFormat, seconds, timePattern);
  std::string timeText, dateText;
  if (look.film) {
    if (timeFormat != 0) timeText = MakeFilmTimeText(moment);
    if (dateFormat != 0) dateText = MakeFilmDateText(look.filmDateOrder, moment);
  } else {
    // FormatTime has no check for the moment 0 of its own, unlike the film forms, so it is checked
    // here.
    if (timeFormat != 0 && moment != 0) timeText = FormatTime(timePattern, moment);
    if (dateFormat != 0) dateText = MakeDateText(dateFormat, moment);
  }
  if (!dateText.empty() && !timeText.empty()) return dateText + (look.film ? "  " : " ") + timeText;
  return dateText + timeText;
}

}  // namespace tempoink
