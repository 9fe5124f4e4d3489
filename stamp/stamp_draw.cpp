/*
 * Draws one line of stamp text in one of three looks and works out, without drawing, where that
 * line lands. drawLook picks DrawColorStamp, DrawFilmStamp or DrawEmbossStamp by the style's look;
 * DrawStamp and DrawStampPlan both go through it, the plan with its film segment and shifted by
 * the target's offset in the photo. MeasureStamp, StampTextBox and StampBounds repeat the
 * drawing's geometry, so a caller can cut out a part of the photo that holds every pixel a drawing
 * may change. ResolveAutoColor fixes an automatic text colour into the plan once, so every later
 * drawing of the plan matches.
 */
#include "stamp/stamp_draw.h"

#include <QFont>
#include <QFontMetrics>
#include <QRect>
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
// Worked example: a line height of 40 gives offset 2 and radius 2, and any height below 16 still
// gets offset 1 and radius 1.
ShadowShape shadowShape(int lineHeight) { return {std::max(1, lineHeight / 16), std::max(1, lineHeight / 20)}; }
constexpr int kShadowOpacity = 150;

// A slot that draws something: 0 to 20 except "透明". "自動" counts, since slotColour turns it into a
// real colour.
bool realSlot(int slot) { return slot != kSlotNone && slot >= 0 && slot < kPaletteSize; }

