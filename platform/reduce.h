#pragma once
// Reducing a bitmap by 2, 4 or 8 for the reduced view: each output pixel is
// the mean of its block (of every other row and column in the block for 4
// and 8; blocks at the right and bottom edges may be partial), the same
// sizes a JPEG decoder's scaled output has.

#include "platform/bitmap.h"

namespace tempoink {

Bitmap ReduceBitmap(const Bitmap& source24, int scale);

}  // namespace tempoink
