/*
 * Averages scale-by-scale blocks of a 24-bit bitmap into a smaller one, one output row at a time.
 * Per-column sums and pixel counts gather over the rows of the block, then each sum is divided
 * with rounding. Any other depth is converted first, so the result is always 24-bit.
 */
#include "platform/reduce.h"

#include <vector>

namespace tempoink {

Bitmap ReduceBitmap(const Bitmap& source, int scale) {
  if (source.BitCount() != 24) {
    Bitmap copy = source;
    copy.ConvertTo24();
    return ReduceBitmap(copy, scale);
  }
  if (scale <= 1) return source;
  const int w = source.Width(), h = source.Height();
  // Rounded up: a width of 10 at scale 4 gives 3 columns, the last of them covering 2 source
  // pixels.
  const int ow = (w + scale - 1) / scale, oh = (h + scale - 1) / scale;
  Bitmap out(ow, oh, 24, false);
  // For 1/4 and 1/8 every other row and column of a block is enough for a
  // view, and a quarter of the reading.
  const int step = scale >= 4 ? 2 : 1;
  std::vector<uint32_t> sums(static_cast<std::size_t>(ow) * 3);
  std::vector<uint32_t> counts(static_cast<std::size_t>(ow));
  for (int oy = 0; oy < oh; ++oy) {
    std::fill(sums.begin(), sums.end(), 0);
    std::fill(counts.begin(), counts.end(), 0);
    const int y0 = oy * scale, y1 = y0 + scale < h ? y0 + scale : h;
    for (int y = y0; y < y1; y += step) {
      const uint8_t* row = source.ScanLine(y);
      for (int ox = 0; ox < ow; ++ox) {
        const int x0 = ox * scale, x1 = x0 + scale < w ? x0 + scale : w;
        uint32_t b = 0, g = 0, r = 0, n = 0;
        for (const uint8_t* p = row + 3 * x0; p < row + 3 * x1; p += 3 * step, ++n) b += p[0], g += p[1], r += p[2];
        uint32_t* s = &sums[static_cast<std::size_t>(ox) * 3];
        s[0] += b, s[1] += g, s[2] += r;
        counts[static_cast<std::size_t>(ox)] += n;
      }
    }
    uint8_t* dst = out.ScanLine(oy);
    for (int ox = 0; ox < ow; ++ox) {
      const uint32_t count = counts[static_cast<std::size_t>(ox)];
      for (int k = 0; k < 3; ++k)
        dst[3 * ox + k] = static_cast<uint8_t>((sums[static_cast<std::size_t>(ox) * 3 + k] + count / 2) / count);
    }
  }
  return out;
}

}  // namespace tempoink
