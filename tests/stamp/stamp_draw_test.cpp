#include "stamp/stamp_draw.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cstring>
#include <tuple>

#include "app/gui_application.h"
#include "stamp/stamp_layout.h"
#include "stamp/text_mask.h"
#include "tests/support/photo_fixtures.h"

namespace tempoink {
namespace {

using test::FlatBitmap;
using test::GradientBitmap;

class StampDrawing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureGuiApplication(); }
  StampFont font() const {
    StampFont f;
    f.Name = "DejaVu Sans";
    f.Size = 14;
    f.Color = Rgb(255, 255, 255);
    return f;
  }
  StampPalette palette;
};

// Of the date's inked pixels, the share that the line does not ink (within
// a pixel across, for the glyphs' fractional places) where the date ends it.
double dateMisdrawn(const QFont& font, const std::string& line, const std::string& date) {
  const TextMask whole = RenderTextMask(font, QString::fromStdString(line));
  const TextMask alone = RenderTextMask(font, QString::fromStdString(date));
  const int shift = whole.width - alone.width;
  int ink = 0, wrong = 0;
  for (int y = 0; y < alone.coverage.height(); ++y)
    for (int x = 0; x < alone.coverage.width(); ++x) {
      const int a = qAlpha(alone.coverage.pixel(x, y));
      if (a < 128) continue;
      ++ink;
      int b = 0;
      for (int at = x + shift - 1; at <= x + shift + 1; ++at)
        if (at >= 0 && at < whole.coverage.width()) b = std::max(b, qAlpha(whole.coverage.pixel(at, y)));
      if (b < 64) ++wrong;
    }
  return ink ? static_cast<double>(wrong) / ink : 1.0;
}

TEST_F(StampDrawing, ReadsTheDateLeftToRightBesideAnyComment) {
  const QFont qf = MakeQFont(font());
  const std::string date = "2003/12/04 06:46";
  for (const std::string comment : {"Hi", "שלום", "trip\u202e", "مرحبا 123"}) {
    const std::string line = ComposeStampLine(date, false, "", comment, StampCorner::BottomRight);
    EXPECT_LT(dateMisdrawn(qf, line, date), 0.02) << comment;
  }
  // Put together without care, the date comes out turned around.
  EXPECT_GT(dateMisdrawn(qf, "שלום  " + date, date), 0.2);
}

// The text drawn straight with Qt at (x, y) as the top-left of its cell.
Bitmap reference(const Bitmap& base, const StampFont& f, const std::string& text, int x, int y, QColor ink) {
  Bitmap out = base;
  QImage image = out.View24();
  QPainter p(&image);
  const QFont qf = MakeQFont(f);
  p.setFont(qf);
  p.setPen(ink);
  p.drawText(QPoint(x, y + QFontMetrics(qf).ascent()), QString::fromStdString(text));
  return out;
}

const uint8_t* pixel(const Bitmap& b, int x, int y) { return b.ScanLine(y) + 3 * x; }

TEST_F(StampDrawing, DrawsOnlyTheBodyOneInFromThePosition) {
  const Bitmap base = FlatBitmap(61, 37, 0);
  Bitmap drawn = base;
  DrawColorStamp("A1", drawn, font(), kSlotNone, kSlotNone, 5, 4, palette);
  EXPECT_EQ(drawn, reference(base, font(), "A1", 6, 5, Qt::white));
  EXPECT_NE(drawn, base);
}

TEST_F(StampDrawing, FillsTheBackgroundCellAtTheBodyWithoutAnOutline) {
  Bitmap drawn = FlatBitmap(61, 37, 0);
  DrawColorStamp(" A", drawn, font(), 9, kSlotNone, 5, 4, palette);  // red background
  const TextExtent e = MeasureText(font(), " A");
  EXPECT_EQ(pixel(drawn, 6, 5)[2], 255);  // the cell's top-left corner
  EXPECT_EQ(pixel(drawn, 6, 5)[0], 0);
  EXPECT_EQ(pixel(drawn, 5, 4)[2], 0);  // outside the cell
  EXPECT_EQ(pixel(drawn, 6 + e.width - 1, 5 + e.height - 1)[2], 255);
  EXPECT_EQ(pixel(drawn, 6 + e.width, 5)[2], 0);
}

