// What the application object loads once at start-up and the windows share:
// the three cursor shapes and the 30 animation frames.
#pragma once

#include <QCursor>
#include <QPixmap>
#include <array>

#include "artwork.h"

namespace ui {

struct AppResources {
  // 0 the arrow, 1 the hourglass, 2 the arrow with a small hourglass.
  std::array<QCursor, 3> cursors;
  std::array<QPixmap, kAnimationFrameCount> animationFrames;
};

// Loads the cursors and draws the frames.
AppResources LoadAppResources();

}  // namespace ui
