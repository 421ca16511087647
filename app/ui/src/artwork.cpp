#include "artwork.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "artwork_scenes.h"

namespace ui {
namespace {

constexpr QSize kDatIconSize(29, 34);
constexpr QSize kEmfIconSize(32, 29);
constexpr QSize kIconSize(32, 32);

const QColor kRed(0xC0, 0x10, 0x10);
const QColor kGreen(0x10, 0x80, 0x20);
const QColor kOutline(0x30, 0x30, 0x30);

void DrawWord(QPainter& p, const QRectF& box, const QString& word, const QColor& colour) {
  QFont font(QStringLiteral("Sans Serif"));
  font.setPixelSize(10);
  font.setBold(true);
  p.setFont(font);
  p.setPen(colour);
  p.drawText(box, Qt::AlignCenter, word);
}

// A note pad with a folded corner and the word "dat".
QPixmap DatIcon(bool chosen) {
  return Paint(kDatIconSize, [chosen](QPainter& p) {
    QPainterPath page;
    page.moveTo(3.5, 1.5);
    page.lineTo(19.5, 1.5);
    page.lineTo(26.5, 8.5);
    page.lineTo(26.5, 32.5);
    page.lineTo(3.5, 32.5);
    page.closeSubpath();
    p.setPen(QPen(kOutline, 1));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.setBrush(QColor(0xD8, 0xD8, 0xD8));
    p.drawPolygon(QPolygonF({{19.5, 1.5}, {19.5, 8.5}, {26.5, 8.5}}));
    p.setPen(QPen(QColor(0x9C, 0xB8, 0xE0), 1));
    for (double y = 12.5; y < 31; y += 4) p.drawLine(QPointF(6, y), QPointF(24, y));
    DrawWord(p, QRectF(3, 14, 24, 14), QStringLiteral("dat"), chosen ? kGreen : kRed);
  });
}

enum class EmfLook { NotChosen, Chosen, Unavailable };

// A folder with the word "emf"; papers in it once the set is chosen.
QPixmap EmfIcon(EmfLook look) {
  return Paint(kEmfIconSize, [look](QPainter& p) {
    const bool grey = look == EmfLook::Unavailable;
    const QColor back = grey ? QColor(0xA8, 0xA8, 0xA8) : QColor(0xD8, 0xA0, 0x30);
    const QColor front = grey ? QColor(0xC8, 0xC8, 0xC8) : QColor(0xF4, 0xC8, 0x50);
    const QColor edge = grey ? QColor(0x80, 0x80, 0x80) : QColor(0x80, 0x58, 0x10);
    p.setPen(QPen(edge, 1));
    p.setBrush(back);
    p.drawPolygon(QPolygonF({{1.5, 4.5}, {11.5, 4.5}, {14.5, 7.5}, {30.5, 7.5}, {30.5, 27.5},
                             {1.5, 27.5}}));
    if (look == EmfLook::Chosen) {
      p.setPen(QPen(kOutline, 1));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(5.5, 2.5, 20, 14));
      p.drawRect(QRectF(8.5, 5.5, 20, 12));
    }
    p.setPen(QPen(edge, 1));
    p.setBrush(front);
    p.drawRect(QRectF(1.5, 11.5, 29, 16));
    const QColor word = grey ? QColor(0x80, 0x80, 0x80) : (look == EmfLook::Chosen ? kGreen : kRed);
    DrawWord(p, QRectF(1, 12, 30, 15), QStringLiteral("emf"), word);
  });
}

// A red disc with a white cross.
QPixmap FailureIcon() {
  return Paint(kIconSize, [](QPainter& p) {
    p.setPen(QPen(QColor(0x90, 0x00, 0x00), 1));
    p.setBrush(QColor(0xD8, 0x20, 0x20));
    p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
    p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10.5, 10.5), QPointF(21.5, 21.5));
    p.drawLine(QPointF(21.5, 10.5), QPointF(10.5, 21.5));
  });
}

// A small controller rack on a blue tile.
QPixmap AppIconPixmap() {
  return Paint(kIconSize, [](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2A, 0x55, 0x96));
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 5, 5);
    p.setPen(QPen(QColor(0x10, 0x20, 0x40), 1));
    p.setBrush(QColor(0xE6, 0xEA, 0xF0));
    p.drawRect(QRectF(6.5, 8.5, 19, 16));
    p.setBrush(QColor(0x50, 0x60, 0x78));
    for (int i = 0; i < 4; ++i) p.drawRect(QRectF(8.5 + i * 4.5, 10.5, 3, 12));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x40, 0xE0, 0x60));
    p.drawEllipse(QRectF(9, 12, 2, 2));
  });
}

}  // namespace

QPixmap Bitmap(int resource, const QSize& area) {
  switch (resource) {
    case kAppIcon: return AppIconPixmap();
    case kDatNotChosen: return DatIcon(false);
    case kDatChosen: return DatIcon(true);
    case kEmfNotChosen: return EmfIcon(EmfLook::NotChosen);
    case kEmfChosen: return EmfIcon(EmfLook::Chosen);
    case kEmfUnavailable: return EmfIcon(EmfLook::Unavailable);
    case kFailureIcon: return FailureIcon();
    case kBrandPicture: return BrandPicture(area);
    default:
      if (resource >= kFirstAnimationFrame &&
          resource < kFirstAnimationFrame + kAnimationFrameCount) {
        return AnimationFrame(resource - kFirstAnimationFrame);
      }
      return QPixmap();
  }
}

QIcon AppIcon() { return QIcon(AppIconPixmap()); }

QPixmap PadlockIcon() {
  return Paint(kIconSize, [](QPainter& p) {
    p.setPen(QPen(QColor(0x60, 0x60, 0x68), 3));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(9.5, 3.5, 13, 16), 0, 180 * 16);
    p.drawLine(QPointF(9.5, 11.5), QPointF(9.5, 15));
    p.drawLine(QPointF(22.5, 11.5), QPointF(22.5, 15));
    p.setPen(QPen(QColor(0x80, 0x58, 0x10), 1));
    p.setBrush(QColor(0xE8, 0xB8, 0x40));
    p.drawRoundedRect(QRectF(5.5, 14.5, 21, 15), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x50, 0x38, 0x08));
    p.drawEllipse(QRectF(14, 19, 4, 4));
    p.drawRect(QRectF(15, 22, 2, 4));
  });
}

}  // namespace ui
