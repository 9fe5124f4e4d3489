#include "stamp/stamp_draw.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "app/gui_application.h"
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
