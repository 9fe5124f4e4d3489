#pragma once
// Turning a photo by 90 degrees.

#include <functional>
#include <string>

#include "platform/bitmap.h"

namespace tempoink {

// The 20-cell text bar for source row y of h: k = y * 20 / h cells "■",
// the rest "□" (UTF-8).
std::string RotationBar(int y, int h);
std::string FullRotationBar();

// Turns `bitmap` (brought to 24 bits a pixel first) clockwise or
// counter-clockwise, in place. `rowStarted(y)` is called before source row y
// is copied, in order. Throws BitmapError when the turned image cannot be
// allocated; the bitmap is then unchanged.
void RotateBitmap(Bitmap& bitmap, bool clockwise, const std::function<void(int)>& rowStarted = {});

}  // namespace tempoink
