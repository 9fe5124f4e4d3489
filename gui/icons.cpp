/*
 * Each public function returns a QIcon made by draw, which runs a painting callback on a
 * transparent 20×20 pixmap with antialiasing. The four arrow icons share arrow() and the two
 * rotation icons share rotate(), each shape mirrored by a ±1 direction. Most shapes use half-pixel
 * coordinates (2.5, 4.5, …) so that 1-pixel pen lines fall on pixel centres and stay sharp under
 * antialiasing.
 */
#include "gui/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace tempoink::icons {
namespace {

constexpr int kSize = 20;

QIcon draw(const std::function<void(QPainter&)>& paint) {
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  paint(p);
  // Painting is ended before the pixmap is handed to QIcon, so the icon is made from the finished
  // picture.
  p.end();
  return QIcon(pixmap);
}

// A triangle pointing left (dir -1) or right (+1), with an optional bar.
QIcon arrow(int dir, bool bar) {
  return draw([=](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 90, 170));
    QPainterPath tri;
    // With dir +1 the tip is at x=15 and the base at x=6, so the triangle points right; with −1
    // the tip is at 5 and the base at 14, so it points left.
    const double tip = dir > 0 ? 15 : 5, base = dir > 0 ? 6 : 14;
    tri.moveTo(tip, 10);
    tri.lineTo(base, 4);
    tri.lineTo(base, 16);
    tri.closeSubpath();
    p.drawPath(tri);
    // The 2-pixel bar stands just past the tip (x 15.5 for right, 2.5 for left), which gives First
    // and Last their "to the end" bar.
    if (bar) p.drawRect(QRectF(dir > 0 ? 15.5 : 2.5, 4, 2, 12));
  });
}

QIcon rotate(int dir) {
  return draw([=](QPainter& p) {
    p.setPen(QPen(QColor(20, 120, 60), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QRectF arc(4, 4, 12, 12);
    // Qt's arc angles are in sixteenths of a degree, positive anticlockwise: with +1 the arc
    // starts at 120° and sweeps 270° clockwise, and the head drawn at that start (around x=7)
    // points left, so the picture reads as an anticlockwise turn; −1 mirrors it about x=10.
    p.drawArc(arc, dir > 0 ? 120 * 16 : 60 * 16, dir > 0 ? -270 * 16 : 270 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 120, 60));
    QPainterPath head;
    if (dir > 0) {
      head.moveTo(7, 1), head.lineTo(7, 9), head.lineTo(1.5, 5);
    } else {
      head.moveTo(13, 1), head.lineTo(13, 9), head.lineTo(18.5, 5);
    }
    head.closeSubpath();
    p.drawPath(head);
  });
}

}  // namespace

QIcon Open() {
  return draw([](QPainter& p) {
    p.setPen(QColor(120, 80, 10));
    p.setBrush(QColor(240, 200, 80));
    p.drawRect(QRectF(2.5, 6.5, 14, 10));
    p.drawRect(QRectF(2.5, 4.5, 6, 2));
    p.setBrush(QColor(250, 225, 130));
    QPainterPath flap;
    flap.moveTo(4.5, 9.5), flap.lineTo(18.5, 9.5), flap.lineTo(16.5, 16.5), flap.lineTo(2.5, 16.5);
    flap.closeSubpath();
    p.drawPath(flap);
  });
}

QIcon Save() {
  return draw([](QPainter& p) {
    p.setPen(QColor(20, 40, 90));
    p.setBrush(QColor(50, 90, 170));
    p.drawRoundedRect(QRectF(2.5, 2.5, 15, 15), 1.5, 1.5);
    p.setBrush(QColor(235, 240, 250));
    p.drawRect(QRectF(5.5, 2.5, 9, 6));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(5.5, 11.5, 9, 6));
  });
}

QIcon Options() {
  return draw([](QPainter& p) {
    p.setPen(QPen(QColor(80, 80, 80), 2.5, Qt::SolidLine, Qt::RoundCap));
    // Eight gear teeth, one every 45°: each is a line from radius 6 to 8 about the centre (10,10);
    // save/restore keeps the translate and rotate from piling up over the loop.
    for (int i = 0; i < 8; ++i) {
      p.save();
      p.translate(10, 10);
      p.rotate(i * 45.0);
      p.drawLine(QPointF(0, -6), QPointF(0, -8));
      p.restore();
    }
    p.setPen(QPen(QColor(80, 80, 80), 1.5));
    p.setBrush(QColor(190, 190, 190));
    p.drawEllipse(QPointF(10, 10), 5.5, 5.5);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(10, 10), 2, 2);
  });
}

QIcon First() { return arrow(-1, true); }
QIcon Previous() { return arrow(-1, false); }
QIcon Next() { return arrow(1, false); }
QIcon Last() { return arrow(1, true); }

QIcon Exit() {
  return draw([](QPainter& p) {
    p.setPen(QColor(90, 50, 20));
    p.setBrush(QColor(170, 110, 60));
    p.drawRect(QRectF(4.5, 2.5, 10, 15));
    p.setBrush(QColor(250, 220, 120));
    p.drawEllipse(QPointF(12, 10.5), 1, 1);
    p.setPen(QPen(QColor(200, 30, 30), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(14, 14), QPointF(18, 18));
    p.drawLine(QPointF(18, 14), QPointF(14, 18));
  });
}

// +1 gives the anticlockwise arrow (see rotate), so the left turn passes +1 and the right turn −1.
QIcon RotateLeft() { return rotate(1); }
QIcon RotateRight() { return rotate(-1); }

QIcon AppIcon() {
  return draw([](QPainter& p) {
    p.setPen(QColor(40, 40, 40));
    p.setBrush(QColor(60, 120, 180));
    p.drawRoundedRect(QRectF(1.5, 4.5, 17, 12), 2, 2);
    p.setBrush(QColor(230, 230, 230));
    p.drawEllipse(QPointF(10, 10.5), 4, 4);
    p.setPen(QColor(255, 200, 0));
    QFont f;
    f.setPixelSize(6);
    f.setBold(true);
    p.setFont(f);
    // A bold 6-pixel text in the bottom-right corner, drawn over the screen shape and the lens.
    p.drawText(QRectF(1, 13, 18, 6), Qt::AlignRight, "98");
  });
}

}  // namespace tempoink::icons
