// Which moment a photo's stamp shows, by the date source, with the clock
// shift and the zone move.
#include "app/stamp_moment.h"

#include <gtest/gtest.h>

namespace tempoink {
namespace {

// The result's value() is taken unchecked, so every date passed here must be one EncodeDateTime
// accepts.
TDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return EncodeDateTime({y, mo, d, h, mi, s}).value();
}

// The shot, the file time and now each fall in a different year, so a moment taken from the wrong
// source cannot match by chance.
const TDateTime kShot = at(2023, 10, 6, 22, 53, 51);
const TDateTime kFileTime = at(2024, 5, 1, 10, 0, 0);
const TDateTime kNow = at(2025, 1, 2, 3, 4, 5);
const DateCorrection kShiftAndZone{3600, 9 * 60};  // +1:00, shown at +09:00

// The inputs for one loaded photo. In the cases below, when 0 means now, 1 the file time, 2 the
// embedded date and 3 the pickers, while 9 falls back to now.
DateInputs photo(int when, uint8_t kind, const char* name) {
  DateInputs in;
  in.when = when;
  in.loaded = true;
  in.fileName = std::string("/photos/") + name;
  in.kind = kind;
  // kind indexes DscKindTexts, so it must be one of the table's kinds.
  in.kindText = DscKindTexts[kind];
  // The reader gives "-ND" kinds and BMP files their file time.
  in.shotDate = kind == kKindExif ? kShot : kFileTime;
  in.fileTime = kFileTime;
  // The photo's own zone is +02:00; the zone move goes from it to the +09:00 of the correction.
  in.photoZoneMinutes = 120;
  in.correction = kShiftAndZone;
  in.now = kNow;
  // The Pickers case takes its day from pickerDate and its time of day from pickerTime, giving
  // 2020-02-02 07:08:09 with no correction.
  in.pickerDate = at(2020, 2, 2, 13, 0, 0);
  in.pickerTime = at(1999, 9, 9, 7, 8, 9);
  return in;
}

struct MomentCase {
  const char* name;
  DateInputs in;
  TDateTime moment;
  const char* label;
  const char* source;
  bool hasTime;
  bool corrected;
};

class AStampMoment : public ::testing::TestWithParam<MomentCase> {};

// Now and the pickers are never corrected; the file time, the name and the embedded date are.
TEST_P(AStampMoment, FollowsTheDateSourceAndCorrectsOnlyTheCamerasDates) {
  const MomentCase& c = GetParam();
  const StampMoment m = ChooseStampMoment(c.in);
  EXPECT_EQ(m.moment, c.moment) << FormatDateTime(m.moment) << " wanted " << FormatDateTime(c.moment);
  EXPECT_EQ(m.label, c.label);
  EXPECT_STREQ(MomentSourceWord(m.source), c.source);
  EXPECT_EQ(m.hasTime, c.hasTime);
  EXPECT_EQ(m.corrected, c.corrected);
}

// Both helpers change a copy and return it, so each case's inputs stay separate.
DateInputs withoutNameDates(DateInputs in) {
  in.nameDate = false;
  return in;
}
DateInputs notLoaded(DateInputs in) {
  in.loaded = false;
  return in;
}

// The file time and name dates get only the shift: 10:00 becomes 11:00 and 15:30:12 becomes
// 16:30:12. A name holding a date alone starts at midnight, so it becomes 01:00 with hasTime
// false. Before a photo is loaded, the moment is 0 and the label and source word are empty.
INSTANTIATE_TEST_SUITE_P(
    Sources, AStampMoment,
    ::testing::Values(
        MomentCase{"Now", photo(0, kKindExif, "a.jpg"), kNow, "現在時刻", "now", true, false},
        MomentCase{"AnyOtherSourceIsNow", photo(9, kKindExif, "a.jpg"), kNow, "現在時刻", "now", true, false},
        MomentCase{"FileTimeShifted", photo(1, kKindExif, "IMG_20231224_153012.jpg"), at(2024, 5, 1, 11, 0, 0),
                   "ﾌｧｲﾙ時刻", "file", true, true},
        // 22:53:51 at +02:00 is 05:53:51 at +09:00, then an hour on.
        MomentCase{"EmbeddedMovedAndShifted", photo(2, kKindExif, "IMG_20231224_153012.jpg"),
                   at(2023, 10, 7, 6, 53, 51), "埋込時刻", "embedded", true, true},
        MomentCase{"NameWithoutAnEmbeddedDate", photo(2, kKindExifNoDate, "IMG_20231224_153012.jpg"),
                   at(2023, 12, 24, 16, 30, 12), "ファイル名時刻", "name", true, true},
        MomentCase{"NameWithADateAlone", photo(2, kKindJfifNoDate, "IMG-20231224-WA0001.jpg"),
                   at(2023, 12, 24, 1, 0, 0), "ファイル名時刻", "name", false, true},
        MomentCase{"NameOfABmp", photo(2, kKindBmp, "20230704_091245.bmp"), at(2023, 7, 4, 10, 12, 45),
                   "ファイル名時刻", "name", true, true},
        MomentCase{"NameDatesOff", withoutNameDates(photo(2, kKindExifNoDate, "IMG_20231224_153012.jpg")),
                   at(2024, 5, 1, 11, 0, 0), "ﾌｧｲﾙ時刻", "file", true, true},
        MomentCase{"NoDateInTheName", photo(2, kKindUnknown, "DSC_0001.jpg"), at(2024, 5, 1, 11, 0, 0), "ﾌｧｲﾙ時刻",
                   "file", true, true},
        // A BMP's label holds no "ND": it says "埋込時刻" for its file time, as it always did.
        MomentCase{"BmpWithoutANameDate", photo(2, kKindBmp, "scan.bmp"), at(2024, 5, 1, 11, 0, 0), "埋込時刻", "file",
                   true, true},
        MomentCase{"Pickers", photo(3, kKindExif, "a.jpg"), at(2020, 2, 2, 7, 8, 9), "指定時刻", "set", true, false},
        MomentCase{"FileTimeBeforeAPhoto", notLoaded(photo(1, kKindExif, "a.jpg")), 0, "", "", true, false},
        MomentCase{"EmbeddedBeforeAPhoto", notLoaded(photo(2, kKindExif, "a.jpg")), 0, "", "", true, false}),
    [](const ::testing::TestParamInfo<MomentCase>& info) { return info.param.name; });

// cameraDate always holds the raw shot time, whatever correction is in force.
TEST(AStampMoment, KeepsTheCamerasDateBeforeTheCorrection) {
  DateInputs in = photo(2, kKindExif, "a.jpg");
  in.correction = DateCorrection{};
  StampMoment m = ChooseStampMoment(in);
  EXPECT_EQ(m.moment, kShot);
  EXPECT_EQ(m.cameraDate, kShot);
  EXPECT_FALSE(m.corrected);
  in.correction = kShiftAndZone;
  m = ChooseStampMoment(in);
  EXPECT_EQ(m.cameraDate, kShot);
  // Without the photo's own zone only the shift applies.
  in.photoZoneMinutes.reset();
  // With no zone move, 22:53:51 plus one hour gives 23:53:51.
  EXPECT_EQ(ChooseStampMoment(in).moment, at(2023, 10, 6, 23, 53, 51));
}

// A moment without a time stamps the date alone, even though the pattern asks for hours and
// minutes.
TEST(AStampMoment, StampsNoTimeForANameWithADateAlone) {
  std::string pattern = "hh:mm";
  const StampMoment dateAlone = ChooseStampMoment(photo(2, kKindJfifNoDate, "IMG-20231224-WA0001.jpg"));
  EXPECT_EQ(StampTextFor(dateAlone, 1, 1, true, pattern), "2023/12/24");
  EXPECT_EQ(pattern, "hh:mm") << "the kept pattern stays";
  const StampMoment withTime = ChooseStampMoment(photo(2, kKindExif, "a.jpg"));
  EXPECT_EQ(StampTextFor(withTime, 1, 1, true, pattern), "2023/10/07 06:53:51");
}

// "+9:00" is 32400 seconds and the zone is 540 minutes. The command line's "-1 2:30" means one day
// and two and a half hours back: -(86400 + 9000).
TEST(TheCorrectionInForce, ComesFromTheSettingsOrTheCommandLineInstead) {
  AppSettings s;
  s.DateTimeShift = "+9:00";
  s.DateTimeZone = "+09:00";
  DateCorrectionParse p = DateCorrectionFromSettings(s);
  ASSERT_TRUE(p.correction);
  EXPECT_EQ(*p.correction, (DateCorrection{9 * 3600, 540}));
  p = DateCorrectionFromSettings(s, std::string("-1 2:30"));
  ASSERT_TRUE(p.correction);
  EXPECT_EQ(p.correction->shiftSeconds, -(86400 + 9000));
  // A hand-edited value that is no shift is refused, not ignored; --shift stands in for it.
  s.DateTimeShift = "+9";
  EXPECT_FALSE(DateCorrectionFromSettings(s).correction);
  EXPECT_NE(DateCorrectionFromSettings(s).reason.find("「+9」"), std::string::npos);
  EXPECT_TRUE(DateCorrectionFromSettings(s, std::string("")).correction);
  // An override that is itself invalid, with 99 minutes, is refused as well.
  EXPECT_FALSE(DateCorrectionFromSettings(s, std::string("+1:99")).correction);
}

}  // namespace
}  // namespace tempoink
