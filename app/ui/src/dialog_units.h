// Dialog units: the coordinates of the dialog templates, converted to pixels
// from the dialog font's metrics, so a template keeps its proportions with
// whatever font and scale the desktop uses.
#pragma once

#include <QFont>
#include <QRect>

namespace ui {

class DialogUnits {
 public:
  // Base units of `font`: the average width of the letters A-Z and a-z,
  // rounded, and the font's height.
  explicit DialogUnits(const QFont& font);
  DialogUnits(int baseWidth, int baseHeight) : baseWidth_(baseWidth), baseHeight_(baseHeight) {}

  // A horizontal unit is a quarter of the average character width, a
  // vertical unit an eighth of the font height; results are rounded.
  int X(int units) const;
  int Y(int units) const;
  QRect Rect(int x, int y, int width, int height) const;

  int BaseWidth() const { return baseWidth_; }
  int BaseHeight() const { return baseHeight_; }

 private:
  int baseWidth_;
  int baseHeight_;
};

// The font every dialog of the program uses: the desktop's sans-serif at
// 8 points.
QFont DialogFont();

}  // namespace ui
