/*
 * Tests ComposeStampText, which builds the stamp's date and time from numbered formats and a
 * TDateTime, and the helpers MakeDateText and TwoDigits. ComposeStampText also takes a caller-held
 * time pattern, which it rewrites when a time format is on and leaves alone when the time is off.
 * An optional last argument turns on the film forms and picks their field order.
 */
#include "stamp/stamp_text.h"

#include <gtest/gtest.h>

namespace tempoink {
namespace {

// Unwraps the encoded moment with value(); every date used here is a real calendar date.
TDateTime at(int y, int mo, int d, int h, int mi, int s) { return EncodeDateTime({y, mo, d, h, mi, s}).value(); }

struct TextCase {
  int dateFormat, timeFormat;
  bool seconds;
  const char* text;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class AStampText : public ::testing::TestWithParam<TextCase> {};

TEST_P(AStampText, JoinsDateAndTimeAsTheFormatsSay) {
  // Seeded with "hh:mm" only as the in/out argument; the case checks just the returned text.
  std::string pattern = "hh:mm";
  const TextCase& c = GetParam();
  EXPECT_EQ(ComposeStampText(c.dateFormat, c.timeFormat, c.seconds, at(1998, 1, 1, 23, 59, 59), pattern), c.text);
}

INSTANTIATE_TEST_SUITE_P(Formats, AStampText,
                         ::testing::Values(TextCase{1, 1, false, "1998/01/01 23:59"},
                                           TextCase{1, 1, true, "1998/01/01 23:59:59"},
                                           TextCase{2, 2, true, "1, Jan. '98 11:59:59pm"},
                                           TextCase{0, 2, false, "11:59pm"}, TextCase{1, 0, false, "1998/01/01"},
                                           TextCase{1, 0, true, "1998/01/01"}, TextCase{0, 0, true, ""}),
                         [](const auto& info) {
                           const TextCase& c = info.param;
                           return "Date" + std::to_string(c.dateFormat) + "Time" + std::to_string(c.timeFormat) +
                                  (c.seconds ? "WithSeconds" : "");
                         });

TEST(AStampText, UsesTheTwelveHourClockWithAmAndPm) {
  std::string pattern;
  // Hour 0 shows as 12am and hour 12 as 12pm. The 12-hour form drops the hour's leading zero,
  // while the 24-hour form keeps "00".
  EXPECT_EQ(ComposeStampText(0, 2, false, at(2000, 1, 1, 0, 5, 0), pattern), "12:05am");
  EXPECT_EQ(ComposeStampText(0, 2, false, at(2000, 1, 1, 12, 0, 0), pattern), "12:00pm");
  EXPECT_EQ(ComposeStampText(0, 1, false, at(2000, 1, 1, 0, 5, 0), pattern), "00:05");
  EXPECT_EQ(ComposeStampText(0, 2, true, at(2000, 1, 1, 9, 8, 7), pattern), "9:08:07am");
}

TEST(AStampText, IsEmptyWithoutAMoment) {
  std::string pattern;
  // A moment of 0 gives empty text even with both formats on.
  EXPECT_EQ(ComposeStampText(1, 1, true, 0, pattern), "");
  EXPECT_EQ(MakeDateText(1, 0), "");
}

TEST(AStampText, KeepsItsTimePatternWhileTheTimeIsOff) {
  std::string pattern = "before";
  ComposeStampText(1, 0, true, at(2000, 1, 1, 0, 0, 0), pattern);
  EXPECT_EQ(pattern, "before");
  ComposeStampText(1, 2, true, at(2000, 1, 1, 0, 0, 0), pattern);
  // Only an active time format writes the pattern. It then stays as written while later calls have
  // the time off.
  EXPECT_EQ(pattern, "h:mm:ssam/pm");
  ComposeStampText(1, 0, false, at(2000, 1, 1, 0, 0, 0), pattern);
  EXPECT_EQ(pattern, "h:mm:ssam/pm");
}

struct FilmCase {
  int order, dateFormat, timeFormat;
  TDateTime moment;
  const char* text;
};

class AFilmStampText : public ::testing::TestWithParam<FilmCase> {};

TEST_P(AFilmStampText, IsWrittenAsAFilmCamerasDateBackPrintedIt) {
  const FilmCase& c = GetParam();
  std::string pattern;
  // The pair's first member turns the film forms on, and the second picks the order of year, month
  // and day.
  EXPECT_EQ(ComposeStampText(c.dateFormat, c.timeFormat, true, c.moment, pattern, {true, c.order}), c.text);
}

INSTANTIATE_TEST_SUITE_P(Orders, AFilmStampText,
                         ::testing::Values(FilmCase{0, 1, 0, at(1998, 12, 24, 23, 59, 59), "'98 12 24"},
                                           FilmCase{1, 2, 0, at(1998, 12, 24, 23, 59, 59), "12 24 '98"},
                                           FilmCase{2, 1, 0, at(1998, 12, 24, 23, 59, 59), "24 12 '98"},
                                           // A leading zero stays dark: the digit's place is a blank.
                                           FilmCase{0, 1, 0, at(2005, 1, 5, 0, 0, 0), "'05  1  5"},
                                           FilmCase{2, 1, 0, at(2005, 1, 5, 0, 0, 0), " 5  1 '05"},
                                           // Any time format gives the 24-hour "23 59", never seconds.
                                           FilmCase{0, 1, 2, at(1998, 12, 24, 23, 59, 59), "'98 12 24  23 59"},
                                           FilmCase{0, 0, 1, at(1998, 12, 24, 9, 5, 0), " 9 05"},
                                           FilmCase{0, 0, 1, at(1998, 12, 24, 0, 7, 0), " 0 07"},
                                           FilmCase{5, 1, 0, at(1998, 12, 24, 0, 0, 0), "'98 12 24"},
                                           FilmCase{0, 1, 1, 0, ""}, FilmCase{0, 0, 0, at(1998, 12, 24, 0, 0, 0), ""}));

TEST(AFilmStampText, KeepsTheUsualFormsOutsideTheFilmLook) {
  std::string pattern;
  // With the film forms off, the order is ignored, the usual form is returned and the pattern is
  // written as "hh:mm".
  EXPECT_EQ(ComposeStampText(1, 1, false, at(1998, 12, 24, 23, 59, 0), pattern, {false, 2}), "1998/12/24 23:59");
  EXPECT_EQ(pattern, "hh:mm");
}

TEST(ADateText, WritesTheShortMonthForm) {
  EXPECT_EQ(MakeDateText(2, at(2026, 12, 31, 0, 0, 0)), "31, Dec. '26");
  // May is written in full, without the abbreviation's dot. Format 3 gives empty text.
  EXPECT_EQ(MakeDateText(2, at(2000, 5, 5, 0, 0, 0)), "5, May '00");
  EXPECT_EQ(MakeDateText(1, at(2000, 5, 5, 0, 0, 0)), "2000/05/05");
  EXPECT_EQ(MakeDateText(3, at(2000, 5, 5, 0, 0, 0)), "");
}

TEST(TwoDigitsOf, KeepTheLastTwoDigits) {
  // The number is taken modulo 100 and padded to two digits: 1998 gives "98" and 100 gives "00".
  EXPECT_EQ(TwoDigits(7), "07");
  EXPECT_EQ(TwoDigits(1998), "98");
  EXPECT_EQ(TwoDigits(100), "00");
}

}  // namespace
}  // namespace tempoink
