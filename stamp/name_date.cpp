#include "stamp/name_date.h"

#include <string>

namespace tempoink {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the run of digits starting at i.
std::size_t runAt(std::string_view s, std::size_t i) {
  std::size_t n = 0;
  while (i + n < s.size() && isDigit(s[i + n])) ++n;
  return n;
}

int number(std::string_view s, std::size_t i, std::size_t n) {
  int v = 0;
  for (std::size_t k = 0; k < n; ++k) v = v * 10 + (s[i + k] - '0');
  return v;
}

std::optional<DateTimeParts> dateAt(std::string_view s, std::size_t year, std::size_t month, std::size_t day) {
  DateTimeParts p{number(s, year, 4), number(s, month, 2), number(s, day, 2)};
  if (p.year < kNameDateFirstYear || p.year > kNameDateLastYear) return std::nullopt;
  if (!EncodeDateTime(p)) return std::nullopt;
  return p;
}

// Six digits hhmmss at i: the parts with the time, when they are a time.
bool setTime(DateTimeParts& p, int hour, int minute, int second) {
  DateTimeParts withTime = p;
  withTime.hour = hour;
  withTime.minute = minute;
  withTime.second = second;
  if (!EncodeDateTime(withTime)) return false;
  p = withTime;
  return true;
}

bool timeDigitsAt(std::string_view s, std::size_t i, DateTimeParts& p) {
  const std::size_t run = runAt(s, i);
  // hhmmss, and at most the milliseconds after it.
  if (run < 6 || run > 9) return false;
  return setTime(p, number(s, i, 2), number(s, i + 2, 2), number(s, i + 4, 2));
}

// hh.mm.ss with one separator, or hhmmss, at i.
bool timeAt(std::string_view s, std::size_t i, DateTimeParts& p) {
  if (timeDigitsAt(s, i, p)) return true;
  if (i + 8 > s.size() || runAt(s, i) != 2) return false;
  const char sep = s[i + 2];
  if (sep != '.' && sep != '-' && sep != ':' && sep != '_') return false;
  if (s[i + 5] != sep || runAt(s, i + 3) != 2 || runAt(s, i + 6) != 2) return false;
  return setTime(p, number(s, i, 2), number(s, i + 3, 2), number(s, i + 6, 2));
}

NameDate made(const DateTimeParts& p, bool hasTime) { return {EncodeDateTime(p).value_or(0), hasTime}; }

// The date whose digits begin the run at i, if they make one.
std::optional<NameDate> dateStartingAt(std::string_view s, std::size_t i) {
  const std::size_t run = runAt(s, i);
  if (run == 8) {
    std::optional<DateTimeParts> p = dateAt(s, i, i + 4, i + 6);
    if (!p) return std::nullopt;
    const std::size_t after = i + 8;
    const bool separated = after + 1 < s.size() && std::string_view("_-. T").find(s[after]) != std::string_view::npos;
    const bool timed = separated && timeDigitsAt(s, after + 1, *p);
    return made(*p, timed);
  }
  if (run >= 14 && run <= 17) {
    std::optional<DateTimeParts> p = dateAt(s, i, i + 4, i + 6);
    if (!p || !timeDigitsAt(s.substr(0, i + 14), i + 8, *p)) return std::nullopt;
    return made(*p, true);
  }
  if (run == 4 && i + 10 <= s.size()) {
    const char sep = s[i + 4];
    if ((sep != '-' && sep != '_' && sep != '.') || s[i + 7] != sep) return std::nullopt;
    if (runAt(s, i + 5) != 2 || runAt(s, i + 8) != 2) return std::nullopt;
    std::optional<DateTimeParts> p = dateAt(s, i, i + 5, i + 8);
    if (!p) return std::nullopt;
    std::size_t after = i + 10;
    bool timed = false;
    if (s.substr(after, 4) == " at ") {
      timed = timeAt(s, after + 4, *p);
    } else if (after + 1 < s.size() && std::string_view(" _-T.").find(s[after]) != std::string_view::npos) {
      timed = timeAt(s, after + 1, *p);
    }
    return made(*p, timed);
  }
  return std::nullopt;
}

// The file name without folders, and without an extension (a last "."
// followed by something other than digits, so "18.42.07" keeps its seconds).
std::string_view stemOf(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == path.size()) return path;
  if (runAt(path, dot + 1) == path.size() - dot - 1) return path;
  return path.substr(0, dot);
}

}  // namespace

std::optional<NameDate> DateFromFileName(std::string_view path) {
  const std::string_view name = stemOf(path);
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (!isDigit(name[i]) || (i > 0 && isDigit(name[i - 1]))) continue;
    if (std::optional<NameDate> found = dateStartingAt(name, i)) return found;
  }
  return std::nullopt;
}

}  // namespace tempoink
