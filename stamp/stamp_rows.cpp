#include "stamp/stamp_rows.h"

#include <algorithm>

namespace tempoink {

RowChange StampRowChange(const StampPlan& plan, int width, int height) {
  const PixelRect bounds = StampBounds(plan);
  RowChange rows;
  if (width <= 0 || bounds.x >= width || bounds.x + bounds.width <= 0) return rows;
  rows.top = std::max(0, bounds.y);
  rows.bottom = std::min(height, bounds.y + bounds.height);
  if (rows.bottom <= rows.top) return {};
  // Every pixel of the stamp depends on its own place and the pixel under
  // it alone, so a batch of rows takes exactly the pixels the whole picture
  // would; the automatic colour looks at the whole text box first.
  const bool seesAll = plan.style.autoColor && plan.style.look == StampLook::Coloured;
  rows.maxRows =
      seesAll ? 0 : static_cast<int>(std::max<std::size_t>(1, kStampRowBytes / (static_cast<std::size_t>(width) * 3)));
  rows.change = [plan](Bitmap& part, int firstRow) { DrawStampPlan(plan, part, 0, firstRow); };
  return rows;
}

}  // namespace tempoink
