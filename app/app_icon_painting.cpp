// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/app_icon_painting.h"

#include <QLinearGradient>
#include <QPainterPath>

namespace vintrel {

// A database drum behind a sheet of rows: the picture of a prepared query and its result.
void PaintAppIcon(QPainter& p, double size) {
  // Paired with restore() at the end, so that the scale, pen and brush do not reach what the
  // caller paints next.
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // All coordinates below lie on a 64 by 64 grid. At size 16 the factor is 0.25, and the sheet's
  // width of 34 becomes 8.5.
  p.scale(size / 64.0, size / 64.0);

  const QColor drum(0x2b, 0x6c, 0xb0);
  const QColor drumTop(0x5d, 0x9c, 0xdb);
  QLinearGradient side(4, 0, 40, 0);
  side.setColorAt(0, drum.darker(115));
  side.setColorAt(1, drum.lighter(115));
  QPainterPath body;
  body.addRect(4, 12, 36, 40);
  p.fillPath(body, side);
  p.setPen(Qt::NoPen);
  p.setBrush(side);
  p.drawEllipse(QRectF(4, 44, 36, 16));
  p.setBrush(drumTop);
  p.drawEllipse(QRectF(4, 4, 36, 16));
  p.setPen(QPen(drum.lighter(150), 1.5));
  p.setBrush(Qt::NoBrush);
  // Angles count in sixteenths of a degree: half a turn from the left end draws just the ellipse's
  // lower half.
  p.drawArc(QRectF(4, 20, 36, 16), 180 * 16, 180 * 16);
  p.drawArc(QRectF(4, 32, 36, 16), 180 * 16, 180 * 16);

  const QRectF sheet(26, 24, 34, 36);
  p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
  p.setBrush(Qt::white);
  p.drawRect(sheet);
  p.fillRect(QRectF(26.75, 24.75, 32.5, 7), QColor(0xf0, 0xa0, 0x30));
  p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1));
  // Rows at 38, 45, 52 and 59.
  for (double y = 38; y < 60; y += 7) p.drawLine(QPointF(27, y), QPointF(59, y));
  p.drawLine(QPointF(40, 32), QPointF(40, 59.5));
  p.restore();
}

}  // namespace vintrel
