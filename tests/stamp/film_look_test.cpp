// The film look: its text cut between the seven-segment face and the chosen
// font, its colour, its placement and its halo.
#include "stamp/film_look.h"

#include <gtest/gtest.h>

#include <QFontInfo>

#include "app/gui_application.h"
#include "platform/date_time.h"
#include "stamp/stamp_draw.h"
#include "stamp/stamp_text.h"
#include "tests/support/photo_fixtures.h"

namespace tempoink {
namespace {

using test::FlatBitmap;

class TheFilmLook : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureGuiApplication(); }
  static StampFont font(int size = 20) {
    StampFont f;
    f.Name = "DejaVu Sans";
    f.Size = size;
    return f;
  }
  static StampPlan plan(const std::string& text, int x, int y) {
    StampPlan p;
    p.text = text;
    p.font = font();
    p.x = x;
    p.y = y;
    p.style.look = StampLook::Film;
    return p;
  }
};

const uint8_t* pixel(const Bitmap& b, int x, int y) { return b.ScanLine(y) + 3 * x; }

TEST_F(TheFilmLook, FindsTheSevenSegmentFaceThatIsADependency) {
  ASSERT_TRUE(FaceInstalled(kSevenSegmentFamily)) << "fonts-dseg is installed by scripts/install-deps";
  EXPECT_EQ(SevenSegmentFaceNote(), "");
}

TEST_F(TheFilmLook, DrawsTheDateDigitsInSevenSegmentsAndTheRestInTheChosenFont) {
  // A right-hand corner: the comment, two blanks, then the date.
  const std::string text = "Hi  '98 12 24";
  FilmLook look;
  look.segmentBegin = 4;
  look.segmentLength = 9;
  const std::vector<TextRun> runs = FilmRuns(text, font(), look);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].text, "Hi  '");
  EXPECT_EQ(QFontInfo(runs[0].font).family(), "DejaVu Sans");
  // Its blanks are the face's unlit cells.
  EXPECT_EQ(runs[1].text, "98!12!24");
  EXPECT_EQ(QFontInfo(runs[1].font).family(), kSevenSegmentFamily);
}

TEST_F(TheFilmLook, LeavesADarkDigitAsWideAsALitOneSoTheCellsLineUp) {
  FilmLook look;
  look.segmentBegin = 0;
  look.segmentLength = 9;
  // The 4th of January 2003: the month's and the day's leading zeros dark.
  const TDateTime moment = *EncodeDateTime({2003, 1, 4, 4, 51, 0});
  const std::string dark = MakeFilmDateText(0, moment);
  ASSERT_EQ(dark, "'03  1  4");
  EXPECT_EQ(FilmRuns(dark, font(), look).back().text, "03!!1!!4");
  EXPECT_EQ(MeasureFilmText(dark, font(), look).width, MeasureFilmText("'03 01 04", font(), look).width);
  // An unlit cell leaves the photo as it is.
  const std::string time = MakeFilmTimeText(moment);
  ASSERT_EQ(time, " 4 51");
  look.segmentLength = time.size();
  const int cell = MeasureFilmText("8", font(), look).width;
  EXPECT_GT(FilmInk(time, font(), look).left(), FilmInk("84 51", font(), look).left() + cell / 2);
}

TEST_F(TheFilmLook, SaysSoAndFallsBackToTheChosenFontWithoutTheFace) {
  FilmLook look;
  look.family = "No Such Segments";
  EXPECT_NE(SevenSegmentFaceNote(look.family).find("No Such Segments"), std::string::npos);
  const std::vector<TextRun> runs = FilmRuns("'98 12 24", font(), look);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].text, "'98 12 24");
  // The line keeps the chosen font's cell, so the layout does not change.
  EXPECT_EQ(MeasureFilmText("'98 12 24", font(), look).width, MeasureText(font(), "'98 12 24").width);
}

TEST_F(TheFilmLook, GlowsAmberOnADarkPhotoInsideItsCell) {
  Bitmap photo = FlatBitmap(241, 67, 0);
  const StampPlan p = plan("'98 12 24", 17, 13);
  DrawStampPlan(p, photo);
  const TextExtent cell = MeasureStamp(p);
  int amber = 0, litOutsideCell = 0;
  for (int y = 0; y < photo.Height(); ++y)
    for (int x = 0; x < photo.Width(); ++x) {
      const uint8_t* px = pixel(photo, x, y);
      if (px[0] == 0 && px[1] == 0 && px[2] == 0) continue;
      // Segments and halo alike are the LED colour at some strength.
      EXPECT_GE(px[2], px[1]) << x << "," << y;
      EXPECT_GE(px[1], px[0]) << x << "," << y;
      if (px[2] == 0xFF && px[1] == 0x9A && px[0] == 0x22) {
        ++amber;
        // The segments lie in the cell, one pixel in from the position.
        EXPECT_GE(x, p.x + 1);
        EXPECT_LT(x, p.x + 1 + cell.width);
        EXPECT_GE(y, p.y + 1);
        EXPECT_LT(y, p.y + 1 + cell.height);
      } else if (x < p.x + 1 || x >= p.x + 1 + cell.width || y < p.y + 1 || y >= p.y + 1 + cell.height) {
        ++litOutsideCell;
      }
    }
  EXPECT_GT(amber, 100);
  EXPECT_GT(litOutsideCell, 0);  // the halo reaches past the glyphs
}

TEST_F(TheFilmLook, TakesItsLedColourFromTheStyle) {
  Bitmap photo = FlatBitmap(121, 41, 0);
  StampPlan p = plan("88", 3, 3);
  p.style.filmColor = Rgb(0xFF, 0, 0);
  DrawStampPlan(p, photo);
  int red = 0;
  for (int y = 0; y < photo.Height(); ++y)
    for (int x = 0; x < photo.Width(); ++x) {
      EXPECT_EQ(pixel(photo, x, y)[1], 0);
      red += pixel(photo, x, y)[2] == 0xFF;
    }
  EXPECT_GT(red, 20);
}

TEST_F(TheFilmLook, LightensABrightPhotoAroundTheSegmentsNeverDarkens) {
  // The halo is light added: outside the glyphs no channel goes down.
  const Bitmap before = FlatBitmap(121, 41, 200);
  Bitmap photo = before;
  const StampPlan p = plan("12", 5, 5);
  DrawStampPlan(p, photo);
  const TextExtent cell = MeasureStamp(p);
  for (int y = 0; y < photo.Height(); ++y)
    for (int x = 0; x < photo.Width(); ++x) {
      if (x >= p.x + 1 && x < p.x + 1 + cell.width && y >= p.y + 1 && y < p.y + 1 + cell.height) continue;
      for (int k = 0; k < 3; ++k) EXPECT_GE(pixel(photo, x, y)[k], pixel(before, x, y)[k]);
    }
  EXPECT_NE(photo, before);
}

}  // namespace
}  // namespace tempoink
