// The larger pictures: the brand picture and the animation frames.
#pragma once

#include <QPixmap>
#include <QSize>

namespace ui::art {

// The program's name over a mosaic and a controller rack receiving an
// update; fills `area` (a default size when `area` is empty).
QPixmap BrandPicture(const QSize& area);

// Frame `index` (0 to 29) of a computer linked by a dotted serial cable to a
// controller rack, with coloured markers at different places along the
// cable: frame by frame they move one way, so all 30 in turn show data
// running to the rack, and frames 0 to 9 forth and back show it searching.
QPixmap AnimationFrame(int index);

}  // namespace ui::art
