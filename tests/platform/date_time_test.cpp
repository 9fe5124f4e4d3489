/*
 * Checks the day-count date type. EncodeDateTime turns checked date and time parts into days since
 * 1899-12-30, with the time as a fraction. DecodeDateTime and FormatDateTime turn a day count back
 * into parts and text. FileDosDateTime reads a file's last-write time in local time, with odd
 * seconds taken down.
 */
#include "platform/date_time.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>

#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

TEST(ADayCount, CountsFrom1899December30) {
  EXPECT_EQ(EncodeDateTime({1899, 12, 30, 0, 0, 0}).value(), 0.0);
  EXPECT_EQ(EncodeDateTime({1970, 1, 1, 0, 0, 0}).value(), 25569.0);
  EXPECT_DOUBLE_EQ(EncodeDateTime({1998, 1, 1, 12, 0, 0}).value(), 35796.5);
  // Before day 0 both the whole part and the fraction carry the minus sign: 29 December at 06:00
  // is day -1 and a quarter, -1.25.
  EXPECT_DOUBLE_EQ(EncodeDateTime({1899, 12, 29, 6, 0, 0}).value(), -1.25);
}

TEST(ADayCount, RefusesPartsThatAreNoDateOrTime) {
  const DateTimeParts bad[] = {{2001, 13, 1, 0, 0, 0}, {2001, 0, 1, 0, 0, 0},  {2001, 2, 29, 0, 0, 0},
                               {2000, 4, 31, 0, 0, 0}, {0, 1, 1, 0, 0, 0},     {10000, 1, 1, 0, 0, 0},
                               {2001, 1, 1, 24, 0, 0}, {2001, 1, 1, 0, 60, 0}, {2001, 1, 1, 0, 0, 60}};
  for (const auto& p : bad) EXPECT_FALSE(EncodeDateTime(p)) << p.year << "-" << p.month << "-" << p.day;
  // 2000 is a leap year, so its 29 February is accepted where 2001's is refused.
  EXPECT_TRUE(EncodeDateTime({2000, 2, 29, 23, 59, 59}));
}

TEST(ADayCount, DecodesBackIntoItsParts) {
  const DateTimeParts cases[] = {
      {1998, 1, 1, 23, 59, 59}, {2049, 12, 31, 23, 59, 59}, {1899, 12, 29, 6, 0, 0}, {1, 1, 1, 0, 0, 1}};
  for (const auto& p : cases) {
    DateTimeParts q = DecodeDateTime(EncodeDateTime(p).value());
    EXPECT_EQ(FormatDateTime(EncodeDateTime(q).value()), FormatDateTime(EncodeDateTime(p).value()));
    EXPECT_EQ(q.year, p.year);
    EXPECT_EQ(q.second, p.second);
  }
  // A day count of 0 formats as empty text, so 1899-12-30 00:00 has no printed form.
  EXPECT_EQ(FormatDateTime(0), "");
}

TEST(AFileTime, HasTheTwoSecondStepsOfADosDateTime) {
  test::TempDir dir;
  const std::string path = dir.write("a.jpg", "x");
  // 2001-02-03 04:05:07 in the test time zone (UTC+9): odd seconds go down.
  std::tm t{};
  t.tm_year = 101, t.tm_mon = 1, t.tm_mday = 3, t.tm_hour = 4, t.tm_min = 5, t.tm_sec = 7, t.tm_isdst = -1;
  const std::time_t when = std::mktime(&t);
  struct timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  // Seven seconds is odd and goes down to six; a missing file gives no value at all.
  EXPECT_EQ(FormatDateTime(FileDosDateTime(path).value()), "2001-02-03 04:05:06");
  EXPECT_FALSE(FileDosDateTime(dir.file("missing.jpg")));
}

TEST(ALocalDayCount, ConvertsBackToTheSameSecond) {
  const TDateTime d = EncodeDateTime({2010, 6, 15, 10, 20, 30}).value();
  // Local day count to Unix time and back returns the same second, which here is even.
  EXPECT_EQ(FormatDateTime(DosDateTimeFromUnix(UnixFromLocalDateTime(d))), "2010-06-15 10:20:30");
}

}  // namespace
}  // namespace tempoink
