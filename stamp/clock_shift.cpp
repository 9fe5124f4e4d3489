/*
 * Parses and formats the clock-shift and time-zone texts, and applies them to day-count dates.
 * Both parsers fold full-width input to ASCII, trim blanks, and take numbers with digit limits. A
 * refusal carries a message for the user. Dates are turned into whole seconds since day 0, moved,
 * and turned back, so a shift never adds fractions of a day. CorrectDateTime sums the zone move
 * and the user's shift into one move, and ShiftForTrueTime works back from a photo's true time to
 * the shift that yields it.
 */
#include "stamp/clock_shift.h"

#include <cmath>
#include <cstdio>

namespace tempoink {
namespace {

constexpr int64_t kSecondsPerDay = 86400;
// 0001-01-01 and 9999-12-31 as day counts.
constexpr int64_t kFirstDay = -693593;
constexpr int64_t kLastDay = 2958465;

constexpr const char* kShiftForm = "[+|-][日 ]時:分[:秒] の形で指定してください（例: +9:00、-1 2:30、+0:00:30）";
constexpr const char* kZoneForm = "+09:00 の形で指定してください（例: +09:00、-05:00）";

// The text with the full-width forms an input method gives (digits, plus,
// minus signs, colon, blank) as ASCII; nothing when another character that
// is not ASCII is left.
std::optional<std::string> asciiForm(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // Each accepted non-ASCII form is three UTF-8 bytes. A lead byte with fewer than three bytes
    // left is refused rather than read past the end.
    if (i + 3 > text.size()) return std::nullopt;
    const auto b1 = static_cast<unsigned char>(text[i + 1]), b2 = static_cast<unsigned char>(text[i + 2]);
    if (c == 0xEF && b1 == 0xBC && b2 >= 0x90 && b2 <= 0x99) {
      out += static_cast<char>('0' + (b2 - 0x90));  // ０..９
    } else if (c == 0xEF && b1 == 0xBC && b2 == 0x8B) {
      out += '+';  // ＋
    } else if ((c == 0xEF && b1 == 0xBC && b2 == 0x8D) || (c == 0xE2 && b1 == 0x88 && b2 == 0x92) ||
               (c == 0xE3 && b1 == 0x83 && b2 == 0xBC)) {
      out += '-';  // －, the minus sign, and the long vowel mark typed for one
    } else if (c == 0xEF && b1 == 0xBC && b2 == 0x9A) {
      out += ':';  // ：
    } else if (c == 0xE3 && b1 == 0x80 && b2 == 0x80) {
      out += ' ';  // the ideographic space
    } else {
      return std::nullopt;
    }
    i += 3;
  }
  return out;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A run of decimal digits at the front of s, taken off it; nothing when s
// does not start with one. Runs longer than maxDigits are refused too.
std::optional<int64_t> takeNumber(std::string_view& s, std::size_t maxDigits, std::size_t* digits = nullptr) {
  std::size_t n = 0;
  int64_t value = 0;
  while (n < s.size() && isDigit(s[n])) {
    // Checked before a digit is added, so a run of exactly maxDigits is taken and one digit more
    // refuses the whole run. This keeps the value far from int64 overflow: at seven digits it
    // stays below 10^7.
    if (n == maxDigits) return std::nullopt;
    value = value * 10 + (s[n] - '0');
    ++n;
  }
  if (n == 0) return std::nullopt;
  // The count lets callers insist on exactly two digits, so a minute text of "5" can be refused
  // while "05" is taken.
  if (digits) *digits = n;
  s.remove_prefix(n);
  return value;
}

// Rounds toward minus infinity where / truncates. floorDiv(-1, 86400) is -1, not 0, so the second
// before midnight of day 0 falls in day -1.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

ClockShiftParse refused(const char* reason) { return {std::nullopt, reason}; }

}  // namespace

ClockShiftParse ParseClockShift(std::string_view text) {
  const std::optional<std::string> ascii = asciiForm(text);
  if (!ascii) return refused(kShiftForm);
  std::string_view s = trimmed(*ascii);
  // An empty text is a valid shift of zero, with no reason.
  if (s.empty()) return {0, {}};
  int sign = 1;
  if (s.front() == '+' || s.front() == '-') {
    sign = s.front() == '-' ? -1 : 1;
    s.remove_prefix(1);
  }
  // Days are the number before a blank; without a blank the first number is
  // the hours.
  std::optional<int64_t> days;
  // For "1 2:30" the blank is at 1: dayText "1" gives 1 day, and the rest becomes "2:30". trimmed
  // also drops any further blanks.
  const std::size_t blank = s.find_first_of(" \t");
  if (blank != std::string_view::npos) {
    std::string_view dayText = s.substr(0, blank);
    // A day text holding more than digits, such as "1a", is refused, as is one longer than six
    // digits.
    days = takeNumber(dayText, 6);
    if (!days || !dayText.empty()) return refused(kShiftForm);
    s = trimmed(s.substr(blank));
  }
  const std::optional<int64_t> hours = takeNumber(s, 7);
  // The colon after the hours is required, so "+9" alone is refused as a shift.
  if (!hours || s.empty() || s.front() != ':') return refused(kShiftForm);
  s.remove_prefix(1);
  std::size_t digits = 0;
  const std::optional<int64_t> minutes = takeNumber(s, 2, &digits);
  if (!minutes || digits != 2) return refused(kShiftForm);
  std::optional<int64_t> seconds = 0;
  if (!s.empty()) {
    if (s.front() != ':') return refused(kShiftForm);
    s.remove_prefix(1);
    seconds = takeNumber(s, 2, &digits);
    // Anything after the two seconds digits is refused.
    if (!seconds || digits != 2 || !s.empty()) return refused(kShiftForm);
  }
  if (*minutes > 59) return refused("分は 00 から 59 で指定してください");
  if (*seconds > 59) return refused("秒は 00 から 59 で指定してください");
  // Hours above 23 are taken only without days: "49:00" is taken, while "1 25:00" is refused.
  if (days && *hours > 23) return refused("日を付けたときの時は 0 から 23 で指定してください");
  // Example: "-1 2:30" gives (1*24 + 2)*3600 + 30*60 = 95400, which is returned as -95400.
  const int64_t total = (days.value_or(0) * 24 + *hours) * 3600 + *minutes * 60 + *seconds;
  // The limit is checked on the magnitude before the sign is applied, so forward and backward
  // shifts share it.
  if (total > kMaxShiftDays * kSecondsPerDay) return refused("時刻のずれは 36525 日（100 年）までです");
  return {sign * total, {}};
}

std::string FormatClockShift(int64_t seconds) {
  if (seconds == 0) return {};
  const char sign = seconds < 0 ? '-' : '+';
  // The magnitude of an int64_t minimum does not fit: no shift is near it.
  const uint64_t magnitude = seconds < 0 ? 0 - static_cast<uint64_t>(seconds) : static_cast<uint64_t>(seconds);
  // Example: -95400 gives 1 day and rest 9000, which is 2 hours (9000/3600) and 30 minutes (150 %
  // 60), so "-1 2:30".
  const uint64_t days = magnitude / kSecondsPerDay, rest = magnitude % kSecondsPerDay;
  char buf[64];
  int n = days > 0 ? std::snprintf(buf, sizeof buf, "%c%llu %llu:%02llu", sign, static_cast<unsigned long long>(days),
                                   static_cast<unsigned long long>(rest / 3600),
                                   static_cast<unsigned long long>(rest / 60 % 60))
                   : std::snprintf(buf, sizeof buf, "%c%llu:%02llu", sign, static_cast<unsigned long long>(rest / 3600),
                                   static_cast<unsigned long long>(rest / 60 % 60));
  // n is the length snprintf just wrote, so the seconds land right after the minutes. They are
  // added only when not zero.
  if (rest % 60 != 0) std::snprintf(buf + n, sizeof buf - n, ":%02llu", static_cast<unsigned long long>(rest % 60));
  return buf;
}

ZoneParse ParseZone(std::string_view text) {
  const std::optional<std::string> ascii = asciiForm(text);
  if (!ascii) return {std::nullopt, kZoneForm};
  std::string_view s = trimmed(*ascii);
  if (s.empty()) return {};
  if (s == "Z" || s == "z") return {0, {}};
  int sign = 1;
  if (s.front() == '+' || s.front() == '-') {
    sign = s.front() == '-' ? -1 : 1;
    s.remove_prefix(1);
  }
  std::size_t digits = 0;
  std::optional<int64_t> hours = takeNumber(s, 4, &digits);
  if (!hours) return {std::nullopt, kZoneForm};
  int64_t minutes = 0;
  // "+0900" is one four-digit run, split as 900: hours 9, minutes 0. Four digits followed by more
  // text fall to the next branch and are refused, as do three digits.
  if (digits == 4 && s.empty()) {
    minutes = *hours % 100;  // "+0900"
    hours = *hours / 100;
  } else if (digits > 2) {
    return {std::nullopt, kZoneForm};
  } else if (!s.empty()) {
    if (s.front() != ':') return {std::nullopt, kZoneForm};
    s.remove_prefix(1);
    const std::optional<int64_t> m = takeNumber(s, 2, &digits);
    if (!m || digits != 2 || !s.empty()) return {std::nullopt, kZoneForm};
    minutes = *m;
  }
  if (minutes > 59) return {std::nullopt, kZoneForm};
  // The sign applies to the whole offset: "-05:30" gives -(5*60 + 30) = -330.
  const int total = static_cast<int>(sign * (*hours * 60 + minutes));
  if (total < kMinZoneMinutes || total > kMaxZoneMinutes)
    return {std::nullopt, "タイムゾーンは -12:00 から +14:00 までで指定してください"};
  return {total, {}};
}

std::string FormatZone(int minutes) {
  const int magnitude = minutes < 0 ? -minutes : minutes;
  char buf[16];
  // The modulo by 100 keeps the hours to two digits for any input. Example: -330 gives "-05:30".
  std::snprintf(buf, sizeof buf, "%c%02d:%02d", minutes < 0 ? '-' : '+', magnitude / 60 % 100, magnitude % 60);
  return buf;
}

std::optional<int64_t> SecondsOfDateTime(TDateTime value) {
  // This coarse test, one day wider on each side, keeps the int64 conversion in range. The exact
  // year range is checked on the whole seconds below.
  if (!std::isfinite(value) || value < static_cast<double>(kFirstDay) - 1 || value > static_cast<double>(kLastDay) + 1)
    return std::nullopt;
  // Before 1899-12-30 the day count is negative while the time of day still
  // counts forward from midnight: -1.25 is 1899-12-29 06:00.
  const double whole = std::trunc(value);
  const int64_t days = static_cast<int64_t>(whole);
  // The fraction's magnitude is the time of day whether the count is negative or not. Example:
  // -1.25 gives days -1 and time 21600, so seconds -64800. Rounding can give 86400, which the sum
  // carries into the next day.
  const int64_t time = std::llround(std::fabs(value - whole) * kSecondsPerDay);
  const int64_t seconds = days * kSecondsPerDay + time;
  // The range is checked on the rounded result, so a value a hair before the first day that rounds
  // into it is taken.
  const int64_t day = floorDiv(seconds, kSecondsPerDay);
  if (day < kFirstDay || day > kLastDay) return std::nullopt;
  return seconds;
}

TDateTime DateTimeOfSeconds(int64_t seconds) {
  const int64_t days = floorDiv(seconds, kSecondsPerDay);
  if (days < kFirstDay || days > kLastDay) return 0;
  const int64_t time = seconds - days * kSecondsPerDay;
  // The same sum EncodeDateTime makes of the calendar parts.
  const double fraction = static_cast<double>(time) / 86400.0;
  const double whole = static_cast<double>(days);
  // For a negative day the time is subtracted, because it counts forward from midnight. Example:
  // -64800 gives days -1 and time 21600, so -1 - 0.25 = -1.25.
  return days < 0 ? whole - fraction : whole + fraction;
}

TDateTime ShiftDateTime(TDateTime value, int64_t seconds) {
  if (value == 0) return 0;
  const std::optional<int64_t> s = SecondsOfDateTime(value);
  if (!s) return 0;
  return DateTimeOfSeconds(*s + seconds);
}

int64_t SecondsBetween(TDateTime from, TDateTime to) {
  if (from == 0 || to == 0) return 0;
  const std::optional<int64_t> a = SecondsOfDateTime(from), b = SecondsOfDateTime(to);
  return a && b ? *b - *a : 0;
}

bool MovesZone(const DateCorrection& c, std::optional<int> photoZoneMinutes) {
  return c.zoneMinutes.has_value() && photoZoneMinutes.has_value();
}

TDateTime CorrectDateTime(TDateTime value, const DateCorrection& c, std::optional<int> photoZoneMinutes) {
  int64_t seconds = c.shiftSeconds;
  // Example: correction zone +09:00 (540) and photo zone -05:00 (-300) add (540 + 300)*60 = 50400
  // seconds. This is summed with the user's shift so the date is converted only once.
  if (MovesZone(c, photoZoneMinutes)) seconds += (static_cast<int64_t>(*c.zoneMinutes) - *photoZoneMinutes) * 60;
  // A zero total returns the value untouched, without the round trip through whole seconds and its
  // rounding.
  return seconds == 0 ? value : ShiftDateTime(value, seconds);
}

int64_t ShiftForTrueTime(TDateTime photoDate, TDateTime trueTime, const DateCorrection& c,
                         std::optional<int> photoZoneMinutes) {
  // Only the zone move is applied to the photo's date. The result is therefore the shift left to
  // reach trueTime, which CorrectDateTime then adds back.
  DateCorrection zoneOnly = c;
  zoneOnly.shiftSeconds = 0;
  return SecondsBetween(CorrectDateTime(photoDate, zoneOnly, photoZoneMinutes), trueTime);
}

DateCorrectionParse ParseDateCorrection(std::string_view shiftText, std::string_view zoneText) {
  const ClockShiftParse shift = ParseClockShift(shiftText);
  // A refused shift text is reported before the zone text is read. An empty shift gives 0, which
  // is present and so not refused.
  if (!shift.seconds) return {std::nullopt, "時刻のずれ「" + std::string(shiftText) + "」: " + shift.reason};
  const ZoneParse zone = ParseZone(zoneText);
  // The reason is tested, not the minutes, since an empty zone gives no minutes without being
  // refused.
  if (!zone.reason.empty()) return {std::nullopt, "タイムゾーン「" + std::string(zoneText) + "」: " + zone.reason};
  return {DateCorrection{*shift.seconds, zone.minutes}, {}};
}

std::string CorrectionNote(const DateCorrection& c) {
  std::string note;
  if (c.zoneMinutes) note = FormatZone(*c.zoneMinutes) + "の時刻";
  // Example: zone 540 and shift 32400 give "+09:00の時刻、補正 +9:00".
  if (c.shiftSeconds != 0) note += (note.empty() ? "" : "、") + std::string("補正 ") + FormatClockShift(c.shiftSeconds);
  return note;
}

}  // namespace tempoink
