#include "main_cues.h"

#include <QFrame>
#include <QLabel>

#include "artwork.h"

namespace ui {

MainWindowCues::MainWindowCues(QLabel& datIcon, QLabel& emfIcon, QFrame& datFrame,
                               QFrame& emfFrame, QLabel& animation)
    : datIcon_(datIcon),
      emfIcon_(emfIcon),
      datFrame_(datFrame),
      emfFrame_(emfFrame),
      animation_(animation) {}

void MainWindowCues::ShowFileIcons(bool ready, bool isValid) {
  if (ready) {
    datIcon_.setPixmap(Bitmap(kDatChosen));
    emfIcon_.setPixmap(Bitmap(kEmfChosen));
    return;
  }
  datIcon_.setPixmap(Bitmap(isValid ? kDatChosen : kDatNotChosen));
  emfIcon_.setPixmap(Bitmap(isValid ? kEmfNotChosen : kEmfUnavailable));
}

void MainWindowCues::StartFlashing(bool emfTarget) {
  StopFlashing();
  flashing_ = true;
  flashTarget_ = emfTarget;
}

void MainWindowCues::StopFlashing() {
  flashing_ = false;
  flashTarget_ = false;
  datFrame_.hide();
  emfFrame_.hide();
}

void MainWindowCues::StartAnimation() {}

void MainWindowCues::StopAnimation() {}

}  // namespace ui
