#include "stamp/stamp_draw.h"

#include <QFont>
#include <QFontMetrics>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "stamp/auto_color.h"
#include "stamp/film_look.h"
#include "stamp/text_mask.h"

namespace tempoink {
namespace {

QString decode(const std::string& text) { return QString::fromStdString(text); }

// The drop shadow: how far down and right it falls, how soft it is and how
// dark (of 256), by the line height.
struct ShadowShape {
  int offset = 1, radius = 1;
};
ShadowShape shadowShape(int lineHeight) { return {std::max(1, lineHeight / 16), std::max(1, lineHeight / 20)}; }
constexpr int kShadowOpacity = 150;

bool realSlot(int slot) { return slot != kSlotNone && slot >= 0 && slot < kPaletteSize; }

QColor slotColour(int slot, const StampPalette& palette, ColorRef text) {
  return ToQColor(slot == kSlotAuto ? ContrastingColor(text) : palette[slot]);
}

FilmLook filmLook(const StampStyle& style, std::size_t begin, std::size_t length) {
  FilmLook look;
  look.color = style.filmColor;
  look.segmentBegin = begin;
  look.segmentLength = length;
  look.family = style.segmentFamily;
  return look;
}

void drawLook(const std::string& text, std::size_t segmentBegin, std::size_t segmentLength, Bitmap& target,
              const StampFont& font, int backSlot, int aroundSlot, int x, int y, const StampStyle& style) {
  if (target.empty()) return;
  if (style.look == StampLook::Coloured) {
    StampFont drawn = font;
    if (style.autoColor) {
      target.ConvertTo24();
      const TextExtent e = MeasureText(font, text);
      drawn.Color = AutoTextColor(target, {x + 1, y + 1, e.width, e.height});
    }
    DrawColorStamp(text, target, drawn, backSlot, aroundSlot, x, y, style.palette, style.shadow);
  } else if (style.look == StampLook::Film) {
    DrawFilmStamp(text, target, font, x, y, filmLook(style, segmentBegin, segmentLength));
  } else {
    DrawEmbossStamp(text, target, font, x, y, style.emboss);
  }
}

}  // namespace

QFont MakeQFont(const StampFont& font) {
  QFont f(QString::fromStdString(font.Name));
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
  return {fm.horizontalAdvance(decode(text)), fm.height()};
}

void DrawColorStamp(const std::string& text, Bitmap& target, const StampFont& font, int backSlot, int aroundSlot, int x,
                    int y, const StampPalette& palette, bool shadow) {
  if (target.empty()) return;
  target.ConvertTo24();
  const QFont qfont = MakeQFont(font);
  // One rasterisation serves every drawing; with a shadow it keeps room for
  // the shadow's blur.
  const ShadowShape s = shadowShape(QFontMetrics(qfont).height());
  const TextMask mask = RenderTextMask(qfont, decode(text), shadow ? 3 * s.radius : 0);
  const bool background = realSlot(backSlot);
  const bool outline = realSlot(aroundSlot);
  // With an outline, its first drawing (at x, y) fills the cell; without
  // one, the body's drawing (at x + 1, y + 1) does.
  if (background)
    FillCell(target, outline ? x : x + 1, outline ? y : y + 1, mask.width, mask.height,
             slotColour(backSlot, palette, font.Color));
  if (shadow)
    BlendMask(target, BlurredMask(mask, s.radius), x + 1 + s.offset, y + 1 + s.offset, Qt::black, kShadowOpacity);
  if (outline) {
    const QColor colour = slotColour(aroundSlot, palette, font.Color);
    for (int dx = 0; dx <= 2; ++dx)
      for (int dy = 0; dy <= 2; ++dy) BlendMask(target, mask, x + dx, y + dy, colour);
  }
  BlendMask(target, mask, x + 1, y + 1, ToQColor(font.Color));
}

void DrawEmbossStamp(const std::string& text, Bitmap& target, const StampFont& font, int x, int y, int strength) {
  if (target.empty()) return;
  target.ConvertTo24();
  const TextMask mask = RenderTextMask(MakeQFont(font), decode(text));
  const int w = mask.width, h = mask.height;
  if (!Bitmap::SizeAllowed(w + 2, h + 2)) return;

  Bitmap work(w + 2, h + 2, 24, false);
  for (int r = 0; r < work.Height(); ++r)
    std::memset(work.ScanLine(r), 128, static_cast<std::size_t>(work.Width()) * 3);
  const int step = (strength + 2) * 5;
  const QColor light(128 + step, 128 + step, 128 + step), dark(128 - step, 128 - step, 128 - step);
  for (int dy = 0; dy <= 1; ++dy)
    for (int dx = 0; dx <= 1; ++dx) BlendMask(work, mask, dx, dy, light);
  for (int dy = 1; dy <= 2; ++dy)
    for (int dx = 1; dx <= 2; ++dx) BlendMask(work, mask, dx, dy, dark);
  BlendMask(work, mask, 1, 1, QColor(128, 128, 128));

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
  drawLook(text, 0, std::string::npos, target, font, backSlot, aroundSlot, x, y, style);
}

void DrawStampPlan(const StampPlan& plan, Bitmap& target, int offsetX, int offsetY) {
  drawLook(plan.text, plan.segmentBegin, plan.segmentLength, target, plan.font, plan.backSlot, plan.aroundSlot,
           plan.x - offsetX, plan.y - offsetY, plan.style);
}

PixelRect StampTextBox(const StampPlan& plan) {
  const TextExtent e = MeasureStamp(plan);
  return {plan.x + 1, plan.y + 1, e.width, e.height};
}

void ResolveAutoColor(StampPlan& plan, const Bitmap& pixels, int offsetX, int offsetY) {
  // Without pixels (a photo not decoded yet) the choice waits for them.
  if (!plan.style.autoColor || plan.style.look != StampLook::Coloured || pixels.empty()) return;
  PixelRect box = StampTextBox(plan);
  box.x -= offsetX;
  box.y -= offsetY;
  if (pixels.BitCount() == 24) {
    plan.font.Color = AutoTextColor(pixels, box);
  } else {
    Bitmap copy = pixels;
    copy.ConvertTo24();
    plan.font.Color = AutoTextColor(copy, box);
  }
  plan.style.autoColor = false;
}

TextExtent MeasureStamp(const StampPlan& plan) {
  if (plan.style.look != StampLook::Film) return MeasureText(plan.font, plan.text);
  const FilmExtent e =
      MeasureFilmText(plan.text, plan.font, filmLook(plan.style, plan.segmentBegin, plan.segmentLength));
  return {e.width, e.height};
}

PixelRect StampBounds(const StampPlan& plan) {
  // As the drawing blends its masks: the cell with a margin around it, at
  // offsets 0 to 2 (outline and body), the shadow's and the halo's wider
  // masks at theirs, or the emboss work area.
  const TextExtent e = MeasureStamp(plan);
  const int w = e.width, h = e.height;
  const int margin = MaskMargin(h);
  if (plan.style.look == StampLook::Film) {
    const int m = margin + 3 * FilmHaloRadius(h);
    return {plan.x + 1 - m, plan.y + 1 - m, w + 2 * m, h + 2 * m};
  }
  if (plan.style.look != StampLook::Coloured) return {plan.x, plan.y, w + 2, h + 2};
  PixelRect r{plan.x - margin, plan.y - margin, w + 2 * margin + 3, h + 2 * margin + 3};
  if (plan.style.shadow) {
    const ShadowShape s = shadowShape(h);
    const int m = margin + 3 * s.radius;
    const int sx = plan.x + 1 + s.offset - m, sy = plan.y + 1 + s.offset - m;
    const int x0 = std::min(r.x, sx), y0 = std::min(r.y, sy);
    const int x1 = std::max(r.x + r.width, sx + w + 2 * m), y1 = std::max(r.y + r.height, sy + h + 2 * m);
    r = {x0, y0, x1 - x0, y1 - y0};
  }
  return r;
}

}  // namespace tempoink
