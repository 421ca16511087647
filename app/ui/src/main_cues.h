// The cues of the main window: the file icons' images and tooltips, the
// black frame that blinks around the icon needing attention, and the
// animation of data running to the controller while an update runs.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "artwork.h"
#include "ui_state.h"
#include "window_timers.h"

class QFrame;
class QLabel;

namespace firmware {
class FirmwareDescriptor;
}

namespace ui {

// The tooltip of a control of the main window, by its id: the chosen file
// or directory, or what to do next; empty for every other control.
QString FileIconTooltip(int controlId, const firmware::FirmwareDescriptor& descriptor);

class MainWindowCues : public QObject {
  Q_OBJECT
 public:
  static constexpr int kTimerAnimation = 1;
  static constexpr int kTimerFlashDat = 2;
  static constexpr int kTimerFlashEmf = 3;
  static constexpr int kAnimationPeriodMs = 100;
  static constexpr int kFlashPeriodMs = 500;

  struct Controls {
    QLabel& datIcon;
    QLabel& emfIcon;
    QFrame& datFrame;
    QFrame& emfFrame;
    QLabel& animation;
  };

  // `uiState` tells the main window's state at each animation tick.
  MainWindowCues(const Controls& controls, const firmware::FirmwareDescriptor& descriptor,
                 const std::array<QPixmap, kAnimationFrameCount>& frames,
                 std::function<UiState()> uiState);
  ~MainWindowCues() override;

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
  bool FrameShown() const { return frameShown_; }

  // The animation that runs while an update runs.
  void StartAnimation();
  void StopAnimation();
  int32_t AnimFrame() const { return animFrame_; }
  int32_t AnimStep() const { return animStep_; }

  // A tick of one of the three timers.
  void OnTimer(int id);
  const WindowTimers& Timers() const { return timers_; }

 protected:
  // Answers the icons' tooltip requests.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void NextAnimationFrame();

  Controls controls_;
  const firmware::FirmwareDescriptor& descriptor_;
  const std::array<QPixmap, kAnimationFrameCount>& frames_;
  std::function<UiState()> uiState_;
  WindowTimers timers_;
  bool flashing_ = false;
  bool flashTarget_ = false;
  bool frameShown_ = false;
  int32_t animFrame_ = 0;
  int32_t animStep_ = +1;
};

}  // namespace ui
