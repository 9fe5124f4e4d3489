/*
 * Converts between calendar parts and TDateTime day counts, using std::chrono's civil calendar
 * shifted from 1970-01-01 to 1899-12-30. EncodeDateTime validates the parts and builds a count;
 * DecodeDateTime splits one back, rounding the fraction to milliseconds. The local-time helpers go
 * through localtime_r or mktime, and fromLocalTm turns a local std::tm into a count, giving 0 when
 * the parts do not encode.
 */
#include "platform/date_time.h"

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace tempoink {
namespace {

// daysSince1970(1899, 12, 30) is -25569, so subtracting it moves the origin: 1970-01-01 becomes
// day 25569.
constexpr int64_t kDaysFrom1970To1899_12_30 = -25569;

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Needs m in 1..12, which EncodeDateTime checks first; February 1900 has 28 days and February
  // 2000 has 29.
  return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

int64_t daysSince1970(int y, int m, int d) {
  using namespace std::chrono;
  return sys_days{year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)}}.time_since_epoch().count();
}

TDateTime fromLocalTm(const std::tm& t) {
  DateTimeParts p{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
  if (p.second > 59) p.second = 59;  // a leap second
  // A year outside 1..9999 fails to encode and becomes 0, "no date".
  return EncodeDateTime(p).value_or(0);
}

}  // namespace

std::optional<TDateTime> EncodeDateTime(const DateTimeParts& p) {
  if (p.year < 1 || p.year > 9999 || p.month < 1 || p.month > 12) return std::nullopt;
  if (p.day < 1 || p.day > daysInMonth(p.year, p.month)) return std::nullopt;
  if (p.hour < 0 || p.hour > 23 || p.minute < 0 || p.minute > 59 || p.second < 0 || p.second > 59) return std::nullopt;
  double days = static_cast<double>(daysSince1970(p.year, p.month, p.day) - kDaysFrom1970To1899_12_30);
  // Example: 2000-01-01 12:00 is 10957 + 25569 = 36526 days, plus 0.5, giving 36526.5.
  double time = (p.hour * 3600 + p.minute * 60 + p.second) / 86400.0;
  // Before 1899-12-30 the day count is negative and the time still counts
  // forward from midnight: -1.25 is 1899-12-29 06:00.
  return days < 0 ? days - time : days + time;
}

DateTimeParts DecodeDateTime(TDateTime value) {
  DateTimeParts p;
  // NaN, infinities and values outside this range give all-zero parts.
  if (!std::isfinite(value) || value > 2958466.0 || value < -693594.0) return p;
  double whole = std::trunc(value);
  // The fraction's magnitude is rounded to milliseconds, so 0.25 is 21600000 ms (06:00) whatever
  // the sign.
  int64_t ms = std::llround(std::fabs(value - whole) * 86400000.0);
  int64_t days = static_cast<int64_t>(whole);
  // Rounding can reach a whole day: 0.9999999999 gives 86400000 ms, which carries one day away
  // from zero with the time at 00:00.
  if (ms >= 86400000) {
    ms -= 86400000;
    days += value < 0 ? -1 : 1;
  }
  using namespace std::chrono;
  year_month_day ymd{sys_days{std::chrono::days{days + kDaysFrom1970To1899_12_30}}};
  p.year = static_cast<int>(ymd.year());
  p.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  p.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  int64_t secs = ms / 1000;
  p.hour = static_cast<int>(secs / 3600);
  p.minute = static_cast<int>(secs / 60 % 60);
  p.second = static_cast<int>(secs % 60);
  return p;
}

TDateTime NowLocal() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return fromLocalTm(t);
}

TDateTime DosDateTimeFromUnix(int64_t unixSeconds) {
  std::time_t s = static_cast<std::time_t>(unixSeconds);
  std::tm t{};
  if (!localtime_r(&s, &t)) return 0;
  // Clearing the low bit makes 37 seconds 36.
  t.tm_sec &= ~1;
  return fromLocalTm(t);
}

std::optional<TDateTime> FileDosDateTime(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return DosDateTimeFromUnix(static_cast<int64_t>(st.st_mtim.tv_sec));
}

int64_t UnixFromLocalDateTime(TDateTime value) {
  DateTimeParts p = DecodeDateTime(value);
  std::tm t{};
  t.tm_year = p.year - 1900;
  t.tm_mon = p.month - 1;
  t.tm_mday = p.day;
  t.tm_hour = p.hour;
  t.tm_min = p.minute;
  t.tm_sec = p.second;
  // -1 lets mktime decide whether daylight saving applies; mktime returns -1 for a time it cannot
  // represent.
  t.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&t));
}

std::string FormatDateTime(TDateTime value) {
  // Checked before decoding, since 0 would otherwise decode to 1899-12-30 00:00:00.
  if (value == 0) return {};
  DateTimeParts p = DecodeDateTime(value);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute, p.second);
  return buf;
}

}  // namespace tempoink
