// The larger pictures: the brand picture and the animation frames, and the
// helper that paints every image at the screen's pixel density.
#pragma once

#include <QPixmap>
#include <QSize>
#include <functional>

class QPainter;

namespace ui {

// A transparent pixmap of `size` logical pixels, sharp on high-density
// screens, painted by `draw` in logical coordinates with antialiasing.
QPixmap Paint(const QSize& size, const std::function<void(QPainter&)>& draw);

// The program's name over a controller rack; fills `area` (a default size
// when `area` is empty).
QPixmap BrandPicture(const QSize& area);

// Frame `index` (0 to 29) of a computer linked by a dotted cable to a
// controller rack, with coloured markers running along the cable.
QPixmap AnimationFrame(int index);

}  // namespace ui
