#include "rater/TrayImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace corvanta {

namespace {

constexpr int kSize = 16;

// A rounded tile with a white "Z" stroke; the busy image adds an amber dot, like a light
// that is on while the program works.
QPixmap Draw(bool busy) {
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(busy ? QColor(0xB0, 0x3A, 0x2E) : QColor(0x1F, 0x5F, 0xA8));
  p.drawRoundedRect(QRectF(0.5, 0.5, kSize - 1, kSize - 1), 3, 3);
  QPainterPath z;
  z.moveTo(4, 4);
  z.lineTo(12, 4);
  z.lineTo(4, 12);
  z.lineTo(12, 12);
  p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(z);
  if (busy) {
    p.setPen(QPen(Qt::black, 0.8));
    p.setBrush(QColor(0xFF, 0xC1, 0x07));
    p.drawEllipse(QRectF(9.5, 9.5, 6, 6));
  }
  return pixmap;
}

}  // namespace

TImageList::TImageList(QObject* parent) : QObject(parent) {
  images_.emplace_back(Draw(false));
  images_.emplace_back(Draw(true));
}

QIcon TImageList::Icon(int index) const {
  return index >= 0 && index < Count() ? images_[static_cast<std::size_t>(index)] : QIcon();
}

}  // namespace corvanta
