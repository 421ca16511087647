// Helpers of the drawn artwork: a pixmap painted at the screen's pixel
// density, solid rectangles on the pixel grid, and the few lowercase letters
// the icons carry.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <functional>

class QPainter;

namespace ui::art {

// A transparent pixmap of `size` logical pixels at the screen's pixel
// density, painted by `draw` in logical coordinates with antialiasing.
QPixmap Paint(const QSize& size, const std::function<void(QPainter&)>& draw);

// A solid rectangle in logical pixels; on the grid at any whole scale.
void Fill(QPainter& p, int x, int y, int w, int h, const QColor& colour);
// A one-pixel outline just inside the rectangle.
void Outline(QPainter& p, int x, int y, int w, int h, const QColor& colour);
// Filled and outlined.
void Box(QPainter& p, int x, int y, int w, int h, const QColor& fill, const QColor& edge);

// The size of `word` in the icons' letters (a-z as far as drawn, 7 pixels
// high: 2 for the ascenders, 5 for the small letters).
QSize WordSize(const char* word);
// Draws `word` with its top-left corner at (x, y). At a pixel density of 1
// the letters are drawn pixel by pixel; at higher densities as the bold
// outline of the desktop's font fitted into the same box, so they stay
// sharp at every scale.
void DrawWord(QPainter& p, int x, int y, const char* word, const QColor& colour);

}  // namespace ui::art