TEST_F(StampDrawing, PutsTheBackgroundCellAtThePositionWithAnOutline) {
  Bitmap drawn = FlatBitmap(61, 37, 0);
  DrawColorStamp(" A", drawn, font(), 9, 4, 5, 4, palette);  // red background, navy outline
  EXPECT_EQ(pixel(drawn, 5, 4)[2], 255);
  EXPECT_EQ(pixel(drawn, 4, 3)[2], 0);
  // The outline is the glyph shifted by 0..2 around the body: some navy shows.
  bool navy = false;
  for (int y = 0; y < 37; ++y)
    for (int x = 0; x < 61; ++x) navy = navy || (pixel(drawn, x, y)[0] == 0x80 && pixel(drawn, x, y)[2] == 0);
  EXPECT_TRUE(navy);
}

TEST_F(StampDrawing, EmbossesMidGreyByThirtyFiveAtStrengthFive) {
  Bitmap drawn = FlatBitmap(61, 37, 128);
  DrawEmbossStamp("W", drawn, font(), 5, 4, 5);
  int lowest = 255, highest = 0;
  for (int y = 0; y < 37; ++y)
    for (int x = 0; x < 61 * 3; ++x) {
      lowest = std::min<int>(lowest, drawn.ScanLine(y)[x]);
      highest = std::max<int>(highest, drawn.ScanLine(y)[x]);
    }
  EXPECT_EQ(highest, 163);
  EXPECT_EQ(lowest, 93);
}

TEST_F(StampDrawing, KeepsWhiteAtTheTopAndDarkensByAtMostTheStrength) {
  for (int strength : {1, 9}) {
    Bitmap drawn = FlatBitmap(61, 37, 255);
    DrawEmbossStamp("W", drawn, font(), 5, 4, strength);
    int lowest = 255;
    for (int y = 0; y < 37; ++y)
      for (int x = 0; x < 61 * 3; ++x) lowest = std::min<int>(lowest, drawn.ScanLine(y)[x]);
    EXPECT_EQ(lowest, 255 - (strength + 2) * 5) << strength;
  }
}

TEST_F(StampDrawing, EmbossesTheSameReliefWhateverTheColours) {
  StampStyle emboss;
  emboss.look = StampLook::Embossed;
  Bitmap a = GradientBitmap(41, 35), b = GradientBitmap(41, 35);
  StampFont other = font();
  other.Color = Rgb(255, 0, 0);
  DrawStamp("12", a, font(), kSlotNone, kSlotNone, 2, 3, emboss);
  DrawStamp("12", b, other, 9, 4, 2, 3, emboss);
  EXPECT_EQ(a, b);
}

TEST_F(StampDrawing, ClipsTheEmbossToThePhotoOnEverySide) {
  // A large photo and a window of it: the stamp drawn into the window must
  // equal the window of the stamp drawn into the large photo.
  const Bitmap large = GradientBitmap(120, 80);
  const struct {
    int x, y;  // the stamp in the large photo
  } cases[] = {{20, 15}, {2, 2}, {50, 60}, {95, 10}};
  for (const auto& c : cases) {
    Bitmap whole = large;
    DrawEmbossStamp("Wg", whole, font(), c.x, c.y, 7);
    Bitmap window(41, 35, 24);
    const int wx = 30, wy = 20;
    for (int y = 0; y < 35; ++y) std::memcpy(window.ScanLine(y), large.ScanLine(wy + y) + 3 * wx, 3 * 41);
    DrawEmbossStamp("Wg", window, font(), c.x - wx, c.y - wy, 7);
    for (int y = 0; y < 35; ++y)
      ASSERT_EQ(std::memcmp(window.ScanLine(y), whole.ScanLine(wy + y) + 3 * wx, 3 * 41), 0) << c.x << "," << y;
  }
}

TEST_F(StampDrawing, BringsOtherDepthsToTwentyFourBitsBeforeEmbossing) {
  Bitmap eight(21, 17, 8);
  for (std::size_t i = 0; i < 256; ++i) eight.Palette()[i] = 0x808080;
  DrawEmbossStamp("8", eight, font(), 0, 0, 5);
  EXPECT_EQ(eight.BitCount(), 24);
}

