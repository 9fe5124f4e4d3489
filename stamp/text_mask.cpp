/*
 * Renders text runs into an 8-bit alpha mask with QPainter and writes such masks into 24-bit
 * bitmaps whose pixels are blue, green, red bytes. RenderRunsMask keeps the last rendered mask per
 * thread, and BlurredMask the last blurred one, so calls repeated with the same input reuse the
 * image. MaskInk finds the inked box of a mask. BlendMask and ScreenMask go through eachCovered,
 * which clips to the target, while FillCell paints a plain rectangle.
 */
#include "stamp/text_mask.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tempoink {

// Red sits in the low byte of a ColorRef, then green, then blue: 0x00FF8040 is red 0x40, green
// 0x80, blue 0xFF.
QColor ToQColor(ColorRef c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

ColorRef ToColorRef(const QColor& c) {
  return Rgb(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue()));
}

namespace {

// What a mask is rendered from, as text: the fonts by their keys (with the
// kerning, which the key leaves out).
QString maskKey(const std::vector<TextRun>& runs, int ascent, int height, int extraMargin) {
  // The NUL separators keep different splits of the same characters into runs from giving the same
  // key.
  QString key = QString("%1 %2 %3").arg(ascent).arg(height).arg(extraMargin);
  for (const TextRun& run : runs)
    key += QChar(0) + run.font.key() + QChar(run.font.kerning() ? '1' : '0') + QChar(0) + run.text;
  return key;
}

TextMask renderRuns(const std::vector<TextRun>& runs, int ascent, int height, int extraMargin) {
  TextMask m;
  // The cell's width is the sum of the advances, the same ones used at drawing so the runs abut.
  for (const TextRun& run : runs) m.width += QFontMetrics(run.font).horizontalAdvance(run.text);
  m.height = height;
  m.margin = MaskMargin(height) + extraMargin;
  const int w = m.width + 2 * m.margin, h = m.height + 2 * m.margin;
  // A size the bitmap rules refuse leaves coverage null; eachCovered then draws nothing, and the
  // cache renders again on the next call.
  if (!Bitmap::SizeAllowed(w, h)) return m;
  m.coverage = QImage(w, h, QImage::Format_Alpha8);
  m.coverage.fill(0);
  QPainter p(&m.coverage);
  // Format_Alpha8 keeps only alpha, so an opaque pen gives full coverage 255.
  p.setPen(Qt::white);
  // A line is read left to right whatever text it begins with.
  p.setLayoutDirection(Qt::LeftToRight);
  int x = m.margin;
  for (const TextRun& run : runs) {
    p.setFont(run.font);
    // The baseline lies `ascent` below the cell's top, which is offset by the margin.
    p.drawText(QPoint(x, m.margin + ascent), run.text);
    x += QFontMetrics(run.font).horizontalAdvance(run.text);
  }
  return m;
}

}  // namespace

TextMask RenderRunsMask(const std::vector<TextRun>& runs, int ascent, int height, int extraMargin) {
  // A save measures the stamp's bounds and then draws it: the same mask
  // twice in a row, rendered once (a mask is megabytes for a large face).
  // Masks are never changed in place, so the last one is shared.
  thread_local QString lastKey;
  thread_local TextMask last;
  QString key = maskKey(runs, ascent, height, extraMargin);
  // A null last mask (first call or refused size) is never reused.
  if (key != lastKey || last.coverage.isNull()) {
    last = renderRuns(runs, ascent, height, extraMargin);
    lastKey = std::move(key);
  }
  return last;
}

TextMask RenderTextMask(const QFont& font, const QString& text, int extraMargin) {
  const QFontMetrics fm(font);
  return RenderRunsMask({{font, text}}, fm.ascent(), fm.height(), extraMargin);
}

