#include "artwork_scenes.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <array>

namespace ui {
namespace {

constexpr QSize kDefaultBrandSize(210, 210);
constexpr QSize kFrameSize(73, 80);
constexpr int kFrameCount = 30;

// A rack of `moduleCount` modules with one status lamp each.
void DrawRack(QPainter& p, const QRectF& r, int moduleCount, const QColor& lamp) {
  p.setPen(QPen(QColor(0x20, 0x28, 0x38), 1));
  p.setBrush(QColor(0xD0, 0xD6, 0xDE));
  p.drawRect(r);
  const double gap = 2;
  const double w = (r.width() - gap * (moduleCount + 1)) / moduleCount;
  for (int i = 0; i < moduleCount; ++i) {
    const QRectF module(r.left() + gap + i * (w + gap), r.top() + gap, w, r.height() - 2 * gap);
    p.setPen(QPen(QColor(0x20, 0x28, 0x38), 1));
    p.setBrush(i == 0 ? QColor(0x3A, 0x4A, 0x66) : QColor(0x68, 0x74, 0x88));
    p.drawRect(module);
    p.setPen(Qt::NoPen);
    p.setBrush(lamp);
    p.drawEllipse(QRectF(module.center().x() - 1.5, module.top() + 3, 3, 3));
  }
}

// Points along the cable from the computer to the rack.
QPointF CablePoint(double t) {
  const QPointF a(19, 37), b(19, 62), c(42, 62);
  const double first = 25.0 / 48.0;  // share of the vertical run
  if (t < first) return a + (b - a) * (t / first);
  return b + (c - b) * ((t - first) / (1 - first));
}

}  // namespace

QPixmap Paint(const QSize& size, const std::function<void(QPainter&)>& draw) {
  const qreal ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
  QPixmap pixmap(size * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  draw(p);
  return pixmap;
}

QPixmap BrandPicture(const QSize& area) {
  const QSize size = area.isEmpty() ? kDefaultBrandSize : area;
  return Paint(size, [size](QPainter& p) {
    const QRectF all(0, 0, size.width(), size.height());
    QLinearGradient sky(all.topLeft(), all.bottomLeft());
    sky.setColorAt(0, QColor(0x1C, 0x35, 0x62));
    sky.setColorAt(1, QColor(0x3A, 0x6C, 0xAE));
    p.fillRect(all, sky);

    QFont title(QStringLiteral("Sans Serif"));
    title.setPixelSize(std::max(12, size.height() / 8));
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    const QRectF titleBox(0, size.height() * 0.12, size.width(), size.height() * 0.18);
    p.drawText(titleBox, Qt::AlignCenter, QStringLiteral("Tessaran"));

    QFont subtitle(QStringLiteral("Sans Serif"));
    subtitle.setPixelSize(std::max(8, size.height() / 18));
    p.setFont(subtitle);
    p.setPen(QColor(0xC8, 0xD8, 0xF0));
    const QRectF subBox(0, titleBox.bottom(), size.width(), size.height() * 0.09);
    p.drawText(subBox, Qt::AlignCenter, QStringLiteral("Controller firmware update"));

    const double rackWidth = size.width() * 0.62;
    const QRectF rack((size.width() - rackWidth) / 2, size.height() * 0.52, rackWidth,
                      size.height() * 0.30);
    DrawRack(p, rack, 6, QColor(0x50, 0xE0, 0x70));
  });
}

QPixmap AnimationFrame(int index) {
  return Paint(kFrameSize, [index](QPainter& p) {
    // The computer.
    p.setPen(QPen(QColor(0x20, 0x28, 0x38), 1));
    p.setBrush(QColor(0xD8, 0xDC, 0xE2));
    p.drawRoundedRect(QRectF(3.5, 4.5, 32, 24), 2, 2);
    p.setBrush(QColor(0x2A, 0x55, 0x96));
    p.drawRect(QRectF(6.5, 7.5, 26, 17));
    p.setBrush(QColor(0xB0, 0xB6, 0xC0));
    p.drawRect(QRectF(14.5, 28.5, 10, 4));
    p.drawRect(QRectF(9.5, 32.5, 20, 3));

    // The rack.
    DrawRack(p, QRectF(42.5, 46.5, 28, 30), 4, QColor(0x50, 0xE0, 0x70));

    // The dotted cable.
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5, Qt::DotLine));
    p.drawPolyline(QPolygonF({CablePoint(0), CablePoint(25.0 / 48.0), CablePoint(1)}));

    // Three markers a third of the way apart, moving one step per frame.
    static const std::array<QColor, 3> colours = {QColor(0xE0, 0x30, 0x30), QColor(0x20, 0xB0, 0x40),
                                                  QColor(0xF0, 0xB0, 0x10)};
    const int step = ((index % kFrameCount) + kFrameCount) % kFrameCount;
    p.setPen(Qt::NoPen);
    for (int k = 0; k < 3; ++k) {
      const double t = ((step + k * 10) % kFrameCount) / double(kFrameCount);
      p.setBrush(colours[k]);
      const QPointF at = CablePoint(t);
      p.drawEllipse(QRectF(at.x() - 2.5, at.y() - 2.5, 5, 5));
    }
  });
}

}  // namespace ui
