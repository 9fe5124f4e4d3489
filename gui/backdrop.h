#pragma once
// The style page's sample backdrop: a small landscape of our own drawing, a
// rocky peak under a cloudy blue sky above calm water.

#include "platform/bitmap.h"

namespace tempoink {

Bitmap MakeBackdrop(int width = 102, int height = 38);

}  // namespace tempoink
