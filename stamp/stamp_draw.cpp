#include "stamp/stamp_draw.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/codepage.h"

namespace tempoink {
namespace {

// The text rasterised once as coverage (alpha 0..255), with room around the
// cell for glyphs that reach past it (italics, bearings). Every drawing of
// the stamp blends this mask at an offset: one rasterisation instead of up
// to ten, which for large print-size stamps is most of the drawing time.
struct TextMask {
  QImage coverage;            // premultiplied white: alpha is the coverage
  int margin = 0;             // the cell's top-left lies at (margin, margin)
  int width = 0, height = 0;  // the cell: advance width by line height
};

TextMask renderMask(const QFont& font, const QString& text) {
  const QFontMetrics fm(font);
  TextMask m;
  m.width = fm.horizontalAdvance(text);
  m.height = fm.height();
  m.margin = fm.height() / 2 + 2;
  const int w = m.width + 2 * m.margin, h = m.height + 2 * m.margin;
  if (!Bitmap::SizeAllowed(w, h)) return m;
  m.coverage = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
  m.coverage.fill(Qt::transparent);
  QPainter p(&m.coverage);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QPoint(m.margin, m.margin + fm.ascent()), text);
  return m;
}

// Blends colour through the mask onto a 24-bit bitmap with the cell's
// top-left at (x, y); clipped to the bitmap.
void blendMask(Bitmap& target, const TextMask& m, int x, int y, QColor colour) {
  if (m.coverage.isNull()) return;
  const int ox = x - m.margin, oy = y - m.margin;
  const int r0 = std::max(0, -oy), r1 = std::min(m.coverage.height(), target.Height() - oy);
  const int c0 = std::max(0, -ox), c1 = std::min(m.coverage.width(), target.Width() - ox);
  const uint32_t cb = static_cast<uint32_t>(colour.blue()), cg = static_cast<uint32_t>(colour.green()),
                 cr = static_cast<uint32_t>(colour.red());
  for (int r = r0; r < r1; ++r) {
    const QRgb* src = reinterpret_cast<const QRgb*>(m.coverage.constScanLine(r));
    uint8_t* dst = target.ScanLine(oy + r) + static_cast<std::ptrdiff_t>(ox) * 3;
    for (int c = c0; c < c1; ++c) {
      const uint32_t a = qAlpha(src[c]);
      if (a == 0) continue;
      uint8_t* px = dst + c * 3;
      const uint32_t keep = 255 - a;
      px[0] = static_cast<uint8_t>((px[0] * keep + cb * a + 127) / 255);
      px[1] = static_cast<uint8_t>((px[1] * keep + cg * a + 127) / 255);
      px[2] = static_cast<uint8_t>((px[2] * keep + cr * a + 127) / 255);
    }
  }
}

// Fills the text's cell (advance width by line height) at (x, y), clipped.
void fillCell(Bitmap& target, const TextMask& m, int x, int y, QColor colour) {
  const int x0 = std::max(0, x), x1 = std::min(target.Width(), x + m.width);
  const int y0 = std::max(0, y), y1 = std::min(target.Height(), y + m.height);
  for (int row = y0; row < y1; ++row) {
    uint8_t* px = target.ScanLine(row) + static_cast<std::ptrdiff_t>(x0) * 3;
    for (int c = x0; c < x1; ++c, px += 3) {
      px[0] = static_cast<uint8_t>(colour.blue());
      px[1] = static_cast<uint8_t>(colour.green());
      px[2] = static_cast<uint8_t>(colour.red());
    }
  }
}

}  // namespace

QColor ToQColor(ColorRef c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

ColorRef ToColorRef(const QColor& c) {
  return Rgb(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue()));
}

