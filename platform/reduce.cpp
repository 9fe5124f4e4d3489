#include "reduce.h"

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
  const int ow = (w + scale - 1) / scale, oh = (h + scale - 1) / scale;
  Bitmap out(ow, oh, 24);
  std::vector<uint32_t> sums(static_cast<std::size_t>(ow) * 3);
  for (int oy = 0; oy < oh; ++oy) {
    std::fill(sums.begin(), sums.end(), 0);
    const int y0 = oy * scale, y1 = y0 + scale < h ? y0 + scale : h;
    for (int y = y0; y < y1; ++y) {
      const uint8_t* row = source.ScanLine(y);
      for (int x = 0; x < w; ++x) {
        uint32_t* s = &sums[static_cast<std::size_t>(x / scale) * 3];
        s[0] += row[3 * x], s[1] += row[3 * x + 1], s[2] += row[3 * x + 2];
      }
    }
    uint8_t* dst = out.ScanLine(oy);
    for (int ox = 0; ox < ow; ++ox) {
      const int x0 = ox * scale, x1 = x0 + scale < w ? x0 + scale : w;
      const uint32_t count = static_cast<uint32_t>((x1 - x0) * (y1 - y0));
      for (int k = 0; k < 3; ++k) dst[3 * ox + k] = static_cast<uint8_t>((sums[static_cast<std::size_t>(ox) * 3 + k] + count / 2) / count);
    }
  }
  return out;
}

}  // namespace tempoink
