#include "output/rotation.h"

#include <gtest/gtest.h>

#include "tests/support/photo_fixtures.h"

namespace tempoink {
namespace {

using test::GradientBitmap;

TEST(ARotation, GivesThePhotoBackAfterFourClockwiseTurns) {
  const Bitmap original = GradientBitmap(35, 39);
  Bitmap b = original;
  for (int i = 0; i < 4; ++i) RotateBitmap(b, true);
  EXPECT_EQ(b, original);
  RotateBitmap(b, true);
  RotateBitmap(b, false);
  EXPECT_EQ(b, original);
}

TEST(ARotation, MovesEachPixelToItsTurnedPlace) {
  const Bitmap original = GradientBitmap(41, 35);
  Bitmap cw = original, ccw = original;
  RotateBitmap(cw, true);
  RotateBitmap(ccw, false);
  ASSERT_EQ(cw.Width(), 35);
  ASSERT_EQ(cw.Height(), 41);
  for (int y = 0; y < 35; ++y)
    for (int x = 0; x < 41; ++x) {
      // Clockwise: (x, y) -> column H-1-y of row x; counter-clockwise: column y of row W-1-x.
      EXPECT_EQ(std::memcmp(cw.ScanLine(x) + 3 * (35 - 1 - y), original.ScanLine(y) + 3 * x, 3), 0);
      EXPECT_EQ(std::memcmp(ccw.ScanLine(41 - 1 - x) + 3 * y, original.ScanLine(y) + 3 * x, 3), 0);
    }
}

TEST(ARotation, TurnsAOnePixelColumnIntoARow) {
  Bitmap b = GradientBitmap(1, 17);
  RotateBitmap(b, false);
  EXPECT_EQ(b.Width(), 17);
  EXPECT_EQ(b.Height(), 1);
}

TEST(ARotation, ConvertsOtherDepthsToTwentyFourBits) {
  Bitmap b(5, 3, 8);
  RotateBitmap(b, true);
  EXPECT_EQ(b.BitCount(), 24);
  EXPECT_EQ(b.Width(), 3);
}

TEST(ARotation, ReportsEverySourceRowInOrder) {
  Bitmap b = GradientBitmap(7, 37);
  std::vector<int> rows;
  RotateBitmap(b, true, [&](int y) { rows.push_back(y); });
  ASSERT_EQ(rows.size(), 37u);
  for (int y = 0; y < 37; ++y) EXPECT_EQ(rows[static_cast<std::size_t>(y)], y);
}

TEST(TheRotationBar, FillsACellForEachTwentiethOfTheRows) {
  EXPECT_EQ(RotationBar(0, 100), "□□□□□□□□□□□□□□□□□□□□");
  EXPECT_EQ(RotationBar(99, 100), "■■■■■■■■■■■■■■■■■■■□");
  EXPECT_EQ(RotationBar(10, 100), "■■□□□□□□□□□□□□□□□□□□");
  EXPECT_EQ(FullRotationBar(), "■■■■■■■■■■■■■■■■■■■■");
}

}  // namespace
}  // namespace tempoink
