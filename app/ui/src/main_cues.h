// The cues of the main window: the file icons' images, the black frame that
// blinks around the icon needing attention, and the animation picture.
//
// The images are chosen here; the blink and animation timers do not run
// yet: the frames stay hidden and the picture shows its first frame.
#pragma once

#include <cstdint>

class QFrame;
class QLabel;
class QWidget;

namespace ui {

class MainWindowCues {
 public:
  MainWindowCues(QLabel& datIcon, QLabel& emfIcon, QFrame& datFrame, QFrame& emfFrame,
                 QLabel& animation);

  // The icons' images: in the ready state both files chosen; otherwise the
  // DAT image by `isValid`, and the EMF image not chosen, or unavailable
  // without a valid descriptor.
  void ShowFileIcons(bool ready, bool isValid);

  // Blinks the frame around the EMF icon (`emfTarget`) or the DAT icon.
  void StartFlashing(bool emfTarget);
  // Ends the blinking and hides both frames.
  void StopFlashing();
  bool Flashing() const { return flashing_; }
  bool FlashTarget() const { return flashTarget_; }

  // The animation that runs while an update runs.
  void StartAnimation();
  void StopAnimation();

 private:
  QLabel& datIcon_;
  QLabel& emfIcon_;
  QFrame& datFrame_;
  QFrame& emfFrame_;
  QLabel& animation_;
  bool flashing_ = false;
  bool flashTarget_ = false;
};

}  // namespace ui
