/*
 * Picks the stamp's text colour from the photo by contrast. The mean relative luminance of a box
 * of pixels is compared by contrast ratio against the two fixed choices, kAutoLight and kAutoDark.
 * Luminance comes from a 256-entry sRGB-to-linear table built once. The same comparison picks a
 * background or outline colour against a given text colour.
 */
#include "stamp/auto_color.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tempoink {
namespace {

// sRGB values to linear light, as luminance is defined on.
const std::array<double, 256>& linearTable() {
  // Built on first use and shared by every later call. With 256 entries it covers every 8-bit
  // channel value, so no pow is done per pixel.
  static const std::array<double, 256> table = [] {
    std::array<double, 256> t{};
    for (int i = 0; i < 256; ++i) {
      const double v = i / 255.0;
      t[static_cast<std::size_t>(i)] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    }
    return t;
  }();
  return table;
}

double luminance(double r, double g, double b) { return 0.2126 * r + 0.7152 * g + 0.0722 * b; }

double luminanceOf(ColorRef c) {
  const auto& lin = linearTable();
  // Red is read from the low byte, then green, then blue.
  return luminance(lin[c & 0xFF], lin[(c >> 8) & 0xFF], lin[(c >> 16) & 0xFF]);
}

// Light or dark, whichever has the higher contrast ratio against a
// luminance ((L1 + 0.05) / (L2 + 0.05), the lighter over the darker).
ColorRef standsOutAgainst(double l) {
  // The ratio puts kAutoLight as the lighter side, and kAutoDark as the darker.
  const double light = (luminanceOf(kAutoLight) + 0.05) / (l + 0.05);
  const double dark = (l + 0.05) / (luminanceOf(kAutoDark) + 0.05);
  return dark > light ? kAutoDark : kAutoLight;
}

}  // namespace

ColorRef AutoTextColor(const Bitmap& pixels, const PixelRect& box) {
  if (pixels.empty() || pixels.BitCount() != 24) return kAutoLight;
  // A negative width or height counts as empty. The box is clipped to the bitmap: x = -5, width =
  // 20 on a 10-wide bitmap gives columns 0 to 9.
  const int x0 = std::max(0, box.x), x1 = std::min(pixels.Width(), box.x + std::max(0, box.width));
  const int y0 = std::max(0, box.y), y1 = std::min(pixels.Height(), box.y + std::max(0, box.height));
  if (x0 >= x1 || y0 >= y1) return kAutoLight;
  const auto& lin = linearTable();
  double sum = 0;
  for (int y = y0; y < y1; ++y) {
    const uint8_t* px = pixels.ScanLine(y) + static_cast<std::ptrdiff_t>(x0) * 3;
    double row = 0;
    // The row's bytes run blue, green, red, so px[2] is the red channel.
    for (int x = x0; x < x1; ++x, px += 3) row += luminance(lin[px[2]], lin[px[1]], lin[px[0]]);
    sum += row;
  }
  // Never zero here, since both clipped spans were checked as non-empty.
  const double count = static_cast<double>(x1 - x0) * static_cast<double>(y1 - y0);
  return standsOutAgainst(sum / count);
}

ColorRef ContrastingColor(ColorRef text) { return standsOutAgainst(luminanceOf(text)); }

}  // namespace tempoink
