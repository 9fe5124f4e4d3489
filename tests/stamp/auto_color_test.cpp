// "自動": the text colour chosen from the pixels under the text.
#include "stamp/auto_color.h"

#include <gtest/gtest.h>

#include "app/gui_application.h"
#include "stamp/stamp_draw.h"
#include "tests/support/photo_fixtures.h"

namespace tempoink {
namespace {

using test::FlatBitmap;

// Left half black, right half white.
Bitmap halves(int w, int h) {
  Bitmap b = FlatBitmap(w, h, 0);
  for (int y = 0; y < h; ++y) std::fill(b.ScanLine(y) + 3 * (w / 2), b.ScanLine(y) + 3 * w, 255);
  return b;
}

struct GreyCase {
  uint8_t grey;
  ColorRef text;
};

class TheAutomaticColour : public ::testing::TestWithParam<GreyCase> {};

TEST_P(TheAutomaticColour, IsWhiteOnDarkAndNearBlackOnBright) {
  EXPECT_EQ(AutoTextColor(FlatBitmap(33, 17, GetParam().grey), {0, 0, 33, 17}), GetParam().text);
}

// The turn lies near mid-grey in light (about 118 of 255 as stored).
INSTANTIATE_TEST_SUITE_P(Greys, TheAutomaticColour,
                         ::testing::Values(GreyCase{0, kAutoLight}, GreyCase{60, kAutoLight}, GreyCase{110, kAutoLight},
                                           GreyCase{128, kAutoDark}, GreyCase{200, kAutoDark},
                                           GreyCase{255, kAutoDark}));

TEST(TheAutomaticColourOfABox, LooksOnlyUnderTheBox) {
  const Bitmap photo = halves(80, 20);
  EXPECT_EQ(AutoTextColor(photo, {2, 2, 30, 10}), kAutoLight);
  EXPECT_EQ(AutoTextColor(photo, {45, 2, 30, 10}), kAutoDark);
  // Clipped to the photo: the part outside counts for nothing.
  EXPECT_EQ(AutoTextColor(photo, {60, -40, 300, 100}), kAutoDark);
  // No pixel under the box at all.
  EXPECT_EQ(AutoTextColor(photo, {100, 0, 10, 10}), kAutoLight);
  EXPECT_EQ(AutoTextColor(photo, {10, 5, 0, 0}), kAutoLight);
}

TEST(TheAutomaticColourOfABox, WeighsGreenAsTheEyeDoes) {
  // Pure green is bright, pure blue dark, though each is one full channel.
  Bitmap green = FlatBitmap(9, 9, 0), blue = FlatBitmap(9, 9, 0);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) {
      green.ScanLine(y)[3 * x + 1] = 255;
      blue.ScanLine(y)[3 * x] = 255;
    }
  EXPECT_EQ(AutoTextColor(green, {0, 0, 9, 9}), kAutoDark);
  EXPECT_EQ(AutoTextColor(blue, {0, 0, 9, 9}), kAutoLight);
}

TEST(AContrastingColour, StandsAgainstTheText) {
  EXPECT_EQ(ContrastingColor(kAutoLight), kAutoDark);
  EXPECT_EQ(ContrastingColor(kAutoDark), kAutoLight);
  EXPECT_EQ(ContrastingColor(Rgb(0, 0, 0x80)), kAutoLight);    // navy
  EXPECT_EQ(ContrastingColor(Rgb(0xFF, 0xFF, 0)), kAutoDark);  // yellow
}

class AnAutomaticStamp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureGuiApplication(); }
  static StampPlan plan(int aroundSlot) {
    StampPlan p;
    p.text = "88";
    p.font.Name = "DejaVu Sans";
    p.font.Size = 20;
    p.font.Color = Rgb(0xC0, 0xC0, 0xC0);  // what slot 19 holds: never drawn
    p.aroundSlot = aroundSlot;
    p.x = 4;
    p.y = 3;
    p.style.autoColor = true;
    return p;
  }
  // How many pixels have exactly this colour.
  static int count(const Bitmap& b, ColorRef c) {
    int n = 0;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        const uint8_t* px = b.ScanLine(y) + 3 * x;
        n += Rgb(px[2], px[1], px[0]) == c;
      }
    return n;
  }
};

TEST_F(AnAutomaticStamp, IsDarkOnABrightPhotoAndLightOnADarkOne) {
  Bitmap bright = FlatBitmap(71, 41, 230), dark = FlatBitmap(71, 41, 25);
  DrawStampPlan(plan(kSlotNone), bright);
  DrawStampPlan(plan(kSlotNone), dark);
  EXPECT_GT(count(bright, kAutoDark), 20);
  EXPECT_EQ(count(bright, Rgb(0xC0, 0xC0, 0xC0)), 0);
  EXPECT_GT(count(dark, kAutoLight), 20);
}

TEST_F(AnAutomaticStamp, OutlinesInTheOppositeColour) {
  Bitmap dark = FlatBitmap(71, 41, 25);
  DrawStampPlan(plan(kSlotAuto), dark);
  EXPECT_GT(count(dark, kAutoLight), 20);  // the text
  EXPECT_GT(count(dark, kAutoDark), 20);   // its outline
}

TEST_F(AnAutomaticStamp, ChoosesFromThePhotoUnderTheTextNotTheWholePhoto) {
  // Bright under the text (top left), dark everywhere else.
  Bitmap photo = FlatBitmap(301, 141, 10);
  for (int y = 0; y < 40; ++y) std::fill(photo.ScanLine(y), photo.ScanLine(y) + 3 * 60, 240);
  DrawStampPlan(plan(kSlotNone), photo);
  EXPECT_GT(count(photo, kAutoDark), 20);
}

TEST_F(AnAutomaticStamp, KeepsTheColourChosenOnceWhereverItIsDrawnAgain) {
  StampPlan p = plan(kSlotNone);
  ResolveAutoColor(p, FlatBitmap(71, 41, 230));
  EXPECT_FALSE(p.style.autoColor);
  EXPECT_EQ(p.font.Color, kAutoDark);
  Bitmap dark = FlatBitmap(71, 41, 25);
  DrawStampPlan(p, dark);
  EXPECT_GT(count(dark, kAutoDark), 20);
  EXPECT_EQ(count(dark, kAutoLight), 0);
}

TEST_F(AnAutomaticStamp, LeavesTheChoiceToTheDrawingWithoutPixels) {
  // A photo not decoded at stamping (a lossless save decodes the stamp's
  // blocks later): nothing is chosen yet.
  StampPlan p = plan(kSlotNone);
  ResolveAutoColor(p, Bitmap());
  EXPECT_TRUE(p.style.autoColor);
  Bitmap bright = FlatBitmap(71, 41, 230);
  DrawStampPlan(p, bright);
  EXPECT_GT(count(bright, kAutoDark), 20);
}

TEST_F(AnAutomaticStamp, ChoosesFromAPartOfThePhotoAtItsOffset) {
  // A part whose top-left is the photo's (100, 50): the text's box is found
  // in it by the offset.
  StampPlan p = plan(kSlotNone);
  p.x = 110;
  p.y = 60;
  Bitmap part = halves(80, 60);  // the text falls on the black half
  ResolveAutoColor(p, part, 100, 50);
  EXPECT_EQ(p.font.Color, kAutoLight);
}

}  // namespace
}  // namespace tempoink
