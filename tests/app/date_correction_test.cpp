// A wrong camera clock corrected through the stamping job: the stamp, its
// label, the output's name, its file time and the dates the saved photo
// carries; dates read from names where a photo holds none.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>

#include "app/gui_application.h"
#include "app/stamp_job.h"
#include "output/file_time.h"
#include "photoinfo/exif_dates.h"
#include "tests/app/session_fixture.h"
#include "tests/support/job_context.h"
#include "tests/support/photo_fixtures.h"
#include "tests/support/sample_photo.h"
#include "tests/support/temp_dir.h"

namespace tempoink {
namespace {

using namespace test;

// Copies the bytes one for one into a string, so a plain substring search can run over a saved
// file.
std::string text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The Exif dates of a JPEG's first Exif segment: DateTimeOriginal,
// DateTime and OffsetTimeOriginal ("-" where missing).
struct ExifDates {
  std::string original, modified, zone;
};
// Reads the date fields through a TiffBlock over the slice that FindExifTiff reports; a JPEG with
// no Exif segment gives "-" for all three fields.
ExifDates exifDatesOf(const std::vector<uint8_t>& jpeg) {
  const std::optional<ByteRange> range = FindExifTiff(jpeg);
  if (!range) return {"-", "-", "-"};
  const ExifDateFields f = FindExifDateFields(TiffBlock(std::span(jpeg).subspan(range->offset, range->size)));
  auto value = [](const std::optional<ExifTextField>& field) { return field ? field->text : std::string("-"); };
  return {value(f.dateTimeOriginal), value(f.dateTime), value(f.offsetTimeOriginal)};
}

// Sets the access and modification times to the same instant, to the nanosecond, so tests can
// compare exact file times. A failing ASSERT here ends only this helper, not the calling test.
void setFileTime(const std::string& path, int64_t seconds, int32_t nanoseconds) {
  const struct timespec times[2] = {{static_cast<time_t>(seconds), nanoseconds},
                                    {static_cast<time_t>(seconds), nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class ACorrectedStamp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureGuiApplication(); }
  // The photo's embedded date is the default source, with seconds stamped; each test can change
  // settings before calling job(), which reads them afresh.
  ACorrectedStamp() {
    settings.Font.Name = "DejaVu Sans";
    settings.DateTimeWhen = DateSource::Embedded;
    settings.DateTimeSecond = true;
    std::filesystem::create_directory(dir.file("out"));
  }
  // A job as a front door makes it: the correction from the settings.
  StampJob job() const {
    JobContext context = ContextAt(settings);
    // value() throws std::bad_optional_access when the shift cannot be parsed, so every test using
    // job() must set a shift that parses; the refused "+9" is tried only through the session at
    // the end.
    context.correction = DateCorrectionFromSettings(settings).correction.value();
    return StampJob(context);
  }
  // A failed load is recorded with its reason, and an empty DocumentState comes back, so the
  // test's later expectations fail instead of crashing.
  DocumentState load(const std::string& path) const {
    Result<DocumentState> doc = job().Load(path);
    EXPECT_TRUE(doc.ok()) << doc.failure().Reason();
    return doc ? std::move(*doc) : DocumentState{};
  }
  std::string out() const { return dir.file("out") + "/"; }

  TempDir dir;
  AppSettings settings;
  SaveLedger ledger;
};

struct ShiftCase {
  const char* name;
  const char* shift;
  const char* cameraDate;  // DateTimeOriginal
  const char* stampText;
  const char* dateName;  // the output's name by the date (4-digit years)
};

class ShiftedStamps : public ACorrectedStamp, public ::testing::WithParamInterface<ShiftCase> {};

// FileYyyy makes the date name use four-digit years. The label must be the embedded-date label
// followed by the correction's own note in parentheses, built with the same CorrectionNote, so the
// note's wording is not repeated here.
TEST_P(ShiftedStamps, CarryTheCorrectedDateIntoTheStampTheLabelAndTheName) {
  const ShiftCase& c = GetParam();
  settings.DateTimeShift = c.shift;
  settings.FileSaveFileName = SaveNaming::DateName;
  settings.FileYyyy = true;
  const std::string photo = dir.write("a.jpg", ExifJpegBytes(64, 48, c.cameraDate));
  const DocumentState doc = load(photo);
  EXPECT_EQ(doc.StampText, c.stampText);
  EXPECT_EQ(doc.Moment.source, MomentSource::Embedded);
  EXPECT_TRUE(doc.Moment.corrected);
  EXPECT_EQ(doc.StampLabel, "埋込時刻 (" + CorrectionNote(*ParseDateCorrection(c.shift, "").correction) + ")");
  const JobResult r = job().Run({photo, -1}, out(), ledger);
  ASSERT_TRUE(r.ok()) << r.failure->Reason();
  EXPECT_EQ(r.saved->path, out() + c.dateName);
}

// "+1 3:00" on 2023-12-31 22:30 gives 2024-01-01 22:30 plus three hours, which is 01:30 on the
// 2nd. "-0:45" on 00:10 of 1 March 2024 lands on the leap day. "+366 0:00" from 2023-06-30 reaches
// 2024-06-30 only because 2024 has a 29 February.
INSTANTIATE_TEST_SUITE_P(Cases, ShiftedStamps,
                         ::testing::Values(ShiftCase{"DayAndHoursForwardAcrossTheYearsEnd", "+1 3:00",
                                                     "2023:12:31 22:30:00", "2024/01/02 01:30:00",
                                                     "20240102-013000.jpg"},
                                           ShiftCase{"MinutesBack", "-0:45", "2024:03:01 00:10:00",
                                                     "2024/02/29 23:25:00", "20240229-232500.jpg"},
                                           ShiftCase{"SecondsIntoALeapDay", "+0:00:30", "2024:02:28 23:59:45",
                                                     "2024/02/29 00:00:15", "20240229-000015.jpg"},
                                           ShiftCase{"BackAcrossAMonthWithoutASign", "-2 0:00", "2023:03:01 12:00:00",
                                                     "2023/02/27 12:00:00", "20230227-120000.jpg"},
                                           ShiftCase{"AYearOfDaysForward", "+366 0:00", "2023:06:30 08:00:00",
                                                     "2024/06/30 08:00:00", "20240630-080000.jpg"}),
                         [](const auto& info) { return std::string(info.param.name); });

// With no shift, the label carries no parenthesized note and the moment is not marked corrected.
TEST_F(ACorrectedStamp, WithoutAShiftIsTheCamerasDateWithItsUsualLabel) {
  const DocumentState doc = load(dir.write("a.jpg", ExifJpegBytes(64, 48, "2023:12:31 22:30:00")));
  EXPECT_EQ(doc.StampText, "2023/12/31 22:30:00");
  EXPECT_EQ(doc.StampLabel, "埋込時刻");
  EXPECT_FALSE(doc.Moment.corrected);
}

// With the current time as the source, the "+9:00" shift does not move the stamp. With the pickers
// as the source, the context carries one encoded value as both the picker date and the picker
// time, and that value is stamped unshifted.
TEST_F(ACorrectedStamp, LeavesTheCurrentTimeAndThePickersAlone) {
  settings.DateTimeShift = "+9:00";
  settings.DateTimeWhen = DateSource::Now;
  const std::string photo = dir.write("a.jpg", ExifJpegBytes(64, 48));
  EXPECT_EQ(load(photo).StampText, "1998/01/01 23:59:59");
  EXPECT_EQ(load(photo).StampLabel, "現在時刻");
  settings.DateTimeWhen = DateSource::Pickers;
  JobContext context;
  context.settings = std::make_shared<const AppSettings>(settings);
  context.pickerDate = context.pickerTime = EncodeDateTime({2020, 5, 6, 7, 8, 9}).value();
  context.correction = DateCorrectionFromSettings(settings).correction.value();
  EXPECT_EQ(StampJob(context).Load(photo)->StampText, "2020/05/06 07:08:09");
}

// A file time of 2022-01-01 00:30 shifted by "-1:00" crosses back into the year before, at 23:30
// on 31 December.
TEST_F(ACorrectedStamp, ShiftsTheFileTimeWhenThatIsTheDateSource) {
  settings.DateTimeShift = "-1:00";
  settings.DateTimeWhen = DateSource::FileTime;
  const std::string photo = dir.write("a.jpg", ExifJpegBytes(64, 48));
  // The time is given in local time, so the stamp, read back in local time, matches whatever the
  // machine's zone.
  setFileTime(photo, UnixFromLocalDateTime(EncodeDateTime({2022, 1, 1, 0, 30, 0}).value()), 0);
  const DocumentState doc = load(photo);
  EXPECT_EQ(doc.StampText, "2021/12/31 23:30:00");
  EXPECT_EQ(doc.Moment.source, MomentSource::File);
}

TEST_F(ACorrectedStamp, MovesAPhotoThatSaysItsZoneIntoTheUsersZoneBeforeTheShift) {
  // Taken at 22:53:51 +02:00: 05:53:51 the next morning at +09:00.
  const std::string photo = dir.write("a.jpg", SamplePhoto("Google.jpg"));
  settings.DateTimeZone = "+09:00";
  // 120 minutes is the photo's +02:00. The zone move to +09:00 comes first and the shift after it,
  // so "-0:30" turns 05:53:51 into 05:23:51.
  EXPECT_EQ(load(photo).ShootingZone, 120);
  EXPECT_EQ(load(photo).StampText, "2023/10/07 05:53:51");
  settings.DateTimeShift = "-0:30";
  EXPECT_EQ(load(photo).StampText, "2023/10/07 05:23:51");
  // A photo that does not say its zone stays as its camera wrote it.
  EXPECT_EQ(load(dir.write("b.jpg", ExifJpegBytes(64, 48, "2023:10:06 22:53:51"))).StampText, "2023/10/06 22:23:51");
}

struct NameCase {
  const char* name;
  const char* file;
  const char* stampText;  // "" for the file time
};

class DatesFromNames : public ACorrectedStamp, public ::testing::WithParamInterface<NameCase> {};

// The photo has no Exif, and its file time is set to a known instant, so a name that yields no
// date visibly falls back to the file time and its own label.
TEST_P(DatesFromNames, StandInForAMissingEmbeddedDate) {
  const NameCase& c = GetParam();
  const std::string photo = dir.write(c.file, JpegBytes(32, 24));
  setFileTime(photo, UnixFromLocalDateTime(EncodeDateTime({2001, 2, 3, 4, 5, 6}).value()), 0);
  const DocumentState doc = load(photo);
  if (*c.stampText == '\0') {
    EXPECT_EQ(doc.StampText, "2001/02/03 04:05:06");
    EXPECT_EQ(doc.Moment.source, MomentSource::File);
    EXPECT_EQ(doc.StampLabel, "ﾌｧｲﾙ時刻");
  } else {
    EXPECT_EQ(doc.StampText, c.stampText);
    EXPECT_EQ(doc.Moment.source, MomentSource::Name);
    EXPECT_EQ(doc.StampLabel, "ファイル名時刻");
  }
}

// The Pixel name's trailing milliseconds are dropped, so it stamps to the second. 2023 has no 29
// February and no year has a thirteenth month, so those names fall back to the file time, as does
// a plain counter.
INSTANTIATE_TEST_SUITE_P(Cases, DatesFromNames,
                         ::testing::Values(NameCase{"Camera", "IMG_20231224_153012.jpg", "2023/12/24 15:30:12"},
                                           NameCase{"Pixel", "PXL_20240229_081500123.jpg", "2024/02/29 08:15:00"},
                                           NameCase{"Phone", "20230704_091245.jpg", "2023/07/04 09:12:45"},
                                           NameCase{"Dashes", "2022-11-03 18.42.07.jpg", "2022/11/03 18:42:07"},
                                           NameCase{"Screenshot", "Screenshot_20240101-120000.jpg",
                                                    "2024/01/01 12:00:00"},
                                           // A date alone: no time is stamped.
                                           NameCase{"Messenger", "IMG-20231224-WA0001.jpg", "2023/12/24"},
                                           NameCase{"NoSuchDay", "IMG_20230229_120000.jpg", ""},
                                           NameCase{"NoSuchMonth", "IMG_20231324_120000.jpg", ""},
                                           NameCase{"ACounterNotADate", "DSC_0001.jpg", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// A date from the name is shifted too: 2023-12-31 20:00 plus nine hours is 2024-01-01 05:00.
// Without FileYyyy, the name uses two-digit years.
TEST_F(ACorrectedStamp, ShiftsANamesDateAndNamesTheOutputByIt) {
  settings.DateTimeShift = "+9:00";
  settings.FileSaveFileName = SaveNaming::DateName;
  const std::string photo = dir.write("IMG_20231231_200000.jpg", JpegBytes(32, 24));
  const JobResult r = job().Run({photo, -1}, out(), ledger);
  ASSERT_TRUE(r.ok()) << r.failure->Reason();
  EXPECT_EQ(r.moment.source, MomentSource::Name);
  EXPECT_EQ(r.saved->path, out() + "240101-050000.jpg");
}

// With DateTimeNameDate off, the name's date is ignored even though it is valid, and the file time
// is stamped.
TEST_F(ACorrectedStamp, TakesNoDateFromANameWhenTheSettingsSayNot) {
  settings.DateTimeNameDate = false;
  const std::string photo = dir.write("IMG_20231224_153012.jpg", JpegBytes(32, 24));
  setFileTime(photo, UnixFromLocalDateTime(EncodeDateTime({2001, 2, 3, 4, 5, 6}).value()), 0);
  EXPECT_EQ(load(photo).StampText, "2001/02/03 04:05:06");
}

TEST_F(ACorrectedStamp, GivesTheOutputTheShiftedStampDateOrTheSourcesOwnTime) {
  settings.DateTimeShift = "+1 2:00";
  const std::string photo = dir.write("a.jpg", ExifJpegBytes(64, 48, "2023:12:31 22:30:01"));
  const FileTime source{1600000000, 123456789};
  setFileTime(photo, source.seconds, source.nanoseconds);

  settings.FileSaveFileDate = kSaveFileDateStamp;
  ASSERT_TRUE(job().Run({photo, -1}, out(), ledger).ok());
  // The corrected date, to the even second below.
  EXPECT_EQ(FileWriteTime(out() + "a.jpg"),
            (FileTime{UnixFromLocalDateTime(EncodeDateTime({2024, 1, 2, 0, 30, 0}).value()), 0}));

  settings.FileSaveFileDate = kSaveFileDateSource;
  SaveLedger second;
  std::filesystem::remove(out() + "a.jpg");
  ASSERT_TRUE(job().Run({photo, -1}, out(), second).ok());
  // The source's own time, never shifted.
  EXPECT_EQ(FileWriteTime(out() + "a.jpg"), source);

  // Leaving the time alone gives the output the moment of writing, which the test only checks is
  // far later than the source's time.
  settings.FileSaveFileDate = kSaveFileDateLeave;
  SaveLedger third;
  std::filesystem::remove(out() + "a.jpg");
  ASSERT_TRUE(job().Run({photo, -1}, out(), third).ok());
  EXPECT_GT(FileWriteTime(out() + "a.jpg")->seconds, source.seconds + 100000000);
}

// The destination is the photo's own folder and the name is kept, so the save replaces the source.
// The bytes change, but the source's time, down to its 42 nanoseconds, must survive its own
// replacement.
TEST_F(ACorrectedStamp, KeepsTheSourcesTimeWhenTheSaveReplacesIt) {
  settings.FileSaveFileDate = kSaveFileDateSource;
  settings.FileSaveFileName = SaveNaming::Keep;
  const std::string photo = dir.write("a.jpg", ExifJpegBytes(64, 48));
  setFileTime(photo, 1500000000, 42);
  ASSERT_TRUE(job().Run({photo, -1}, dir.path() + "/", ledger).ok());
  EXPECT_NE(FileBytes(photo), ExifJpegBytes(64, 48));
  EXPECT_EQ(FileWriteTime(photo), (FileTime{1500000000, 42}));
}

// The output with ShiftExif on and off: the same bytes but for the dates.
class AShiftInTheExifDates : public ACorrectedStamp, public ::testing::WithParamInterface<bool> {
 protected:
  // Each save uses its own ledger and folder and must succeed with no note; it returns the whole
  // output file for a byte-by-byte comparison.
  std::vector<uint8_t> save(bool shiftExif, const std::string& name) {
    settings.DateTimeShiftExif = shiftExif;
    settings.JpegLossless = GetParam();
    SaveLedger own;
    const JobResult r = job().Run({dir.file("Google.jpg"), -1}, dir.file(name) + "/", own);
    EXPECT_TRUE(r.ok()) << r.failure->Reason();
    EXPECT_TRUE(r.note.empty()) << r.note;
    return FileBytes(dir.file(name) + "/Google.jpg");
  }
  // Puts the sample photo in the temporary folder and makes the two destinations that the saves
  // write into.
  void SetUp() override {
    dir.write("Google.jpg", SamplePhoto("Google.jpg"));
    std::filesystem::create_directory(dir.file("plain"));
    std::filesystem::create_directory(dir.file("shifted"));
  }
};

// 2023-10-06 22:53:51 plus one day and two hours is 2023-10-08 00:53:51, written to both date
// fields. With no zone set, the offset stays +02:00. Equal sizes and only digit bytes differing
// show the dates were rewritten in place. The camera's model text must still be in the output.
TEST_P(AShiftInTheExifDates, ChangesOnlyTheDatesOfTheSave) {
  settings.DateTimeShift = "+1 2:00";
  const std::vector<uint8_t> plain = save(false, "plain");
  const std::vector<uint8_t> shifted = save(true, "shifted");
  EXPECT_EQ(exifDatesOf(plain).original, "2023:10:06 22:53:51");
  const ExifDates dates = exifDatesOf(shifted);
  EXPECT_EQ(dates.original, "2023:10:08 00:53:51");
  EXPECT_EQ(dates.modified, "2023:10:08 00:53:51");
  EXPECT_EQ(dates.zone, "+02:00");
  // Only digits of the dates changed, in place.
  ASSERT_EQ(plain.size(), shifted.size());
  std::size_t differing = 0, notDigits = 0;
  for (std::size_t i = 0; i < plain.size(); ++i)
    if (plain[i] != shifted[i]) {
      ++differing;
      notDigits += !std::isdigit(plain[i]) || !std::isdigit(shifted[i]);
    }
  EXPECT_GT(differing, 0u);
  EXPECT_EQ(notDigits, 0u);
  EXPECT_NE(text(shifted).find("Pixel 8 Pro"), std::string::npos);
}

// A zone move alone is a correction: 22:53:51 at +02:00 is 05:53:51 the next day at +09:00, and
// the offset field is rewritten to match.
TEST_P(AShiftInTheExifDates, WritesTheUsersZoneAfterAZoneMove) {
  settings.DateTimeZone = "+09:00";
  const ExifDates dates = exifDatesOf(save(true, "shifted"));
  EXPECT_EQ(dates.original, "2023:10:07 05:53:51");
  EXPECT_EQ(dates.zone, "+09:00");
}

// With neither a shift nor a zone, turning ShiftExif on changes no byte of the output.
TEST_P(AShiftInTheExifDates, LeavesEveryByteAsItWasWithoutACorrection) {
  EXPECT_EQ(save(true, "shifted"), save(false, "plain"));
}

// Each test runs once with a lossless save and once with a usual one.
INSTANTIATE_TEST_SUITE_P(Saves, AShiftInTheExifDates, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Lossless" : "Usual"); });

// The desktop program refuses to stamp with a correction it cannot use.
class TheDesktopsCorrection : public SessionTest {};

// A shift with no minutes is refused by every way to stamp, each adding one message. Saving over
// leaves the photo's bytes as they were. Once the setting is valid, stamping works with no reload,
// so the refusal is judged again on each call.
TEST_F(TheDesktopsCorrection, RefusesToStampWithAShiftItCannotUseAndSaysWhy) {
  settings.DateTimeShift = "+9";
  open(dir.write("a.jpg", ExifJpegBytes(64, 48)));
  EXPECT_FALSE(session->StampPhoto());
  EXPECT_FALSE(session->Document().Stamped);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_NE(ui.Last().text.find("時刻のずれ「+9」"), std::string::npos) << ui.Last().text;
  EXPECT_TRUE(session->StampFolder().refused);
  EXPECT_EQ(ui.shown.size(), 2u) << "the folder batch asks for no folder";
  EXPECT_FALSE(session->StampAndSaveOver(dir.file("a.jpg")));
  EXPECT_EQ(FileBytes(dir.file("a.jpg")), ExifJpegBytes(64, 48));
  settings.DateTimeShift = "+9:00";
  EXPECT_TRUE(session->StampPhoto());
}

// The panel shows 22:53:51 plus nine hours, 07:53 the next day. CameraDate stays uncorrected
// whatever the date source. For a photo dated only by its name, CameraDate gives that name's date,
// and there is no shooting zone.
TEST_F(TheDesktopsCorrection, ShowsTheCorrectedDateAndGivesTheCamerasDateToTheOptions) {
  settings.DateTimeShift = "+9:00";
  settings.DateTimeWhen = DateSource::Embedded;
  open(dir.write("a.jpg", SamplePhoto("Google.jpg")));
  EXPECT_EQ(view.panels[1], "2023/10/07 07:53");
  EXPECT_EQ(view.panels[0], "埋込時刻 (補正 +9:00)");
  EXPECT_EQ(FormatDateTime(session->CameraDate()), "2023-10-06 22:53:51");
  EXPECT_EQ(session->ShootingZone(), 120);
  // Whatever the date source, the options work from the camera's date.
  settings.DateTimeWhen = DateSource::Now;
  EXPECT_EQ(FormatDateTime(session->CameraDate()), "2023-10-06 22:53:51");
  open(dir.write("IMG_20231224_153012.jpg", JpegBytes(16, 16)));
  EXPECT_EQ(FormatDateTime(session->CameraDate()), "2023-12-24 15:30:12");
  EXPECT_EQ(session->ShootingZone(), std::nullopt);
}

}  // namespace
}  // namespace tempoink