// A window of a bitmap, copied.
Bitmap crop(const Bitmap& b, int x, int y, int w, int h) {
  Bitmap out(w, h, 24);
  for (int r = 0; r < h; ++r) std::memcpy(out.ScanLine(r), b.ScanLine(y + r) + 3 * x, static_cast<std::size_t>(3 * w));
  return out;
}

struct LookCase {
  const char* name;
  StampLook look;
  bool shadow, autoColor;
  int backSlot, aroundSlot;
};

// A face, size and style the bounds must hold: glyphs that lean past their
// cell, synthetic slants and weights, lines drawn under and through.
struct FaceCase {
  const char* name;
  const char* family;
  int size, style;
  const char* text;
};

class AStampLook : public StampDrawing, public ::testing::WithParamInterface<std::tuple<LookCase, FaceCase>> {
 protected:
  const LookCase& look() const { return std::get<0>(GetParam()); }
  const FaceCase& face() const { return std::get<1>(GetParam()); }
  StampPlan plan(int x, int y) const {
    StampPlan p;
    p.text = face().text;
    p.font = font();
    p.font.Name = face().family;
    p.font.Size = face().size;
    p.font.Style = face().style;
    p.backSlot = look().backSlot;
    p.aroundSlot = look().aroundSlot;
    p.x = x;
    p.y = y;
    p.style.look = look().look;
    p.style.shadow = look().shadow;
    p.style.autoColor = look().autoColor;
    p.segmentLength = 9;
    return p;
  }
  // Room for the largest face with its margins on every side.
  static constexpr int kWidth = 1500, kHeight = 400, kX = 120, kY = 110;
};

TEST_P(AStampLook, ChangesNothingOutsideItsBounds) {
  // What a save re-encodes is exactly the blocks under the bounds: any pixel
  // the drawing changes beyond them would be lost.
  const Bitmap base = FlatBitmap(kWidth, kHeight, 77);
  Bitmap drawn = base;
  const StampPlan p = plan(kX, kY);
  DrawStampPlan(p, drawn);
  const PixelRect r = StampBounds(p);
  ASSERT_GE(r.x, 0);
  ASSERT_GE(r.y, 0);
  ASSERT_LE(r.x + r.width, base.Width());
  ASSERT_LE(r.y + r.height, base.Height());
  int changed = 0, outside = 0;
  for (int y = 0; y < base.Height(); ++y)
    for (int x = 0; x < base.Width(); ++x) {
      if (std::memcmp(pixel(drawn, x, y), pixel(base, x, y), 3) == 0) continue;
      ++changed;
      if (!(x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) && outside++ < 5)
        ADD_FAILURE() << "changed outside the bounds at " << x << "," << y;
    }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(changed, 0);
}

TEST_P(AStampLook, KeepsItsBoundsCloseToTheInk) {
  // The bounds follow the glyphs, not a margin of half a line around the
  // cell: a save of a photo with restart markers decodes only the rows
  // they reach.
  const Bitmap base = FlatBitmap(kWidth, kHeight, 77);
  Bitmap drawn = base;
  const StampPlan p = plan(kX, kY);
  DrawStampPlan(p, drawn);
  int top = kHeight, bottom = -1;
  for (int y = 0; y < base.Height(); ++y)
    if (std::memcmp(drawn.ScanLine(y), base.ScanLine(y), static_cast<std::size_t>(3 * kWidth)) != 0) {
      top = std::min(top, y);
      bottom = y;
    }
  ASSERT_GE(bottom, top);
  const PixelRect r = StampBounds(p);
  // A blur's tail fades to nothing before its full reach: the shadow and
  // the halo may reach a little past what they change. A colour still to
  // choose holds the whole cell.
  const int h = MeasureStamp(p).height;
  const int slack = look().autoColor ? h : look().look == StampLook::Film || look().shadow ? h / 3 + 3 : 3;
  EXPECT_LE(top - r.y, slack);
  EXPECT_LE(r.y + r.height - 1 - bottom, slack);
  // Half a line above and below the cell would make twice its height.
  EXPECT_LT(r.height, 2 * h) << "line height " << h;
}

