#pragma once
// A rectangle of a picture, in pixels: the one rectangle every part of the
// program uses (a stamp's extent, the blocks a lossless save encodes again,
// a part of a turned photo).

namespace tempoink {

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  bool operator==(const PixelRect&) const = default;
};

}  // namespace tempoink
