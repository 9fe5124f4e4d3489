#include "rotation.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tempoink {
namespace {

constexpr int kCells = 20;
// Source rows copied together: each turned row then receives a run of
// neighbouring pixels, which keeps the writes within a few cache lines.
constexpr int kBand = 16;

std::string cells(int done) {
  std::string bar;
  for (int i = 0; i < kCells; ++i) bar += i < done ? "■" : "□";
  return bar;
}

}  // namespace

std::string RotationBar(int y, int h) { return cells(h > 0 ? static_cast<int>(static_cast<int64_t>(y) * kCells / h) : 0); }
std::string FullRotationBar() { return cells(kCells); }

void RotateBitmap(Bitmap& bitmap, bool clockwise, const std::function<void(int)>& rowStarted) {
  bitmap.ConvertTo24();
  const int w = bitmap.Width(), h = bitmap.Height();
  if (w == 0 || h == 0) return;
  Bitmap turned(h, w, 24);
  // Row addresses of the turned image, one per source column.
  std::vector<uint8_t*> rows(static_cast<std::size_t>(w));
  for (int r = 0; r < w; ++r) rows[static_cast<std::size_t>(r)] = turned.ScanLine(r);

  for (int y0 = 0; y0 < h; y0 += kBand) {
    const int y1 = std::min(h, y0 + kBand);
    if (rowStarted)
      for (int y = y0; y < y1; ++y) rowStarted(y);
    const uint8_t* src[kBand];
    for (int y = y0; y < y1; ++y) src[y - y0] = bitmap.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      // Clockwise: (x, y) -> column h-1-y of row x; counter-clockwise:
      // (x, y) -> column y of row w-1-x.
      uint8_t* dstRow = clockwise ? rows[static_cast<std::size_t>(x)] : rows[static_cast<std::size_t>(w - 1 - x)];
      const std::size_t sx = static_cast<std::size_t>(x) * 3;
      for (int y = y0; y < y1; ++y) {
        const int dx = clockwise ? h - 1 - y : y;
        std::memcpy(dstRow + static_cast<std::size_t>(dx) * 3, src[y - y0] + sx, 3);
      }
    }
  }
  bitmap = std::move(turned);
}

}  // namespace tempoink
