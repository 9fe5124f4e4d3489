#pragma once
// The rows of a photo that its stamp changes, for a save that codes the photo
// a strip at a time and never holds it whole.

#include <cstddef>

#include "platform/jpeg_stream.h"
#include "stamp/stamp_draw.h"

namespace tempoink {

// The stamp's rows are drawn in batches of about this many bytes of pixels.
inline constexpr std::size_t kStampRowBytes = std::size_t{4} << 20;

// Draws the stamp into the rows of a width x height picture that its bounds
// cover, as they pass: the pixels DrawStampPlan gives on the whole picture.
// A text colour still "自動" is chosen from the pixels under the text, so
// all the bounds' rows then come at once; otherwise in batches of about
// kStampRowBytes. No rows when the stamp lies wholly outside the picture.
RowChange StampRowChange(const StampPlan& plan, int width, int height);

}  // namespace tempoink
