/*
 * Checks that a stamp applied in strips through StampRowChange gives exactly the pixels that
 * DrawStampPlan gives on the whole picture. It also checks that a stamp lying wholly off the
 * picture yields no change at all. Each case first draws the plan on a full copy of a 97 × 61
 * gradient for reference. It then copies the span top..bottom out in batches and hands each batch,
 * with its starting picture row, to rows.change. Finally it writes each batch back and compares
 * the result with the reference.
 */
#include "stamp/stamp_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>

#include "app/gui_application.h"
#include "tests/support/photo_fixtures.h"

namespace tempoink {
namespace {

struct RowsCase {
  const char* name;
  StampLook look;
  int backSlot, aroundSlot;
  int x, y;     // the stamp's place on a 97 x 61 picture
  int maxRows;  // rows per batch (0: as the change sets it)
  bool autoColor = false, shadow = false;
};
void PrintTo(const RowsCase& c, std::ostream* os) { *os << c.name; }

class AStampInRows : public ::testing::TestWithParam<RowsCase> {
 protected:
  // Runs once before this suite's tests, ahead of any drawing.
  static void SetUpTestSuite() { EnsureGuiApplication(); }
};

// The stamp's rows handed over as a strip save hands them: batches of
// rows, each with the picture row it starts at.
TEST_P(AStampInRows, GivesTheRowsItCoversThePixelsOfTheWholePicture) {
  const RowsCase& c = GetParam();
  StampPlan plan;
  plan.text = "2026/12/16 Wg";
  plan.font.Name = "DejaVu Sans";
  plan.font.Size = 11;
  plan.font.Color = Rgb(250, 240, 10);
  plan.backSlot = c.backSlot;
  plan.aroundSlot = c.aroundSlot;
  plan.x = c.x;
  plan.y = c.y;
  plan.style.look = c.look;
  plan.style.autoColor = c.autoColor;
  plan.style.shadow = c.shadow;
  // The photo stays untouched; the reference and the strip result each start from their own copy.
  const Bitmap photo = test::GradientBitmap(97, 61);
  Bitmap whole = photo;
  DrawStampPlan(plan, whole);

  RowChange rows = StampRowChange(plan, photo.Width(), photo.Height());
  // The automatic colour looks at the whole text box: its rows come at once.
  if (c.autoColor) {
    // A maxRows of 0 from StampRowChange means the whole span must come in one batch.
    EXPECT_EQ(rows.maxRows, 0);
  }
  // A case's own maxRows overrides the one the change sets. When both are 0, the whole span
  // becomes one batch.
  if (c.maxRows || rows.maxRows == 0) rows.maxRows = c.maxRows ? c.maxRows : rows.bottom - rows.top;
  Bitmap strips = photo;
  ASSERT_TRUE(rows.change);
  ASSERT_GT(rows.maxRows, 0);
  for (int top = rows.top; top < rows.bottom; top += rows.maxRows) {
    // The last batch may be shorter: a span of 13 rows in batches of 5 goes as 5, 5 and 3.
    const int count = std::min(rows.maxRows, rows.bottom - top);
    // A 24-bit row of 97 pixels is 97 × 3 bytes, the length of every memcpy here.
    Bitmap part(photo.Width(), count, 24);
    for (int y = 0; y < count; ++y) std::memcpy(part.ScanLine(y), strips.ScanLine(top + y), 97 * 3);
    rows.change(part, top);
    for (int y = 0; y < count; ++y) std::memcpy(strips.ScanLine(top + y), part.ScanLine(y), 97 * 3);
  }
  EXPECT_TRUE(strips == whole);
  // Rows outside the span are the photo's own.
  for (int y = 0; y < photo.Height(); ++y) {
    // The full draw must leave every row outside the span as the photo had it, so the span covers
    // all changed rows.
    if (y < rows.top || y >= rows.bottom) {
      EXPECT_EQ(std::memcmp(whole.ScanLine(y), photo.ScanLine(y), 97 * 3), 0) << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Looks, AStampInRows,
    ::testing::Values(RowsCase{"ColouredWithOutlineAndBackgroundRowByRow", StampLook::Coloured, 4, 0, 10, 20, 1},
                      RowsCase{"ColouredBodyOnlyInBatchesOfFive", StampLook::Coloured, 16, 16, 3, 30, 5},
                      RowsCase{"ColouredWithShadowInBatchesOfThree", StampLook::Coloured, 16, 16, 12, 25, 3, false,
                               true},
                      RowsCase{"EmbossedCutByTheBottomEdge", StampLook::Embossed, 16, 16, 20, 50, 3},
                      RowsCase{"FilmInBatchesOfTwo", StampLook::Film, 16, 16, 8, 20, 2},
                      RowsCase{"ColouredPastTheTopAndLeftEdges", StampLook::Coloured, 2, 5, -30, -8, 4},
                      RowsCase{"AutomaticColourAllRowsAtOnce", StampLook::Coloured, 16, 16, 10, 20, 0, true},
                      RowsCase{"EmbossedAllRowsAtOnce", StampLook::Embossed, 16, 16, 40, 5, 0}),
    [](const auto& info) { return std::string(info.param.name); });

class AStampOutsideThePicture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureGuiApplication(); }
};

TEST_F(AStampOutsideThePicture, ChangesNoRows) {
  StampPlan plan;
  plan.text = "2026";
  plan.font.Name = "DejaVu Sans";
  plan.x = 500;
  // x = 500 lies past the 97-pixel width.
  EXPECT_FALSE(StampRowChange(plan, 97, 61).change);
  // The comma operator sets both fields, putting the stamp far above the picture.
  plan.x = 0, plan.y = -500;
  EXPECT_FALSE(StampRowChange(plan, 97, 61).change);
}

}  // namespace
}  // namespace tempoink