QRect MaskInk(const TextMask& mask, int spread) {
  const QImage& c = mask.coverage;
  if (c.isNull()) return {};
  const int w = c.width(), h = c.height();
  auto covered = [&](int y, int x0, int x1) {
    const uchar* row = c.constScanLine(y);
    for (int x = x0; x < x1; ++x)
      if (row[x] != 0) return true;
    return false;
  };
  int top = 0, bottom = h - 1;
  while (top < h && !covered(top, 0, w)) ++top;
  // No covered row at all: the empty rectangle.
  if (top == h) return {};
  while (!covered(bottom, 0, w)) --bottom;
  int left = w, right = -1;
  for (int y = top; y <= bottom; ++y) {
    const uchar* row = c.constScanLine(y);
    // Each row only searches left of the best left found so far, and the next loop right of the
    // best right.
    for (int x = 0; x < left; ++x)
      if (row[x] != 0) {
        left = x;
        break;
      }
    for (int x = w - 1; x > right; --x)
      if (row[x] != 0) {
        right = x;
        break;
      }
  }
  const QRect ink = QRect(QPoint(left, top), QPoint(right, bottom)).adjusted(-spread, -spread, spread, spread);
  // Cut to the image, then shifted so that a pixel at (margin, margin) of the image becomes (0, 0)
  // of the cell.
  return (ink & QRect(0, 0, w, h)).translated(-mask.margin, -mask.margin);
}

namespace {

// One box blur of the alpha plane along rows (or columns), in place.
void boxBlur(std::vector<uint8_t>& plane, int w, int h, int radius, bool alongRows) {
  const int lines = alongRows ? h : w, length = alongRows ? w : h;
  const std::ptrdiff_t step = alongRows ? 1 : w;
  // The line is copied first, so the running sum reads the unblurred values while the results are
  // written in place.
  std::vector<uint8_t> line(static_cast<std::size_t>(length));
  const int window = 2 * radius + 1;
  for (int l = 0; l < lines; ++l) {
    uint8_t* start = plane.data() + (alongRows ? static_cast<std::ptrdiff_t>(l) * w : l);
    for (int i = 0; i < length; ++i) line[static_cast<std::size_t>(i)] = start[i * step];
    int sum = 0;
    // Places outside the line count as 0 while the divisor stays the full window, so edges fade:
    // radius 1 on [255, 0, 0] gives (255 + 1) / 3 = 85 first.
    for (int i = -radius; i <= radius; ++i)
      if (i >= 0 && i < length) sum += line[static_cast<std::size_t>(i)];
    for (int i = 0; i < length; ++i) {
      start[i * step] = static_cast<uint8_t>((sum + window / 2) / window);
      // The window slides: the value at i - radius leaves and the value at i + radius + 1 enters.
      const int out = i - radius, in = i + radius + 1;
      if (out >= 0) sum -= line[static_cast<std::size_t>(out)];
      if (in < length) sum += line[static_cast<std::size_t>(in)];
    }
  }
}

}  // namespace

TextMask BlurredMask(const TextMask& mask, int radius) {
  TextMask out = mask;
  // A null mask or a radius of 0 or less comes back unchanged.
  if (mask.coverage.isNull() || radius <= 0) return out;
  // A save in strips draws the stamp once for every band of rows it
  // crosses: the same mask blurred the same way, blurred once.
  thread_local qint64 lastKey = 0;
  thread_local int lastRadius = 0;
  thread_local TextMask last;
  // cacheKey names the source image's data, so a hit needs the same image and radius; margin and
  // cell come from the mask itself.
  if (mask.coverage.cacheKey() == lastKey && radius == lastRadius && !last.coverage.isNull()) {
    out.coverage = last.coverage;
    return out;
  }
  const int w = mask.coverage.width(), h = mask.coverage.height();
  // Copied row by row because QImage rows are padded to a 4-byte boundary.
  std::vector<uint8_t> plane(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    std::memcpy(plane.data() + static_cast<std::size_t>(y) * w, mask.coverage.constScanLine(y),
                static_cast<std::size_t>(w));
  }
  for (int pass = 0; pass < 3; ++pass) {
    boxBlur(plane, w, h, radius, true);
    boxBlur(plane, w, h, radius, false);
  }
  out.coverage = QImage(w, h, QImage::Format_Alpha8);
  for (int y = 0; y < h; ++y)
    std::memcpy(out.coverage.scanLine(y), plane.data() + static_cast<std::size_t>(y) * w, static_cast<std::size_t>(w));
  lastKey = mask.coverage.cacheKey();
  lastRadius = radius;
  last = out;
  return out;
}

