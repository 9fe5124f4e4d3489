/*
 * These tests check that DateFromFileName finds a calendar date in common camera, phone and
 * messenger file names, and tell whether a valid time follows it. Each case gives the expected
 * moment and the hasTime flag, or nullopt when no date should be found. A date whose following
 * digits make no valid time is kept as a date alone. Invalid calendar days, out-of-range years,
 * wrong digit counts and dates in folder names give nothing. Two suites share the one test body:
 * names that hold a date, and look-alikes that must not.
 */
#include "stamp/name_date.h"

#include <gtest/gtest.h>

namespace tempoink {
namespace {

// The time parts default to zero, so a date-only expectation is midnight of that day.
TDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return EncodeDateTime({y, mo, d, h, mi, s}).value();
}

// A nullopt date means the name must yield no date at all.
struct NameCase {
  const char* name;
  std::optional<NameDate> date;
};

class AFileName : public ::testing::TestWithParam<NameCase> {};

TEST_P(AFileName, CarriesTheDateItsDigitsSay) {
  const std::optional<NameDate> found = DateFromFileName(GetParam().name);
  // Presence is checked first, printing the found moment if there is one, so a false match shows
  // what was read.
  ASSERT_EQ(found.has_value(), GetParam().date.has_value()) << (found ? FormatDateTime(found->moment) : "none");
  if (!found) return;
  EXPECT_EQ(found->moment, GetParam().date->moment) << FormatDateTime(found->moment);
  EXPECT_EQ(found->hasTime, GetParam().date->hasTime);
}

// Worked cases: "PXL_20240229_081500123" drops the three digits after the seconds and gives
// 08:15:00 on a valid leap day. "IMG_20231224_999999" has no hour 99, so only the date is kept. In
// "20231332_IMG_...", 20231332 is no date, so the scan moves on to 20231224. The "/photos/2019/"
// folder and the "(1)" suffix do not change the result.
INSTANTIATE_TEST_SUITE_P(
    Patterns, AFileName,
    ::testing::Values(NameCase{"IMG_20231224_153012.jpg", NameDate{at(2023, 12, 24, 15, 30, 12), true}},
                      NameCase{"PXL_20240229_081500123.jpg", NameDate{at(2024, 2, 29, 8, 15, 0), true}},
                      NameCase{"20230704_091245.jpg", NameDate{at(2023, 7, 4, 9, 12, 45), true}},
                      NameCase{"2022-11-03 18.42.07.jpg", NameDate{at(2022, 11, 3, 18, 42, 7), true}},
                      NameCase{"Screenshot_20240101-120000.png", NameDate{at(2024, 1, 1, 12, 0, 0), true}},
                      NameCase{"IMG-20231224-WA0001.jpg", NameDate{at(2023, 12, 24), false}},
                      // The same digit runs with other prefixes, or none.
                      NameCase{"VID_20231224_153012.jpg", NameDate{at(2023, 12, 24, 15, 30, 12), true}},
                      NameCase{"20231224153012.jpg", NameDate{at(2023, 12, 24, 15, 30, 12), true}},
                      NameCase{"20240229081500123.JPG", NameDate{at(2024, 2, 29, 8, 15, 0), true}},
                      NameCase{"20231224.jpg", NameDate{at(2023, 12, 24), false}},
                      NameCase{"signal-2023-12-24-153012.jpg", NameDate{at(2023, 12, 24, 15, 30, 12), true}},
                      NameCase{"Screenshot_2024-01-01-12-00-00.jpg", NameDate{at(2024, 1, 1, 12, 0, 0), true}},
                      NameCase{"WhatsApp Image 2023-12-24 at 15.30.12.jpeg",
                               NameDate{at(2023, 12, 24, 15, 30, 12), true}},
                      NameCase{"2022_11_03.bmp", NameDate{at(2022, 11, 3), false}},
                      NameCase{"/photos/2019/IMG_20231224_153012(1).jpg", NameDate{at(2023, 12, 24, 15, 30, 12), true}},
                      // A name without an extension keeps its seconds.
                      NameCase{"2022-11-03 18.42.07", NameDate{at(2022, 11, 3, 18, 42, 7), true}},
                      // A date with a number after it that is no time keeps the date alone.
                      NameCase{"IMG_20231224_999999.jpg", NameDate{at(2023, 12, 24), false}},
                      NameCase{"2023-12-24 scan.jpg", NameDate{at(2023, 12, 24), false}},
                      // A first look-alike is passed over for the date after it.
                      NameCase{"20231332_IMG_20231224_153012.jpg", NameDate{at(2023, 12, 24, 15, 30, 12), true}}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return "Name" + std::to_string(info.index); });

// Each name here must give no date. A 14-digit run with hour 25 is rejected as a whole, unlike a
// separated date followed by a bad time. The year 9999, a 9-digit run, a one-digit month and a
// date that sits only in a folder name are all rejected. An empty name gives nullopt.
INSTANTIATE_TEST_SUITE_P(LookAlikes, AFileName,
                         ::testing::Values(NameCase{"DSC_0001.jpg", std::nullopt},
                                           NameCase{"09012345678.jpg", std::nullopt},          // a phone number
                                           NameCase{"+81-90-1234-5678.jpg", std::nullopt},     // and written out
                                           NameCase{"12345678.jpg", std::nullopt},             // 8 digits, no date
                                           NameCase{"IMG_20231332_120000.jpg", std::nullopt},  // month 13
                                           NameCase{"20230229.jpg", std::nullopt},             // no leap day in 2023
                                           NameCase{"20230230_101010.jpg", std::nullopt},
                                           NameCase{"20231224256199.jpg", std::nullopt},  // 14 digits, no time
                                           NameCase{"99991231235959.jpg", std::nullopt},  // no year of photos
                                           NameCase{"123456789012.jpg", std::nullopt},
                                           NameCase{"120231224.jpg", std::nullopt},  // 9 digits
                                           NameCase{"2023-13-01 10.00.00.jpg", std::nullopt},
                                           NameCase{"2023-12-24.jpg/photo.jpg", std::nullopt},  // a folder's date
                                           NameCase{"2023-1-24.jpg", std::nullopt}, NameCase{"", std::nullopt}),
                         [](const ::testing::TestParamInfo<NameCase>& info) {
                           // Cases are named by index because the file names contain characters
                           // that a test name cannot hold.
                           return "LookAlike" + std::to_string(info.index);
                         });

}  // namespace
}  // namespace tempoink