QColor slotColour(int slot, const StampPalette& palette, ColorRef text) {
  // "自動" takes the colour that contrasts with the text colour; every other slot reads the palette.
  // Callers check realSlot first, so the palette lookup stays in range.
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

// The segment bounds matter only to the film look; the other looks draw the whole text in the
// font.
void drawLook(const std::string& text, std::size_t segmentBegin, std::size_t segmentLength, Bitmap& target,
              const StampFont& font, int backSlot, int aroundSlot, int x, int y, const StampStyle& style) {
  if (target.empty()) return;
  if (style.look == StampLook::Coloured) {
    StampFont drawn = font;
    // The automatic colour is read from the body's cell at (x + 1, y + 1). The target is brought
    // to 24 bits first, as ResolveAutoColor does for its copy.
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
    // Worked example: Height 30, em 24 and a metrics height of 28 give 30 * 24 / 28 = 25. The
    // 64-bit product cannot overflow, and the clamp keeps the size at 1 or more.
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
  // The width is the advance width, not the ink. The height is the full line height, the same cell
  // that StampTextBox uses.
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
  // The extra margin of three radii leaves room for the blurred shadow.
  const TextMask mask = RenderTextMask(qfont, decode(text), shadow ? 3 * s.radius : 0);
  const bool background = realSlot(backSlot);
  const bool outline = realSlot(aroundSlot);
  // With an outline, its first drawing (at x, y) fills the cell; without
  // one, the body's drawing (at x + 1, y + 1) does.
  if (background)
    FillCell(target, outline ? x : x + 1, outline ? y : y + 1, mask.width, mask.height,
             slotColour(backSlot, palette, font.Color));
  // The order matters because each blend lies over the earlier ones: background, then shadow, then
  // outline, then body on top.
  if (shadow)
    BlendMask(target, BlurredMask(mask, s.radius), x + 1 + s.offset, y + 1 + s.offset, Qt::black, kShadowOpacity);
  if (outline) {
    const QColor colour = slotColour(aroundSlot, palette, font.Color);
    // Nine copies at offsets 0 to 2 surround the body at (1, 1), which leaves a ring one pixel
    // wide around it.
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
  // The work area is one pixel larger than the mask on every side, so the offsets 0 to 2 fit.
  if (!Bitmap::SizeAllowed(w + 2, h + 2)) return;

  Bitmap work(w + 2, h + 2, 24, false);
  for (int r = 0; r < work.Height(); ++r)
    std::memset(work.ScanLine(r), 128, static_cast<std::size_t>(work.Width()) * 3);
  // Worked example: strength 5 gives step 35, so light is 163 and dark is 93. Light lands up and
  // left, dark down and right, and the body at (1, 1) is reset to 128, so only the edges change
  // the photo.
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
      // Every work pixel is grey, so the first channel's signed distance from 128 serves all
      // three. It is added to each photo channel and clamped to 0..255.
      const int d = src[c * 3] - 128;
      if (d == 0) continue;
      uint8_t* px = dst + static_cast<std::ptrdiff_t>(x + c) * 3;
      for (int k = 0; k < 3; ++k) px[k] = static_cast<uint8_t>(std::clamp(px[k] + d, 0, 255));
    }
  }
}

void DrawStamp(const std::string& text, Bitmap& target, const StampFont& font, int backSlot, int aroundSlot, int x,
               int y, const StampStyle& style) {
  // Beginning 0 and length npos make the whole text the film look's date segment.
  drawLook(text, 0, std::string::npos, target, font, backSlot, aroundSlot, x, y, style);
}

void DrawStampPlan(const StampPlan& plan, Bitmap& target, int offsetX, int offsetY) {
  // The plan holds photo coordinates; subtracting the offset places the stamp in a target that is
  // only part of the photo.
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
  // The pixels are const, so a depth other than 24 bits is converted on a copy.
  if (pixels.BitCount() == 24) {
    plan.font.Color = AutoTextColor(pixels, box);
  } else {
    Bitmap copy = pixels;
    copy.ConvertTo24();
    plan.font.Color = AutoTextColor(copy, box);
  }
  // Clearing the flag stops later drawings from choosing the colour again from different pixels.
  plan.style.autoColor = false;
}

TextExtent MeasureStamp(const StampPlan& plan) {
  if (plan.style.look != StampLook::Film) return MeasureText(plan.font, plan.text);
  const FilmExtent e =
      MeasureFilmText(plan.text, plan.font, filmLook(plan.style, plan.segmentBegin, plan.segmentLength));
  return {e.width, e.height};
}

PixelRect StampBounds(const StampPlan& plan) {
  // The masks rendered as the drawing renders them, and the pixels they
  // cover where it blends them: at offsets 0 to 2 (outline and body), the
  // background cell, the shadow's and the halo's blurred masks three radii
  // wider at theirs, or inside the emboss work area.
  const TextExtent e = MeasureStamp(plan);
  const int w = e.width, h = e.height;
  QRect r;
  // Rectangles here are relative to the cell's top-left; the last line shifts them by plan.x and
  // plan.y.
  if (plan.style.look == StampLook::Film) {
    r = FilmInk(plan.text, plan.font, filmLook(plan.style, plan.segmentBegin, plan.segmentLength));
  } else {
    const QFont qfont = MakeQFont(plan.font);
    const QString text = decode(plan.text);
    if (plan.style.look == StampLook::Coloured) {
      const ShadowShape s = shadowShape(QFontMetrics(qfont).height());
      const int extra = plan.style.shadow ? 3 * s.radius : 0;
      const TextMask mask = RenderTextMask(qfont, text, extra);
      const QRect ink = MaskInk(mask);
      const bool outline = realSlot(plan.aroundSlot);
      r = ink.translated(1, 1);
      // The outline's nine copies cover the ink widened by two pixels to the right and down,
      // starting at offset 0.
      if (outline && !ink.isEmpty()) r |= ink.adjusted(0, 0, 2, 2);
      if (realSlot(plan.backSlot) && w > 0 && h > 0) r |= QRect(outline ? 0 : 1, outline ? 0 : 1, w, h);
      if (plan.style.shadow) r |= MaskInk(mask, 3 * s.radius).translated(1 + s.offset, 1 + s.offset);
    } else {
      const QRect ink = MaskInk(RenderTextMask(qfont, text));
      // The relief is clipped to the work area, as the composite is.
      if (!ink.isEmpty()) r = ink.adjusted(0, 0, 2, 2) & QRect(0, 0, w + 2, h + 2);
    }
  }
  // A text colour still to choose reads the pixels of the body's cell.
  if (plan.style.autoColor && w > 0 && h > 0) r |= QRect(1, 1, w, h);
  // An empty result still reports the plan's position, with zero size.
  if (r.isEmpty()) return {plan.x, plan.y, 0, 0};
  return {plan.x + r.x(), plan.y + r.y(), r.width(), r.height()};
}

}  // namespace tempoink
