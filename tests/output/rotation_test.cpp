/*
 * Checks bitmap rotation by quarter turns, the 20-cell text bar that reports its progress, and
 * OrientUpright, which turns a stored photo the way the Exif Orientation value says viewers show
 * it. The pixel checks compare 3-byte pixels through ScanLine, so the bitmaps here are 24-bit.
 * storedAt gives, for each orientation, where a shown pixel was stored, and the parameterised test
 * checks every pixel of all eight orientations against it.
 */
#include "output/rotation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "tests/support/photo_fixtures.h"

namespace tempoink {
namespace {

using test::GradientBitmap;

TEST(ARotation, GivesThePhotoBackAfterFourClockwiseTurns) {
  // Odd, unequal sides make a swapped width and height or a pixel off at an edge show up in the
  // comparison.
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
  // A 41 x 35 bitmap turned once is 35 wide and 41 high; ASSERT stops before the pixel loop reads
  // rows of a wrongly sized bitmap.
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
  // An 8-bit bitmap comes out both at 24 bits and turned, 3 pixels wide.
  Bitmap b(5, 3, 8);
  RotateBitmap(b, true);
  EXPECT_EQ(b.BitCount(), 24);
  EXPECT_EQ(b.Width(), 3);
}

TEST(ARotation, ReportsEverySourceRowInOrder) {
  Bitmap b = GradientBitmap(7, 37);
  std::vector<int> rows;
  // The callback gets the source row index as each row is done: 37 calls, 0 to 36, none repeated.
  RotateBitmap(b, true, [&](int y) { rows.push_back(y); });
  ASSERT_EQ(rows.size(), 37u);
  for (int y = 0; y < 37; ++y) EXPECT_EQ(rows[static_cast<std::size_t>(y)], y);
}

TEST(TheRotationBar, FillsACellForEachTwentiethOfTheRows) {
  // The cases fit cells = row * 20 / total rounded down: 10 of 100 fills 2 and 99 of 100 fills 19,
  // so only FullRotationBar shows all 20.
  EXPECT_EQ(RotationBar(0, 100), "□□□□□□□□□□□□□□□□□□□□");
  EXPECT_EQ(RotationBar(99, 100), "■■■■■■■■■■■■■■■■■■■□");
  EXPECT_EQ(RotationBar(10, 100), "■■□□□□□□□□□□□□□□□□□□");
  EXPECT_EQ(FullRotationBar(), "■■■■■■■■■■■■■■■■■■■■");
}

// Where the pixel shown at (x, y) is stored, for a stored picture of w x h,
// by the Exif Orientation value.
std::pair<int, int> storedAt(int orientation, int x, int y, int w, int h) {
  // Orientation 6, for example, puts shown (0, 0) at stored (0, h - 1): the stored bottom-left
  // pixel is shown top-left. Values 5 to 8 swap the axes; 1 and any other value map a pixel to
  // itself.
  switch (orientation) {
    case 2:
      return {w - 1 - x, y};
    case 3:
      return {w - 1 - x, h - 1 - y};
    case 4:
      return {x, h - 1 - y};
    case 5:
      return {y, x};
    case 6:
      return {y, h - 1 - x};
    case 7:
      return {w - 1 - y, h - 1 - x};
    case 8:
      return {w - 1 - y, x};
    default:
      return {x, y};
  }
}

class AnOrientation : public ::testing::TestWithParam<int> {};

TEST_P(AnOrientation, StandsThePhotoUprightAsViewersShowIt) {
  const int w = 37, h = 23;
  const Bitmap stored = GradientBitmap(w, h);
  Bitmap shown = stored;
  OrientUpright(shown, GetParam());
  // Orientations 5 to 8 turn a quarter, so the shown picture is h wide and w high.
  const bool turned = GetParam() >= 5;
  ASSERT_EQ(shown.Width(), turned ? h : w);
  ASSERT_EQ(shown.Height(), turned ? w : h);
  for (int y = 0; y < shown.Height(); ++y)
    for (int x = 0; x < shown.Width(); ++x) {
      const auto [sx, sy] = storedAt(GetParam(), x, y, w, h);
      // ASSERT ends the case at the first wrong pixel instead of reporting hundreds.
      ASSERT_EQ(std::memcmp(shown.ScanLine(y) + 3 * x, stored.ScanLine(sy) + 3 * sx, 3), 0)
          << "orientation " << GetParam() << " at " << x << "," << y;
    }
}

// Range(1, 9) yields 1 to 8, each of the values storedAt handles.
INSTANTIATE_TEST_SUITE_P(Values, AnOrientation, ::testing::Range(1, 9),
                         [](const auto& info) { return "Orientation" + std::to_string(info.param); });

}  // namespace
}  // namespace tempoink
