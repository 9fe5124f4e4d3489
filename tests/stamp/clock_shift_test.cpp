/*
 * Checks the clock-shift and zone parsers against their written-back forms, the shifting of
 * TDateTime day counts, and date corrections. A correction first moves a photo's time from its own
 * zone to the user's, then adds a shift. A TDateTime is a day count in which 0 means no date, and
 * shifted results must equal the encoded calendar parts bit for bit. Each parse result carries
 * either a value or a reason text.
 */
#include "stamp/clock_shift.h"

#include <gtest/gtest.h>

namespace tempoink {
namespace {

// value() throws std::bad_optional_access if EncodeDateTime refuses the parts, so a mistyped table
// date fails loudly.
TDateTime at(int y, int mo, int d, int h, int mi, int s) { return EncodeDateTime({y, mo, d, h, mi, s}).value(); }

constexpr int64_t kHour = 3600, kDay = 86400;

struct ShiftText {
  const char* text;
  int64_t seconds;
  const char* plain;  // how it is written back
};

class AClockShiftText : public ::testing::TestWithParam<ShiftText> {};

TEST_P(AClockShiftText, ParsesToSecondsAndIsWrittenBackPlainly) {
  const ClockShiftParse parsed = ParseClockShift(GetParam().text);
  ASSERT_TRUE(parsed.seconds) << parsed.reason;
  EXPECT_EQ(*parsed.seconds, GetParam().seconds);
  EXPECT_TRUE(parsed.reason.empty());
  EXPECT_EQ(FormatClockShift(*parsed.seconds), GetParam().plain);
  // The plain form is itself valid input: reading it back gives the same seconds.
  EXPECT_EQ(ParseClockShift(GetParam().plain).seconds, GetParam().seconds);
}

// "-1 2:30" is -(86400 + 7200 + 1800) = -95400 seconds. "+48:00" is 172800 seconds and is written
// back as "+2 0:00". Both "" and "+0:00" mean no shift and are written back as "". 36525 days is
// the largest accepted.
INSTANTIATE_TEST_SUITE_P(
    Forms, AClockShiftText,
    ::testing::Values(ShiftText{"+9:00", 9 * kHour, "+9:00"},
                      ShiftText{"-1 2:30", -(kDay + 2 * kHour + 30 * 60), "-1 2:30"},
                      ShiftText{"+0:00:30", 30, "+0:00:30"}, ShiftText{"9:00", 9 * kHour, "+9:00"},
                      ShiftText{"-0:05", -5 * 60, "-0:05"}, ShiftText{"  +09:00  ", 9 * kHour, "+9:00"},
                      ShiftText{"+2 0:00:01", 2 * kDay + 1, "+2 0:00:01"},
                      ShiftText{"+48:00", 2 * kDay, "+2 0:00"},  // hours past a day are days
                      ShiftText{"-23:59:59", -(kDay - 1), "-23:59:59"}, ShiftText{"", 0, ""}, ShiftText{"+0:00", 0, ""},
                      ShiftText{"+36525 0:00", 36525 * kDay, "+36525 0:00"},
                      // As an input method types them: full-width digits, signs, colon, blank.
                      ShiftText{"＋９：００", 9 * kHour, "+9:00"}, ShiftText{"－1　2:30", -(kDay + 9000), "-1 2:30"},
                      ShiftText{"\xE2\x88\x92"
                                "0:30",
                                -30 * 60, "-0:30"}));

struct BadShift {
  const char* text;
  const char* reasonPart;
};

class ABadClockShift : public ::testing::TestWithParam<BadShift> {};

TEST_P(ABadClockShift, IsRefusedWithItsReason) {
  const ClockShiftParse parsed = ParseClockShift(GetParam().text);
  EXPECT_FALSE(parsed.seconds);
  EXPECT_NE(parsed.reason.find(GetParam().reasonPart), std::string::npos) << parsed.reason;
}

// Form errors share one reason text, and out-of-range minutes, seconds or hours name their field.
// A day count above 36525 names that limit, while an hour count too long to read is a form error.
INSTANTIATE_TEST_SUITE_P(Values, ABadClockShift,
                         ::testing::Values(BadShift{"+9", "の形で指定"}, BadShift{"abc", "の形で指定"},
                                           BadShift{"+9:0", "の形で指定"}, BadShift{"+9:000", "の形で指定"},
                                           BadShift{"+9:00:", "の形で指定"}, BadShift{"+9:00:1", "の形で指定"},
                                           BadShift{"++9:00", "の形で指定"}, BadShift{"+1d 2:00", "の形で指定"},
                                           BadShift{"+9:00 pm", "の形で指定"}, BadShift{"+9.00", "の形で指定"},
                                           BadShift{"+９時", "の形で指定"}, BadShift{"+9:60", "分は"},
                                           BadShift{"+0:00:60", "秒は"}, BadShift{"-1 24:00", "時は 0 から 23"},
                                           BadShift{"+36526 0:00", "36525 日"},
                                           BadShift{"+99999999:00", "の形で指定"}));

struct ShiftCase {
  const char* name;
  TDateTime from;
  int64_t seconds;
  TDateTime to;
};

class AShiftedDate : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(AShiftedDate, IsTheDayCountOfTheShiftedCalendarPartsExactly) {
  const ShiftCase& c = GetParam();
  const TDateTime shifted = ShiftDateTime(c.from, c.seconds);
  // Bit for bit what the calendar parts encode to: no drift from adding
  // fractions of a day.
  EXPECT_EQ(shifted, c.to) << FormatDateTime(shifted) << " wanted " << FormatDateTime(c.to);
  // Shifting back by the same seconds returns the start exactly, and SecondsBetween recovers the
  // shift.
  EXPECT_EQ(ShiftDateTime(shifted, -c.seconds), c.from);
  EXPECT_EQ(SecondsBetween(c.from, c.to), c.seconds);
}

// In AClockResetTo2000, 8758 days and 12 hours carry 2000-01-01 00:03 to 2023-12-24 12:03.
// Before1899 shifts a date that lies below day count 0.
INSTANTIATE_TEST_SUITE_P(
    Table, AShiftedDate,
    ::testing::Values(
        ShiftCase{"HoursForward", at(2023, 12, 24, 15, 30, 12), 9 * kHour, at(2023, 12, 25, 0, 30, 12)},
        ShiftCase{"MinutesBack", at(2023, 12, 24, 15, 30, 12), -45 * 60, at(2023, 12, 24, 14, 45, 12)},
        ShiftCase{"SecondsForward", at(2023, 12, 24, 15, 30, 45), 30, at(2023, 12, 24, 15, 31, 15)},
        ShiftCase{"ADayAndHoursBack", at(2024, 3, 1, 1, 0, 0), -(kDay + 2 * kHour + 1800), at(2024, 2, 28, 22, 30, 0)},
        ShiftCase{"AcrossAMonth", at(2023, 4, 30, 23, 0, 0), 2 * kHour, at(2023, 5, 1, 1, 0, 0)},
        ShiftCase{"OntoALeapDay", at(2024, 2, 28, 20, 0, 0), 5 * kHour, at(2024, 2, 29, 1, 0, 0)},
        ShiftCase{"PastALeapDay", at(2024, 2, 29, 23, 59, 59), 1, at(2024, 3, 1, 0, 0, 0)},
        ShiftCase{"NoLeapDayIn2023", at(2023, 2, 28, 23, 0, 0), kHour, at(2023, 3, 1, 0, 0, 0)},
        ShiftCase{"AcrossAYearsEnd", at(2023, 12, 31, 23, 30, 0), kDay + kHour, at(2024, 1, 2, 0, 30, 0)},
        ShiftCase{"BackAcrossAYearsEnd", at(2024, 1, 1, 0, 0, 5), -10, at(2023, 12, 31, 23, 59, 55)},
        ShiftCase{"AClockResetTo2000", at(2000, 1, 1, 0, 3, 0), 8758 * kDay + 12 * kHour, at(2023, 12, 24, 12, 3, 0)},
        ShiftCase{"Before1899", at(1899, 12, 30, 3, 0, 0), -6 * kHour, at(1899, 12, 29, 21, 0, 0)}),
    [](const ::testing::TestParamInfo<ShiftCase>& info) { return info.param.name; });

TEST(AShiftedDate, StaysNoDateAndNeverLeavesTheCalendar) {
  // No date (0) stays no date. A shift past year 9999 or before year 1 gives 0, and the seconds
  // between no date and any date are 0.
  EXPECT_EQ(ShiftDateTime(0, 9 * kHour), 0);
  EXPECT_EQ(ShiftDateTime(at(9999, 12, 31, 23, 0, 0), kHour), 0);
  EXPECT_EQ(ShiftDateTime(at(1, 1, 1, 0, 30, 0), -kHour), 0);
  EXPECT_EQ(SecondsBetween(0, at(2000, 1, 1, 0, 0, 0)), 0);
}

TEST(AShiftedDate, RoundsADayCountToTheNearestSecond) {
  // A time a picker gave with milliseconds, just below and just above a second.
  const TDateTime almost = at(2023, 12, 24, 15, 30, 12) - 0.4 / 86400;
  // almost lies 0.4 seconds below 15:30:12. It is rounded to the whole second, so adding 60 gives
  // 15:31:12 with no fraction carried.
  EXPECT_EQ(ShiftDateTime(almost, 60), at(2023, 12, 24, 15, 31, 12));
  EXPECT_EQ(SecondsOfDateTime(at(1899, 12, 30, 0, 0, 1)), 1);
  EXPECT_EQ(SecondsOfDateTime(at(1899, 12, 29, 6, 0, 0)), -kDay + 6 * kHour);
  // Below day 0, the integer part counts days and the fraction adds time. 1899-12-29 06:00 is
  // -64800 seconds, yet its day count is -1.25 (day -1 plus a quarter day), not -0.75.
  EXPECT_EQ(DateTimeOfSeconds(-kDay + 6 * kHour), -1.25);
}

struct ZoneText {
  const char* text;
  std::optional<int> minutes;
  bool refused;
};

class AZoneText : public ::testing::TestWithParam<ZoneText> {};

TEST_P(AZoneText, IsMinutesEastOfUtc) {
  const ZoneParse z = ParseZone(GetParam().text);
  EXPECT_EQ(z.minutes, GetParam().minutes);
  EXPECT_EQ(!z.reason.empty(), GetParam().refused) << z.reason;
}

// +14:00 is accepted, while +15:00, -13:00, "+9:0" and "+090" are refused. An empty text gives no
// zone and no reason.
INSTANTIATE_TEST_SUITE_P(Forms, AZoneText,
                         ::testing::Values(ZoneText{"+09:00", 540, false}, ZoneText{"-05:30", -330, false},
                                           ZoneText{"+0900", 540, false}, ZoneText{"+9", 540, false},
                                           ZoneText{"9:00", 540, false}, ZoneText{"Z", 0, false},
                                           ZoneText{"＋０９：００", 540, false}, ZoneText{"", std::nullopt, false},
                                           ZoneText{"+14:00", 840, false}, ZoneText{"+15:00", std::nullopt, true},
                                           ZoneText{"-13:00", std::nullopt, true},
                                           ZoneText{"+09:60", std::nullopt, true}, ZoneText{"+9:0", std::nullopt, true},
                                           ZoneText{"JST", std::nullopt, true}, ZoneText{"+090", std::nullopt, true}));

TEST(AZoneText, IsWrittenInTheExifForm) {
  EXPECT_EQ(FormatZone(540), "+09:00");
  EXPECT_EQ(FormatZone(-330), "-05:30");
  // The sign is always written, and zero is written as "+00:00".
  EXPECT_EQ(FormatZone(0), "+00:00");
}

TEST(ADateCorrection, MovesADateTakenInAnotherZoneBeforeItsShift) {
  const TDateTime taken = at(2023, 10, 6, 22, 53, 51);  // a phone in +02:00
  const DateCorrection home{0, 9 * 60};
  // The photo says +02:00, which is 120 minutes. Moving it to +09:00 adds 7 hours, taking 22:53:51
  // to 05:53:51 the next day, and the shift of -30 minutes is added after that.
  EXPECT_EQ(CorrectDateTime(taken, home, 120), at(2023, 10, 7, 5, 53, 51));
  const DateCorrection homeAndShift{-30 * 60, 9 * 60};
  EXPECT_EQ(CorrectDateTime(taken, homeAndShift, 120), at(2023, 10, 7, 5, 23, 51));
  // A photo that does not say its zone is only shifted.
  EXPECT_EQ(CorrectDateTime(taken, homeAndShift, std::nullopt), at(2023, 10, 6, 22, 23, 51));
  EXPECT_FALSE(MovesZone(homeAndShift, std::nullopt));
  // Without a zone of the user's the photo's zone changes nothing.
  EXPECT_EQ(CorrectDateTime(taken, DateCorrection{}, 120), taken);
  EXPECT_EQ(CorrectDateTime(0, homeAndShift, 120), 0);
}

TEST(ADateCorrection, IsTheShiftThatMakesThePhotosDateTheTrueOne) {
  const TDateTime camera = at(2000, 1, 1, 0, 12, 0);
  const TDateTime truth = at(2023, 12, 24, 15, 30, 12);
  const int64_t shift = ShiftForTrueTime(camera, truth, DateCorrection{}, std::nullopt);
  EXPECT_EQ(CorrectDateTime(camera, DateCorrection{shift, std::nullopt}, std::nullopt), truth);
  // From 2000-01-01 00:12 to 2023-12-24 15:30:12 is 8758 days and 15:18:12. Applying that shift
  // with no zone gives the true time back.
  EXPECT_EQ(FormatClockShift(shift), "+8758 15:18:12");
  // With a zone move the shift is what is left after it.
  const DateCorrection home{0, 9 * 60};
  const int64_t afterMove = ShiftForTrueTime(at(2023, 10, 6, 22, 53, 51), at(2023, 10, 7, 6, 0, 0), home, 120);
  // The move from +02:00 to +09:00 takes 22:53:51 to 05:53:51, leaving 6 minutes 9 seconds before
  // 06:00:00 for the shift. No date gives no shift.
  EXPECT_EQ(FormatClockShift(afterMove), "+0:06:09");
  EXPECT_EQ(ShiftForTrueTime(0, truth, home, 120), 0);
}

TEST(ADateCorrection, ComesFromTheTwoTextsOrNamesTheOneRefused) {
  const DateCorrectionParse ok = ParseDateCorrection("+1 2:00", "+09:00");
  ASSERT_TRUE(ok.correction);
  EXPECT_EQ(*ok.correction, (DateCorrection{kDay + 2 * kHour, 540}));
  const DateCorrectionParse badShift = ParseDateCorrection("+25", "");
  EXPECT_FALSE(badShift.correction);
  // The reason starts with the refused field's name and the text as typed.
  EXPECT_EQ(badShift.reason.rfind("時刻のずれ「+25」: ", 0), 0u) << badShift.reason;
  const DateCorrectionParse badZone = ParseDateCorrection("", "+25:00");
  EXPECT_FALSE(badZone.correction);
  EXPECT_EQ(badZone.reason.rfind("タイムゾーン「+25:00」: ", 0), 0u) << badZone.reason;
  EXPECT_EQ(CorrectionNote(DateCorrection{}), "");
  EXPECT_EQ(CorrectionNote(DateCorrection{-1800, std::nullopt}), "補正 -0:30");
  // The note names the zone only when one is given, and before the shift. An empty correction
  // gives no note.
  EXPECT_EQ(CorrectionNote(DateCorrection{3600, 540}), "+09:00の時刻、補正 +1:00");
}

}  // namespace
}  // namespace tempoink
