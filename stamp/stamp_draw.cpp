#include "stamp_draw.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>

#include "codepage.h"

namespace tempoink {
namespace {

QColor toQColor(ColorRef c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// One "TextOut": with a fill colour the text's cell (advance width by line
// height) is filled first, then the glyphs are drawn.
void textOut(QPainter& p, const QFontMetrics& fm, const QString& text, int x, int y, QColor ink,
             const QColor* fill) {
  if (fill) p.fillRect(x, y, fm.horizontalAdvance(text), fm.height(), *fill);
  p.setPen(ink);
  p.drawText(QPoint(x, y + fm.ascent()), text);
}

}  // namespace

QFont MakeQFont(const StampFont& font) {
  QFont f(QString::fromStdString(AnsiToUtf8(font.Name, kShiftJisCharset)));
  f.setPixelSize(std::max(1, font.EmPixels()));
  if (font.Height > 0) {
    // A cell height: scale the em so that ascent + descent come to it.
    QFontMetrics fm(f);
    if (fm.height() > 0) f.setPixelSize(std::max(1, font.Height * f.pixelSize() / fm.height()));
  }
  f.setBold(font.Style & kStyleBold);
  f.setItalic(font.Style & kStyleItalic);
  f.setUnderline(font.Style & kStyleUnderline);
  f.setStrikeOut(font.Style & kStyleStrikeOut);
  f.setKerning(false);
  return f;
}

TextExtent MeasureText(const StampFont& font, const std::string& text) {
  QFontMetrics fm(MakeQFont(font));
  return {fm.horizontalAdvance(QString::fromStdString(AnsiToUtf8(text, font.Charset))), fm.height()};
}

void DrawColorStamp(const std::string& text, Bitmap& target, const StampFont& font, int backSlot, int aroundSlot,
                    int x, int y, const StampPalette& palette) {
  if (target.empty()) return;
  QImage image = target.View24();
  QPainter p(&image);
  const QFont qfont = MakeQFont(font);
  p.setFont(qfont);
  const QFontMetrics fm(qfont);
  const QString s = QString::fromStdString(AnsiToUtf8(text, font.Charset));
  QColor background;
  const QColor* fill = nullptr;
  if (backSlot != kSlotNone && backSlot >= 0 && backSlot < kPaletteSize) {
    background = toQColor(palette[backSlot]);
    fill = &background;
  }
  if (aroundSlot != kSlotNone && aroundSlot >= 0 && aroundSlot < kPaletteSize) {
    const QColor outline = toQColor(palette[aroundSlot]);
    for (int dx = 0; dx <= 2; ++dx)
      for (int dy = 0; dy <= 2; ++dy) {
        textOut(p, fm, s, x + dx, y + dy, outline, fill);
        fill = nullptr;  // only the first drawing fills the cell
      }
  }
  textOut(p, fm, s, x + 1, y + 1, toQColor(font.Color), fill);
}

void DrawEmbossStamp(const std::string& text, Bitmap& target, const StampFont& font, int x, int y, int strength) {
  if (target.empty()) return;
  target.ConvertTo24();
  const QFont qfont = MakeQFont(font);
  const QFontMetrics fm(qfont);
  const QString s = QString::fromStdString(AnsiToUtf8(text, font.Charset));
  const int w = fm.horizontalAdvance(s), h = fm.height();
  if (w + 2 <= 0 || h + 2 <= 0 || !Bitmap::SizeAllowed(w + 2, h + 2)) return;

  Bitmap work(w + 2, h + 2, 24);
  {
    QImage image = work.View24();
    image.fill(QColor(128, 128, 128));
    QPainter p(&image);
    p.setFont(qfont);
    const int step = (strength + 2) * 5;
    const QColor light(128 + step, 128 + step, 128 + step), dark(128 - step, 128 - step, 128 - step);
    for (int dy = 0; dy <= 1; ++dy)
      for (int dx = 0; dx <= 1; ++dx) textOut(p, fm, s, dx, dy, light, nullptr);
    for (int dy = 1; dy <= 2; ++dy)
      for (int dx = 1; dx <= 2; ++dx) textOut(p, fm, s, dx, dy, dark, nullptr);
    textOut(p, fm, s, 1, 1, QColor(128, 128, 128), nullptr);
  }

  // Composite row by row, clipped to the photo on every side.
  const int c0 = std::max(0, -x), c1 = std::min(work.Width(), target.Width() - x);
  for (int r = std::max(0, -y); r < work.Height(); ++r) {
    const int ty = y + r;
    if (ty >= target.Height()) break;
    const uint8_t* src = work.ScanLine(r);
    uint8_t* dst = target.ScanLine(ty);
    for (int c = c0; c < c1; ++c) {
      const int d = src[c * 3] - 128;
      if (d == 0) continue;
      uint8_t* px = dst + static_cast<std::ptrdiff_t>(x + c) * 3;
      for (int k = 0; k < 3; ++k) px[k] = static_cast<uint8_t>(std::clamp(px[k] + d, 0, 255));
    }
  }
}

void DrawStamp(const std::string& text, Bitmap& target, const StampFont& font, int backSlot, int aroundSlot, int x,
               int y, const StampStyle& style) {
  if (style.style2Page == 0)
    DrawColorStamp(text, target, font, backSlot, aroundSlot, x, y, style.palette);
  else
    DrawEmbossStamp(text, target, font, x, y, style.emboss);
}

}  // namespace tempoink
