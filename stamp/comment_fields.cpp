/*
 * Expands the fields of a stamp comment and formats the stamp date by a strftime-like format.
 * ExpandCommentFields scans for a "{" whose next brace is a "}" and splits the inside at its first
 * colon into name and argument. It then asks field for the text. An unknown name is copied as
 * typed, and an empty result takes adjacent blanks with it. FormatStampDate decodes the date once
 * and writes each conversion from its parts. PrepareComment takes the rotation command off before
 * any expansion.
 */
#include "stamp/comment_fields.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "photoinfo/number_text.h"
#include "photoinfo/shooting_info.h"
#include "stamp/stamp_font.h"
#include "stamp/stamp_text.h"

namespace tempoink {
namespace {

constexpr const char* kDegree = "\xC2\xB0";  // U+00B0 in UTF-8
constexpr const char* kIdeographicSpace = "\xE3\x80\x80";

const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
const char* const kDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string stem(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  // A name with no dot, or whose only dot is its first character, is kept whole: ".profile" stays,
  // while "a.b.jpg" gives "a.b".
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string padded(int n, int width) {
  // The magnitude is widened to int64 so the smallest int negates. Zeros are padded first, then
  // the sign is added: padded(7, 3) is "007" and padded(-7, 3) is "-007".
  std::string digits = std::to_string(n < 0 ? -static_cast<int64_t>(n) : n);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  return n < 0 ? "-" + digits : digits;
}

std::string coordinate(double value, char positive, char negative) {
  // The sign becomes the hemisphere letter rather than a minus.
  return FormatFixed(std::fabs(value), 4, 10) + kDegree + (value < 0 ? negative : positive);
}

std::string gpsText(const CameraTags& camera) {
  if (!camera.gps) return {};
  return coordinate(camera.gps->latitude, 'N', 'S') + " " + coordinate(camera.gps->longitude, 'E', 'W');
}

// The day of the week, 0 Sunday: day 0 (1899-12-30) was a Saturday.
int weekday(TDateTime moment) {
  const int64_t day = static_cast<int64_t>(std::floor(moment));
  // The outer modulo keeps negative days in 0 to 6. Day 0 gives 6, Saturday; day -1 gives 5,
  // Friday.
  return static_cast<int>(((day + 6) % 7 + 7) % 7);
}

int dayOfYear(const DateTimeParts& p) {
  static constexpr int kBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const bool leap = (p.year % 4 == 0 && p.year % 100 != 0) || p.year % 400 == 0;
  // Example: March 1 in a leap year is 59 + 1 + 1 = 61.
  return kBefore[p.month - 1] + p.day + (leap && p.month > 2 ? 1 : 0);
}

// Field text, or nothing for a name that is no field.
std::optional<std::string> field(const std::string& name, const std::string& argument, bool hasArgument,
                                 const CommentFieldValues& v) {
  const std::string key = lower(name);
  // With number 7, "{n:3}" gives "007". An argument other than a single digit 1 to 9 makes the
  // field unknown, so it stays as typed.
  if (key == "n") {
    if (!hasArgument) return std::to_string(v.number);
    if (argument.size() != 1 || argument[0] < '1' || argument[0] > '9') return std::nullopt;
    return padded(v.number, argument[0] - '0');
  }
  // "{date:}" with an empty argument also falls back to the default format.
  if (key == "date") return FormatStampDate(hasArgument && !argument.empty() ? argument : "%Y/%m/%d", v.stampDate);
  // Every other field takes no argument: "{file:x}" is unknown and kept as typed.
  if (hasArgument) return std::nullopt;
  if (key == "file") return stem(v.fileName);
  if (key == "make") return v.camera.make;
  if (key == "model") return v.camera.model;
  if (key == "lens") return v.camera.lens;
  if (key == "iso") return IsoText(v.dsc);
  if (key == "f") return FNumberText(v.dsc);
  if (key == "exposure") return ShutterText(v.dsc);
  if (key == "focal") return FocalText(v.dsc);
  if (key == "gps") return gpsText(v.camera);
  return std::nullopt;
}

// The length of the blank at `at` (an ASCII or an ideographic space), 0 for
// none.
std::size_t blankAt(const std::string& s, std::size_t at) {
  if (at < s.size() && s[at] == ' ') return 1;
  if (s.compare(at, 3, kIdeographicSpace) == 0) return 3;
  return 0;
}

bool endsWithBlank(const std::string& s) {
  return (!s.empty() && s.back() == ' ') || (s.size() >= 3 && s.compare(s.size() - 3, 3, kIdeographicSpace) == 0);
}

void dropTrailingBlanks(std::string& s) {
  while (endsWithBlank(s)) s.erase(s.size() - (s.back() == ' ' ? 1 : 3));
}

}  // namespace

std::string FormatStampDate(const std::string& format, TDateTime moment) {
  if (moment == 0) return {};
  const DateTimeParts p = DecodeDateTime(moment);
  const int hour12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
  std::string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    // A "%" at the very end of the format is copied as a plain character.
    if (format[i] != '%' || i + 1 == format.size()) {
      out += format[i];
      continue;
    }
    const char c = format[++i];
    switch (c) {
      case 'Y':
        out += std::to_string(p.year);
        break;
      case 'y':
        out += TwoDigits(p.year);
        break;
      case 'm':
        out += TwoDigits(p.month);
        break;
      case 'd':
        out += TwoDigits(p.day);
        break;
      case 'e':
        // The day is padded with a space, not a zero: 5 gives " 5".
        out += TwoDigits(p.day)[0] == '0' ? ' ' + std::to_string(p.day) : TwoDigits(p.day);
        break;
      case 'H':
        out += TwoDigits(p.hour);
        break;
      case 'I':
        out += TwoDigits(hour12);
        break;
      case 'M':
        out += TwoDigits(p.minute);
        break;
      case 'S':
        out += TwoDigits(p.second);
        break;
      case 'p':
        out += p.hour < 12 ? "AM" : "PM";
        break;
      case 'b':
        // The first three letters of the English name: month 3 gives "Mar".
        out += std::string(kMonthNames[p.month - 1]).substr(0, 3);
        break;
      case 'B':
        out += kMonthNames[p.month - 1];
        break;
      case 'a':
        out += std::string(kDayNames[weekday(moment)]).substr(0, 3);
        break;
      case 'A':
        out += kDayNames[weekday(moment)];
        break;
      case 'j':
        out += padded(dayOfYear(p), 3);
        break;
      case 'F':
        out += std::to_string(p.year) + "-" + TwoDigits(p.month) + "-" + TwoDigits(p.day);
        break;
      case 'T':
        out += TwoDigits(p.hour) + ":" + TwoDigits(p.minute) + ":" + TwoDigits(p.second);
        break;
      case '%':
        out += '%';
        break;
      default:
        out += '%';
        out += c;
        break;
    }
  }
  return out;
}

std::string ExpandCommentFields(const std::string& comment, const CommentFieldValues& values) {
  std::string out;
  std::size_t i = 0;
  while (i < comment.size()) {
    // In "{a{b}" the first "{" meets another "{" first, so it is copied as text and "{b}" is read
    // as the field.
    const std::size_t close = comment[i] == '{' ? comment.find_first_of("{}", i + 1) : std::string::npos;
    if (close == std::string::npos || comment[close] != '}') {
      out += comment[i++];
      continue;
    }
    const std::string inside = comment.substr(i + 1, close - i - 1);
    // Only the first colon splits, so "{date:%H:%M}" has the argument "%H:%M".
    const std::size_t colon = inside.find(':');
    const bool hasArgument = colon != std::string::npos;
    const std::optional<std::string> text =
        field(inside.substr(0, colon), hasArgument ? inside.substr(colon + 1) : std::string(), hasArgument, values);
    if (!text) {
      out.append(comment, i, close - i + 1);  // no field: kept as typed
    } else if (!text->empty()) {
      out += *text;
    } else {
      // An empty field takes the blank it would leave doubled with it.
      std::size_t next = close + 1;
      // Following blanks are skipped only when nothing is written yet or the output already ends
      // in a blank. "A {lens} B" with no lens gives "A B", and "{lens} B" gives "B".
      if (out.empty() || endsWithBlank(out))
        while (std::size_t n = blankAt(comment, next)) next += n;
      // When the field ends the comment, the blank written before it goes too: "A {lens}" gives
      // "A".
      if (next == comment.size()) dropTrailingBlanks(out);
      i = next;
      continue;
    }
    i = close + 1;
  }
  return out;
}

PreparedComment PrepareComment(std::string comment, bool fields, const CommentFieldValues& values) {
  PreparedComment prepared;
  // Taken before expansion, so only what the user typed at the start can be a rotation command.
  prepared.rotation = TakeRotationCommand(comment);
  prepared.text = fields ? ExpandCommentFields(comment, values) : std::move(comment);
  return prepared;
}

}  // namespace tempoink
