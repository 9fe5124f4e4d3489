#pragma once
// Windows kept where they can be seen: a place asked for (the mouse pointer,
// a saved position) moved the least that brings the whole window, frame
// included, inside the free area of a screen (the desktop's panels left
// out).

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <vector>

class QWidget;

namespace tempoink {

// The window `frame` (its frame included) moved, and where it is larger
// shrunk, to lie inside one of `areas`: the area it overlaps most, else the
// first (the primary screen's). Unchanged when it already lies inside one,
// or when there are no areas.
QRect KeptOnScreen(const QRect& frame, const std::vector<QRect>& areas);

// The free areas of the screens, the primary screen's first.
std::vector<QRect> AvailableScreenAreas();

// The frame the window manager puts around a window, as it has around this
// shown one; a title bar's height above when it has none yet.
QMargins FrameMargins(const QWidget* shown);

// Moves a top-level window to `wanted` (its frame's top-left), kept inside
// `areas`. A window without a frame yet is counted with `frame` around it.
void MoveOnScreen(QWidget* window, QPoint wanted, const std::vector<QRect>& areas, const QMargins& frame);

}  // namespace tempoink
