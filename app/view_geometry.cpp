/*
 * Places the working image in the view: hidden for type 3 or a negative type, full size for type
 * 0, fitted with its aspect kept for type 1, else reduced by 1, 2, 4 or 8 and centred.
 */
#include "app/view_geometry.h"

namespace tempoink {
namespace {

int percentRoundedUp(long long size, long long client) {
  // Ceiling percentage, e.g. 4000 in a 1500 client: 266 remainder 1000 gives 267.
  return static_cast<int>(size * 100 / client + (size * 100 % client ? 1 : 0));
}

}  // namespace

ViewGeometry ComputeViewGeometry(int displayType, int W, int H, int CW, int CH) {
  ViewGeometry g;
  if (displayType == 3 || displayType < 0 || W <= 0 || H <= 0) return g;
  g.shown = true;
  g.width = W;
  g.height = H;
  g.scaleText = "100";
  if (displayType == 0 || CW <= 0 || CH <= 0) return g;
  if (displayType == 1) {
    long long w = CW, h = static_cast<long long>(CW) * H / W;
    if (h > CH) {
      h = CH;
      w = static_cast<long long>(CH) * W / H;
      g.top = 0;
      g.left = static_cast<int>((CW - w) / 2);
    } else {
      g.top = static_cast<int>((CH - h) / 2);
      g.left = 0;
    }
    g.stretched = true;
    g.width = static_cast<int>(w);
    g.height = static_cast<int>(h);
    g.scaleText = std::to_string(w * 100 / W);
    return g;
  }
  const int px = percentRoundedUp(W, CW), py = percentRoundedUp(H, CH);
  // The larger axis decides; 267 falls in 201..400, giving scale 4 and "25".
  const int p = px > py ? px : py;
  if (p <= 100) {
    g.scale = 1, g.scaleText = "100";
  } else if (p <= 200) {
    g.scale = 2, g.scaleText = "50";
  } else if (p <= 400) {
    g.scale = 4, g.scaleText = "25";
  } else {
    g.scale = 8, g.scaleText = "12.5";
  }
  // The decoder's scaled size: rounded up.
  g.width = (W + g.scale - 1) / g.scale;
  g.height = (H + g.scale - 1) / g.scale;
  g.left = (CW - g.width) / 2;
  g.top = (CH - g.height) / 2;
  return g;
}

}  // namespace tempoink
