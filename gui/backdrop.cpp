/*
 * Paints a landscape into a new 24-bit Bitmap through the QImage that View24 returns. Above a
 * horizon lies a sky gradient with three translucent clouds, then a mountain ridge with a snowcap,
 * and below it water with four faint reflection lines. Every coordinate is a fraction of width or
 * height, so the picture scales to any size.
 */
#include "gui/backdrop.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace tempoink {

Bitmap MakeBackdrop(int width, int height) {
  Bitmap b(width, height, 24);
  QImage image = b.View24();
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The horizon sits at 62% of the height; for a height of 400 it is at y = 248.
  const double horizon = height * 0.62;
  QLinearGradient sky(0, 0, 0, horizon);
  sky.setColorAt(0, QColor(52, 102, 178));
  sky.setColorAt(1, QColor(160, 196, 232));
  p.fillRect(QRectF(0, 0, width, horizon), sky);
  // Clouds.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(240, 244, 250, 200));
  p.drawEllipse(QRectF(width * 0.05, height * 0.08, width * 0.28, height * 0.18));
  p.drawEllipse(QRectF(width * 0.18, height * 0.04, width * 0.22, height * 0.16));
  p.drawEllipse(QRectF(width * 0.62, height * 0.12, width * 0.3, height * 0.14));
  // The peak and a lower ridge.
  QPainterPath ridge;
  ridge.moveTo(0, horizon);
  ridge.lineTo(width * 0.18, horizon - height * 0.16);
  ridge.lineTo(width * 0.3, horizon - height * 0.1);
  // The highest point of the ridge, half the height above the horizon: for 400, y = 248 − 200 =
  // 48, at mid-width.
  ridge.lineTo(width * 0.5, horizon - height * 0.5);
  ridge.lineTo(width * 0.58, horizon - height * 0.38);
  ridge.lineTo(width * 0.66, horizon - height * 0.44);
  ridge.lineTo(width * 0.84, horizon - height * 0.12);
  ridge.lineTo(width, horizon - height * 0.18);
  ridge.lineTo(width, horizon);
  ridge.closeSubpath();
  // The gradient runs from the peak's height down to the horizon, so the rock is grey at the
  // summit and green at its foot.
  QLinearGradient rock(0, horizon - height * 0.5, 0, horizon);
  rock.setColorAt(0, QColor(150, 140, 130));
  rock.setColorAt(0.25, QColor(110, 100, 92));
  rock.setColorAt(1, QColor(58, 72, 54));
  p.setBrush(rock);
  p.drawPath(ridge);
  // Snow on the summit.
  QPainterPath snow;
  snow.moveTo(width * 0.45, horizon - height * 0.41);
  // The snow triangle's apex is the ridge's peak point.
  snow.lineTo(width * 0.5, horizon - height * 0.5);
  snow.lineTo(width * 0.55, horizon - height * 0.42);
  snow.closeSubpath();
  p.setBrush(QColor(245, 245, 245));
  p.drawPath(snow);
  // Calm water with a faint reflection.
  QLinearGradient water(0, horizon, 0, height);
  water.setColorAt(0, QColor(90, 130, 170));
  water.setColorAt(1, QColor(30, 62, 104));
  p.fillRect(QRectF(0, horizon, width, height - horizon), water);
  p.setPen(QColor(170, 200, 225, 120));
  // Each of the four lines lies 3.5 pixels lower and 0.2 of the width further right: the first
  // spans 0.1–0.3 of the width at horizon + 3, the last 0.7–0.9 at horizon + 13.5.
  for (int i = 0; i < 4; ++i) {
    const double y = horizon + 3 + i * 3.5;
    p.drawLine(QPointF(width * (0.1 + 0.2 * i), y), QPointF(width * (0.3 + 0.2 * i), y));
  }
  return b;
}

}  // namespace tempoink
