#pragma once
// Turning a photo by 90 degrees.

#include <functional>
#include <string>

#include "platform/bitmap.h"
#include "platform/pixel_rect.h"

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

// Mirrors a 24-bit bitmap in place: left to right, or top to bottom.
void MirrorBitmap(Bitmap& bitmap, bool leftToRight);

// Turns and mirrors the stored pixels of a photo so that they stand as the
// Exif Orientation value (1 to 8) says viewers show them; other values leave
// the bitmap alone. Only moves pixels (lossless). Throws BitmapError as
// RotateBitmap does.
void OrientUpright(Bitmap& bitmap, int orientation);

// Orientation values as transforms of stored pixels into shown ones:
// `first` then `then` (a clockwise turn is 6, a counter-clockwise one 8).
int ComposeOrientation(int first, int then);
// The transform that undoes one.
int InverseOrientation(int orientation);

// Where a rectangle of the stored picture (w x h) lies once shown by the
// orientation value.
PixelRect ShownRect(const PixelRect& stored, int orientation, int w, int h);
// Where a rectangle of the shown picture lies in the stored one (w x h, as
// stored).
PixelRect StoredRect(const PixelRect& shown, int orientation, int w, int h);

}  // namespace tempoink
