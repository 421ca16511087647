#include "clickable_picture.h"

#include <QMouseEvent>

namespace ui {

void ClickablePicture::mouseReleaseEvent(QMouseEvent* event) {
  // Disabled widgets get no mouse events, so a disabled picture sends none.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit clicked();
  }
  QLabel::mouseReleaseEvent(event);
}

}  // namespace ui
