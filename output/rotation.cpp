#include "output/rotation.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace tempoink {
namespace {

constexpr int kCells = 20;
// Blocks of kTile source rows by kColumns source columns (measured on a
// 24-megapixel photo: tall, narrow blocks were fastest).
constexpr int kTile = 512;
constexpr int kColumns = 16;

std::string cells(int done) {
  std::string bar;
  for (int i = 0; i < kCells; ++i) bar += i < done ? "■" : "□";
  return bar;
}

}  // namespace

std::string RotationBar(int y, int h) {
  return cells(h > 0 ? static_cast<int>(static_cast<int64_t>(y) * kCells / h) : 0);
}
std::string FullRotationBar() { return cells(kCells); }

void RotateBitmap(Bitmap& bitmap, bool clockwise, const std::function<void(int)>& rowStarted) {
  bitmap.ConvertTo24();
  const int w = bitmap.Width(), h = bitmap.Height();
  if (w == 0 || h == 0) return;
  Bitmap turned(h, w, 24, false);  // every pixel is written below
  // Row addresses of the turned image, one per source column.
  std::vector<uint8_t*> rows(static_cast<std::size_t>(w));
  for (int r = 0; r < w; ++r) rows[static_cast<std::size_t>(r)] = turned.ScanLine(r);

  // Within one block, kColumns turned rows each receive a run of up to kTile
  // pixels, while the source lines of the block stay in the cache.
  for (int y0 = 0; y0 < h; y0 += kTile) {
    const int y1 = std::min(h, y0 + kTile);
    if (rowStarted)
      for (int y = y0; y < y1; ++y) rowStarted(y);
    const uint8_t* src[kTile];
    for (int y = y0; y < y1; ++y) src[y - y0] = bitmap.ScanLine(y);
    const int n = y1 - y0;
    for (int x0 = 0; x0 < w; x0 += kColumns) {
      const int x1 = std::min(w, x0 + kColumns);
      int x = x0;
      // Four source columns at a time: their four turned rows receive the
      // same run, and each source line is visited once for all four.
      for (; x + 4 <= x1 && x + 4 < w; x += 4) {
        const std::size_t sx = static_cast<std::size_t>(x) * 3;
        uint8_t* d[4];
        int i, step;
        for (int k = 0; k < 4; ++k)
          d[k] = clockwise ? rows[static_cast<std::size_t>(x + k)] + static_cast<std::size_t>(h - y1) * 3
                           : rows[static_cast<std::size_t>(w - 1 - x - k)] + static_cast<std::size_t>(y0) * 3;
        if (clockwise)
          i = n - 1, step = -1;
        else
          i = 0, step = 1;
        for (int k = 0; k + 1 < n; ++k, i += step) {
          const uint8_t* s = src[i] + sx;
          uint32_t p[4];
          for (int c = 0; c < 4; ++c) std::memcpy(&p[c], s + 3 * c, 4);
          for (int c = 0; c < 4; ++c) {
            std::memcpy(d[c], &p[c], 4);
            d[c] += 3;
          }
        }
        for (int c = 0; c < 4; ++c) std::memcpy(d[c], src[i] + sx + 3 * c, 3);
      }
      for (; x < x1; ++x) {
        // Clockwise: (x, y) -> column h-1-y of row x; counter-clockwise:
        // (x, y) -> column y of row w-1-x. The run of n pixels is written left
        // to right with 4-byte moves, each spilling one byte into the slot
        // written next; the last pixel of the run is written with 3 bytes.
        // The last source column is read with 3 bytes too (no byte after it).
        const std::size_t sx = static_cast<std::size_t>(x) * 3;
        uint8_t* d;
        int i, step;
        if (clockwise) {
          d = rows[static_cast<std::size_t>(x)] + static_cast<std::size_t>(h - y1) * 3;
          i = n - 1, step = -1;
        } else {
          d = rows[static_cast<std::size_t>(w - 1 - x)] + static_cast<std::size_t>(y0) * 3;
          i = 0, step = 1;
        }
        if (x + 1 < w) {
          for (int k = 0; k + 1 < n; ++k, i += step, d += 3) {
            uint32_t pixel;
            std::memcpy(&pixel, src[i] + sx, 4);
            std::memcpy(d, &pixel, 4);
          }
          std::memcpy(d, src[i] + sx, 3);
        } else {
          for (int k = 0; k < n; ++k, i += step, d += 3) std::memcpy(d, src[i] + sx, 3);
        }
      }
    }
  }
  bitmap = std::move(turned);
}

