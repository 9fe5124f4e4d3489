/*
 * Checks how BuildShootingInfo turns a TDscData record into one line of pieces, and how
 * EstimateSourceQuality picks a quality number. A default record adds nothing, so each test sets
 * just the fields it means to see. A table pins the text of each single piece. The quality tests
 * show the camera's quality mode taking precedence over the compression ratio.
 */
#include "photoinfo/shooting_info.h"

#include <gtest/gtest.h>

namespace tempoink {
namespace {

// A default record must leave every piece out; the first test relies on this.
TDscData unknown() { return TDscData{}; }

TEST(AShootingLine, IsEmptyWhenNothingIsKnown) { EXPECT_EQ(BuildShootingInfo(unknown()), ""); }

TEST(AShootingLine, EndsWithTheFlashPiece) {
  TDscData d = unknown();
  d.Flash = 0;
  EXPECT_EQ(BuildShootingInfo(d), "NF");
  d.Flash = 1;
  EXPECT_EQ(BuildShootingInfo(d), "FL");
  // The samples show other values such as 16 giving FL too, while -5 gives no piece at all.
  d.Flash = -5;
  EXPECT_EQ(BuildShootingInfo(d), "");
}

struct PieceCase {
  const char* name;
  int32_t shutterUs, fNumberX10, focalX10, iso;
  uint8_t kind;
  const char* text;
};

void PrintTo(const PieceCase& c, std::ostream* os) { *os << c.name; }

class AShootingPiece : public ::testing::TestWithParam<PieceCase> {};

TEST_P(AShootingPiece, IsWrittenAsTheTableSays) {
  const PieceCase& c = GetParam();
  TDscData d = unknown();
  d.ShutterUs = c.shutterUs;
  d.FNumberX10 = c.fNumberX10;
  d.FocalX10 = c.focalX10;
  d.Iso = c.iso;
  d.Kind = c.kind;
  EXPECT_EQ(BuildShootingInfo(d), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, AShootingPiece,
    ::testing::Values(
        PieceCase{"Shutter125", 7974, 0, 0, 0, 0, "1/125S "}, PieceCase{"Shutter128", 7813, 0, 0, 0, 0, "1/128S "},
        PieceCase{"Shutter60", 16667, 0, 0, 0, 0, "1/60S "}, PieceCase{"OneSecond", 1000000, 0, 0, 0, 0, "1.0S "},
        PieceCase{"QuarterHalfUp", 1250000, 0, 0, 0, 0, "1.3S "},
        PieceCase{"OneAndAHalf", 1500000, 0, 0, 0, 0, "1.5S "}, PieceCase{"F28", 0, 28, 0, 0, 0, "F2.8 "},
        PieceCase{"F99", 0, 99, 0, 0, 0, "F9.9 "}, PieceCase{"F10", 0, 100, 0, 0, 0, "F10 "},
        PieceCase{"F11", 0, 110, 0, 0, 0, "F11 "}, PieceCase{"F13", 0, 125, 0, 0, 0, "F13 "},
        PieceCase{"FocalExif", 0, 0, 54, 0, 0, "5.4mm "}, PieceCase{"FocalExifNoDate", 0, 0, 54, 0, 1, "5.4mm "},
        PieceCase{"ZoomSy", 0, 0, 54, 0, 2, "x5.4 "}, PieceCase{"ZoomBmp", 0, 0, 54, 0, 14, "x5.4 "},
        PieceCase{"FocalHeif", 0, 0, 54, 0, 15, "5.4mm "}, PieceCase{"FocalHeifNoDate", 0, 0, 54, 0, 16, "5.4mm "},
        PieceCase{"Iso5", 0, 0, 0, 5, 0, ""}, PieceCase{"Iso6", 0, 0, 0, 6, 0, "ISO6 "}),
    [](const auto& info) { return info.param.name; });

TEST(AShootingLine, JoinsAFullExifRecordInOrder) {
  TDscData d = unknown();
  d.Kind = 0;
  d.Quality = "Fine";
  d.Iso = 100;
  d.ExposureBias = "+0.33EV";
  d.ShutterUs = 7974;
  d.FNumberX10 = 28;
  d.FocalX10 = 54;
  d.Flash = 1;
  EXPECT_EQ(BuildShootingInfo(d), "Fine ISO100 +0.33EV 1/125S F2.8 5.4mm FL");
}

TEST(AQualityEstimate, FollowsTheCameraModeFirst) {
  TDscData d = unknown();
  const std::pair<const char*, int> modes[] = {{"Basic", 88}, {"SQ", 88},   {"Norm", 97}, {"HQ", 97},
                                               {"Fine", 100}, {"SHQ", 100}, {"UHQ", 100}};
  for (auto [mode, q] : modes) {
    d.Quality = mode;
    EXPECT_EQ(EstimateSourceQuality(640 * 480 * 3, 1, d), q) << mode;
  }
}

// Each ratio r is given as (r*1000+999)/1000, just under r+1, so each row also checks that the
// fraction does not lift the result; from 20 up the quality stays at 80.
TEST(AQualityEstimate, FollowsTheCompressionRatio) {
  const std::pair<int, int> table[] = {{5, 100}, {6, 99},  {7, 98},  {8, 96},  {9, 95},  {10, 94}, {11, 93},
                                       {12, 92}, {13, 91}, {14, 89}, {16, 86}, {20, 80}, {21, 80}, {40, 80}};
  for (auto [r, q] : table) EXPECT_EQ(EstimateSourceQuality(r * 1000 + 999, 1000, unknown()), q) << r;
  // 921600 bytes over 100000 is a ratio of about 9.2, which maps like 9 to 95.
  EXPECT_EQ(EstimateSourceQuality(640 * 480 * 3, 100000, unknown()), 95);
}

}  // namespace
}  // namespace tempoink