namespace {

// Runs `blend(pixel, alpha)` over the mask's pixels that fall inside the
// bitmap, with the cell's top-left at (x, y).
template <typename Blend>
void eachCovered(Bitmap& target, const TextMask& m, int x, int y, int opacity, Blend blend) {
  if (m.coverage.isNull() || opacity <= 0) return;
  const int ox = x - m.margin, oy = y - m.margin;
  // Clips the mask's rows to the target: oy = -5 starts at mask row 5.
  const int r0 = std::max(0, -oy), r1 = std::min(m.coverage.height(), target.Height() - oy);
  const int c0 = std::max(0, -ox), c1 = std::min(m.coverage.width(), target.Width() - ox);
  for (int r = r0; r < r1; ++r) {
    const uchar* src = m.coverage.constScanLine(r);
    uint8_t* dst = target.ScanLine(oy + r) + static_cast<std::ptrdiff_t>(ox) * 3;
    for (int c = c0; c < c1; ++c) {
      uint32_t a = src[c];
      if (a == 0) continue;
      // Opacity 256 leaves coverage as it is; 128 halves it, 255 becoming 127.
      if (opacity < 256) a = (a * static_cast<uint32_t>(opacity)) >> 8;
      if (a == 0) continue;
      blend(dst + c * 3, a);
    }
  }
}

}  // namespace

void BlendMask(Bitmap& target, const TextMask& m, int x, int y, QColor colour, int opacity) {
  // Bitmap bytes run blue, green, red, so the colour is split in that order.
  const uint32_t cb = static_cast<uint32_t>(colour.blue()), cg = static_cast<uint32_t>(colour.green()),
                 cr = static_cast<uint32_t>(colour.red());
  eachCovered(target, m, x, y, opacity, [&](uint8_t* px, uint32_t a) {
    const uint32_t keep = 255 - a;
    // Rounded mix: coverage 255 gives the colour exactly; coverage 0 was skipped before.
    px[0] = static_cast<uint8_t>((px[0] * keep + cb * a + 127) / 255);
    px[1] = static_cast<uint8_t>((px[1] * keep + cg * a + 127) / 255);
    px[2] = static_cast<uint8_t>((px[2] * keep + cr * a + 127) / 255);
  });
}

void ScreenMask(Bitmap& target, const TextMask& m, int x, int y, QColor colour, int opacity) {
  const uint32_t c[3] = {static_cast<uint32_t>(colour.blue()), static_cast<uint32_t>(colour.green()),
                         static_cast<uint32_t>(colour.red())};
  eachCovered(target, m, x, y, opacity, [&](uint8_t* px, uint32_t a) {
    for (int k = 0; k < 3; ++k) {
      // dst + (255 - dst) * light, the light being the colour at coverage a.
      const uint32_t light = (c[k] * a + 127) / 255;
      // Dst 100 under white at coverage 255: 100 + (155 * 255 + 127) / 255 = 255.
      px[k] = static_cast<uint8_t>(px[k] + ((255 - px[k]) * light + 127) / 255);
    }
  });
}

void FillCell(Bitmap& target, int x, int y, int width, int height, QColor colour) {
  const int x0 = std::max(0, x), x1 = std::min(target.Width(), x + width);
  const int y0 = std::max(0, y), y1 = std::min(target.Height(), y + height);
  for (int row = y0; row < y1; ++row) {
    uint8_t* px = target.ScanLine(row) + static_cast<std::ptrdiff_t>(x0) * 3;
    for (int c = x0; c < x1; ++c, px += 3) {
      // Paints without blending; a width or height of 0 or less paints nothing.
      px[0] = static_cast<uint8_t>(colour.blue());
      px[1] = static_cast<uint8_t>(colour.green());
      px[2] = static_cast<uint8_t>(colour.red());
    }
  }
}

}  // namespace tempoink
