#pragma once
// Where and how large the view shows the working image, by display type.

#include <string>

namespace tempoink {

struct ViewGeometry {
  bool shown = false;  // false for the dummy type
  int scale = 1;       // reduction of the reduced view: 1, 2, 4 or 8
  bool stretched = false;
  int left = 0, top = 0, width = 0, height = 0;
  std::string scaleText;  // "100", "28", "12.5", ...; empty for dummy
};

// W x H the image, CW x CH the view's client area. A client area without
// width or height shows the image at full size (nothing to fit it into).
ViewGeometry ComputeViewGeometry(int displayType, int W, int H, int CW, int CH);

}  // namespace tempoink