void MirrorBitmap(Bitmap& bitmap, bool leftToRight) {
  bitmap.ConvertTo24();
  const int w = bitmap.Width(), h = bitmap.Height();
  if (leftToRight) {
    for (int y = 0; y < h; ++y) {
      uint8_t* row = bitmap.ScanLine(y);
      for (int a = 0, b = w - 1; a < b; ++a, --b) std::swap_ranges(row + 3 * a, row + 3 * a + 3, row + 3 * b);
    }
  } else {
    const std::size_t bytes = static_cast<std::size_t>(w) * 3;
    for (int a = 0, b = h - 1; a < b; ++a, --b)
      std::swap_ranges(bitmap.ScanLine(a), bitmap.ScanLine(a) + bytes, bitmap.ScanLine(b));
  }
}

void OrientUpright(Bitmap& bitmap, int orientation) {
  // Each value as a turn (clockwise for 5, 6 and 7) and a mirror after it.
  switch (orientation) {
    case 2:
      MirrorBitmap(bitmap, true);
      break;
    case 3:
      MirrorBitmap(bitmap, true);
      MirrorBitmap(bitmap, false);
      break;
    case 4:
      MirrorBitmap(bitmap, false);
      break;
    case 5:  // transposed
      RotateBitmap(bitmap, true);
      MirrorBitmap(bitmap, true);
      break;
    case 6:
      RotateBitmap(bitmap, true);
      break;
    case 7:  // transversed
      RotateBitmap(bitmap, true);
      MirrorBitmap(bitmap, false);
      break;
    case 8:
      RotateBitmap(bitmap, false);
      break;
    default:
      break;
  }
}

namespace {

// Where the stored pixel (x, y) of a w x h picture is shown.
std::pair<int, int> shownPoint(int orientation, int x, int y, int w, int h) {
  switch (orientation) {
    case 2:
      return {w - 1 - x, y};
    case 3:
      return {w - 1 - x, h - 1 - y};
    case 4:
      return {x, h - 1 - y};
    case 5:
      return {y, x};
    case 6:
      return {h - 1 - y, x};
    case 7:
      return {h - 1 - y, w - 1 - x};
    case 8:
      return {y, w - 1 - x};
    default:
      return {x, y};
  }
}

bool swapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

}  // namespace

int ComposeOrientation(int first, int then) {
  // The transform that moves every point of a picture where `first` and
  // then `then` move it; three points of a 3 x 2 picture tell them apart.
  const int w = 3, h = 2;
  for (int candidate = 1; candidate <= 8; ++candidate) {
    bool same = true;
    for (auto [x, y] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}}) {
      const auto [fx, fy] = shownPoint(first, x, y, w, h);
      const int fw = swapsSides(first) ? h : w, fh = swapsSides(first) ? w : h;
      const auto both = shownPoint(then, fx, fy, fw, fh);
      same = same && both == shownPoint(candidate, x, y, w, h);
    }
    if (same) return candidate;
  }
  return 1;
}

int InverseOrientation(int orientation) {
  if (orientation == 6) return 8;
  if (orientation == 8) return 6;
  return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

PixelRect ShownRect(const PixelRect& r, int orientation, int w, int h) {
  if (r.empty()) return r;
  const auto [ax, ay] = shownPoint(orientation, r.x, r.y, w, h);
  const auto [bx, by] = shownPoint(orientation, r.x + r.width - 1, r.y + r.height - 1, w, h);
  return {std::min(ax, bx), std::min(ay, by), std::abs(bx - ax) + 1, std::abs(by - ay) + 1};
}

PixelRect StoredRect(const PixelRect& shown, int orientation, int w, int h) {
  const bool swapped = swapsSides(orientation);
  return ShownRect(shown, InverseOrientation(orientation), swapped ? h : w, swapped ? w : h);
}

}  // namespace tempoink