QFont MakeQFont(const StampFont& font) {
  QFont f(QString::fromStdString(AnsiToUtf8(font.Name, kShiftJisCharset)));
  f.setPixelSize(std::max(1, font.EmPixels()));
  if (font.Height > 0) {
    // A cell height: scale the em so that ascent + descent come to it.
    QFontMetrics fm(f);
    if (fm.height() > 0)
      f.setPixelSize(static_cast<int>(std::clamp<int64_t>(
          static_cast<int64_t>(font.Height) * f.pixelSize() / fm.height(), 1, std::numeric_limits<int>::max())));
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

void DrawColorStamp(const std::string& text, Bitmap& target, const StampFont& font, int backSlot, int aroundSlot, int x,
                    int y, const StampPalette& palette) {
  if (target.empty()) return;
  target.ConvertTo24();
  const TextMask mask = renderMask(MakeQFont(font), QString::fromStdString(AnsiToUtf8(text, font.Charset)));
  const bool background = backSlot != kSlotNone && backSlot >= 0 && backSlot < kPaletteSize;
  const bool outline = aroundSlot != kSlotNone && aroundSlot >= 0 && aroundSlot < kPaletteSize;
  // With an outline, its first drawing (at x, y) fills the cell; without
  // one, the body's drawing (at x + 1, y + 1) does.
  if (background) fillCell(target, mask, outline ? x : x + 1, outline ? y : y + 1, ToQColor(palette[backSlot]));
  if (outline) {
    const QColor colour = ToQColor(palette[aroundSlot]);
    for (int dx = 0; dx <= 2; ++dx)
      for (int dy = 0; dy <= 2; ++dy) blendMask(target, mask, x + dx, y + dy, colour);
  }
  blendMask(target, mask, x + 1, y + 1, ToQColor(font.Color));
}

void DrawEmbossStamp(const std::string& text, Bitmap& target, const StampFont& font, int x, int y, int strength) {
  if (target.empty()) return;
  target.ConvertTo24();
  const TextMask mask = renderMask(MakeQFont(font), QString::fromStdString(AnsiToUtf8(text, font.Charset)));
  const int w = mask.width, h = mask.height;
  if (!Bitmap::SizeAllowed(w + 2, h + 2)) return;

  Bitmap work(w + 2, h + 2, 24, false);
  for (int r = 0; r < work.Height(); ++r)
    std::memset(work.ScanLine(r), 128, static_cast<std::size_t>(work.Width()) * 3);
  const int step = (strength + 2) * 5;
  const QColor light(128 + step, 128 + step, 128 + step), dark(128 - step, 128 - step, 128 - step);
  for (int dy = 0; dy <= 1; ++dy)
    for (int dx = 0; dx <= 1; ++dx) blendMask(work, mask, dx, dy, light);
  for (int dy = 1; dy <= 2; ++dy)
    for (int dx = 1; dx <= 2; ++dx) blendMask(work, mask, dx, dy, dark);
  blendMask(work, mask, 1, 1, QColor(128, 128, 128));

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
  if (style.look == StampLook::Coloured)
    DrawColorStamp(text, target, font, backSlot, aroundSlot, x, y, style.palette);
  else
    DrawEmbossStamp(text, target, font, x, y, style.emboss);
}

void DrawStampPlan(const StampPlan& plan, Bitmap& target, int offsetX, int offsetY) {
  DrawStamp(plan.text, target, plan.font, plan.backSlot, plan.aroundSlot, plan.x - offsetX, plan.y - offsetY,
            plan.style);
}

PixelRect StampBounds(const StampPlan& plan) {
  // As the drawing blends its mask: the cell with a margin around it, at
  // offsets 0 to 2 (outline and body), or the emboss work area.
  const QFontMetrics fm(MakeQFont(plan.font));
  const int w = fm.horizontalAdvance(QString::fromStdString(AnsiToUtf8(plan.text, plan.font.Charset)));
  const int h = fm.height();
  if (plan.style.look != StampLook::Coloured) return {plan.x, plan.y, w + 2, h + 2};
  const int margin = h / 2 + 2;
  return {plan.x - margin, plan.y - margin, w + 2 * margin + 3, h + 2 * margin + 3};
}

}  // namespace tempoink