TEST_P(AStampLook, DrawsAPartHoldingItsBoundsAsItDrawsTheWholePhoto) {
  // The lossless and streaming saves draw the plan on the part they hold.
  const Bitmap base = GradientBitmap(kWidth, kHeight);
  Bitmap whole = base;
  const StampPlan p = plan(kX, kY);
  DrawStampPlan(p, whole);
  const PixelRect r = StampBounds(p);
  const int x0 = r.x - 3, y0 = r.y - 5, w = r.width + 7, h = r.height + 6;
  Bitmap part = crop(base, x0, y0, w, h);
  DrawStampPlan(p, part, x0, y0);
  EXPECT_EQ(part, crop(whole, x0, y0, w, h));
}

INSTANTIATE_TEST_SUITE_P(
    Looks, AStampLook,
    ::testing::Combine(
        ::testing::Values(LookCase{"Coloured", StampLook::Coloured, false, false, kSlotNone, 4},
                          LookCase{"ColouredOnACell", StampLook::Coloured, false, false, 9, 4},
                          LookCase{"OnACellWithoutOutline", StampLook::Coloured, false, false, 9, kSlotNone},
                          LookCase{"Shadowed", StampLook::Coloured, true, false, kSlotNone, 4},
                          LookCase{"ShadowedWithoutOutline", StampLook::Coloured, true, false, kSlotNone, kSlotNone},
                          LookCase{"Automatic", StampLook::Coloured, false, true, kSlotNone, kSlotAuto},
                          LookCase{"Embossed", StampLook::Embossed, false, false, kSlotNone, 4},
                          LookCase{"Film", StampLook::Film, false, false, kSlotNone, kSlotNone}),
        ::testing::Values(
            FaceCase{"Italic", "DejaVu Sans", 17, kStyleItalic, "'98 12 24 Wg"},
            FaceCase{"LargeBoldItalicSerif", "DejaVu Serif", 90, kStyleBold | kStyleItalic, "'98 12 24 fjW"},
            FaceCase{"UnderlinedStruckOut", "DejaVu Sans", 30, kStyleUnderline | kStyleStrikeOut, "'98 12 24 _ x"},
            FaceCase{"JapaneseSlantedBold", "IPAGothic", 60, kStyleBold | kStyleItalic, "'98 12 24 撮影 ﾃｽﾄ"})),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name; });

TEST_F(StampDrawing, DropsASoftShadowDownAndRightOfTheText) {
  // White text without an outline on white: only the shadow shows. Its
  // darkness is centred below and right of where black text would be.
  auto centre = [](const Bitmap& b) {
    double sx = 0, sy = 0, sum = 0;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        const double d = 255 - pixel(b, x, y)[0];
        sx += d * x, sy += d * y, sum += d;
      }
    return std::array<double, 3>{sx / sum, sy / sum, sum};
  };
  StampFont big = font();
  big.Size = 40;
  Bitmap shadowed = FlatBitmap(91, 71, 255);
  DrawColorStamp("W", shadowed, big, kSlotNone, kSlotNone, 10, 5, palette, true);
  StampFont black = big;
  black.Color = Rgb(0, 0, 0);
  Bitmap text = FlatBitmap(91, 71, 255);
  DrawColorStamp("W", text, black, kSlotNone, kSlotNone, 10, 5, palette);
  const auto s = centre(shadowed), t = centre(text);
  EXPECT_GT(s[0], t[0] + 1);
  EXPECT_GT(s[1], t[1] + 1);
  int darkest = 255;
  for (int y = 0; y < shadowed.Height(); ++y)
    for (int x = 0; x < shadowed.Width(); ++x) darkest = std::min<int>(darkest, pixel(shadowed, x, y)[0]);
  EXPECT_LT(darkest, 200);
  EXPECT_GT(darkest, 30);  // soft: never solid black
}

TEST_F(StampDrawing, MeasuresTheAdvanceAndTheLineHeight) {
  const TextExtent one = MeasureText(font(), "0");
  const TextExtent two = MeasureText(font(), "00");
  EXPECT_EQ(two.width, 2 * one.width);
  EXPECT_EQ(one.height, two.height);
  StampFont big = font();
  big.SetCharHeight(53);
  EXPECT_EQ(big.EmPixels(), 53);
  EXPECT_EQ(big.Size, 40);                      // 53 px at 96 dpi
  EXPECT_GT(MeasureText(big, "0").height, 53);  // the line is taller than the em
}

}  // namespace
}  // namespace tempoink
