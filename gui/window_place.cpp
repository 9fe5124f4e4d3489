/*
 * Places windows on screen: AvailableScreenAreas lists the free screen areas, FrameMargins
 * estimates the window manager's frame, and MoveOnScreen adds that frame to a window that lacks
 * one and moves it to KeptOnScreen's result.
 */
#include "gui/window_place.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace tempoink {

QRect KeptOnScreen(const QRect& frame, const std::vector<QRect>& areas) {
  if (areas.empty()) return frame;
  const QRect* best = &areas.front();
  // Starting at 0 means a frame that overlaps no area goes to the first area, the primary
  // screen's.
  long long bestOverlap = 0;
  for (const QRect& area : areas) {
    // A frame wholly inside any area is returned at once, even if a later area would overlap it
    // more.
    if (area.contains(frame)) return frame;
    const QRect common = area.intersected(frame);
    const long long overlap = static_cast<long long>(common.width()) * common.height();
    if (overlap > bestOverlap) {
      best = &area;
      bestOverlap = overlap;
    }
  }
  const QRect& area = *best;
  // The size is bounded first so each clamp's lower limit never exceeds its upper one; right() and
  // bottom() are inclusive, hence the + 1. Example: area 0 to 1919 wide, a 400-wide frame at left
  // 1800 moves to left 1520.
  QRect kept(frame.topLeft(), frame.size().boundedTo(area.size()));
  kept.moveLeft(std::clamp(kept.left(), area.left(), area.right() + 1 - kept.width()));
  kept.moveTop(std::clamp(kept.top(), area.top(), area.bottom() + 1 - kept.height()));
  return kept;
}

std::vector<QRect> AvailableScreenAreas() {
  std::vector<QRect> areas;
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (primary) areas.push_back(primary->availableGeometry());
  for (const QScreen* screen : QGuiApplication::screens())
    if (screen != primary) areas.push_back(screen->availableGeometry());
  return areas;
}

QMargins FrameMargins(const QWidget* shown) {
  const QRect inner = shown->geometry(), outer = shown->frameGeometry();
  const QMargins margins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
  // A top margin of 0 means the window has no frame yet.
  if (margins.top() > 0) return margins;
  return QMargins(0, shown->style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0);
}

void MoveOnScreen(QWidget* window, QPoint wanted, const std::vector<QRect>& areas, const QMargins& frame) {
  QSize size = window->frameGeometry().size();
  // An unframed window's frame geometry equals its size, so the given margins stand in.
  if (size == window->size()) size = size.grownBy(frame);
  window->move(KeptOnScreen(QRect(wanted, size), areas).topLeft());
}

}  // namespace tempoink
