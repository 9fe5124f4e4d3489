/*
 * Checks how numbers become text. FormatFixed writes a value with the given count of decimals and
 * rounds halves away from zero. It prints no minus sign on a result that rounds to zero. Once the
 * whole part needs more digits than its third argument, it switches to scientific form with that
 * many significant digits. TruncToInt32 truncates toward zero, gives 0 for NaN and clamps to the
 * int32 range.
 */
#include "photoinfo/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tempoink {
namespace {

TEST(FixedPointText, RoundsHalvesAwayFromZeroAndDropsTheSignOfZero) {
  EXPECT_EQ(FormatFixed(0.125, 2, 6), "0.13");
  EXPECT_EQ(FormatFixed(-0.125, 2, 6), "-0.13");
  EXPECT_EQ(FormatFixed(1.0 / 3, 2, 6), "0.33");
  EXPECT_EQ(FormatFixed(-2.0 / 3, 2, 6), "-0.67");
  EXPECT_EQ(FormatFixed(-0.001, 2, 6), "0.00");
  EXPECT_EQ(FormatFixed(1.25, 1, 5), "1.3");
  EXPECT_EQ(FormatFixed(12.5, 0, 5), "13");
  EXPECT_EQ(FormatFixed(9.96, 1, 5), "10.0");
  EXPECT_EQ(FormatFixed(2, 2, 6), "2.00");
  EXPECT_EQ(FormatFixed(0.0000001, 1, 5), "0.0");
}

TEST(FixedPointText, SwitchesToScientificFormBeyondItsPrecision) {
  // 2147483647 needs ten whole digits, more than six, so it becomes six significant digits:
  // 2.14748E+9. 99999 fits in five, so it stays fixed.
  EXPECT_EQ(FormatFixed(2147483647.0, 2, 6), "2.14748E+9");
  EXPECT_EQ(FormatFixed(-214748364.8, 1, 5), "-2.1475E+8");
  EXPECT_EQ(FormatFixed(99999.4, 0, 5), "99999");
}

TEST(ATruncation, IsDefinedForEveryDouble) {
  EXPECT_EQ(TruncToInt32(-2.9), -2);
  EXPECT_EQ(TruncToInt32(std::nan("")), 0);
  EXPECT_EQ(TruncToInt32(1e300), INT32_MAX);
  EXPECT_EQ(TruncToInt32(-std::numeric_limits<double>::infinity()), INT32_MIN);
}

}  // namespace
}  // namespace tempoink
