// CAboutDlg, "About ...": the program's name and version beside the
// animation of data running to a controller, which plays while the box is
// open.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <array>

#include "artwork.h"
#include "dialog_template.h"
#include "program_version.h"
#include "window_timers.h"

class QLabel;

namespace ui {

namespace idc {
inline constexpr int kAboutPicture = 1058;
inline constexpr int kAboutOk = 1;
inline constexpr int kAboutVersion = 1059;
}  // namespace idc

inline constexpr const char* kAboutCaption = "About ...";

class CAboutDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kTimerAnimation = 1;
  static constexpr int kAnimationPeriodMs = 100;

  CAboutDlg(const std::array<QPixmap, kAnimationFrameCount>& frames, QWidget* parent);

  int AnimFrame() const { return animFrame_; }
  const WindowTimers& Timers() const { return timers_; }
  QWidget* Control(int id) const { return controls_.Get(id); }

  // A tick of a timer: the next frame.
  void OnTimer(int id);

 public slots:
  // OK, the close box and Escape all end here: the animation stops.
  void done(int result) override;

 private:
  const std::array<QPixmap, kAnimationFrameCount>& frames_;
  DialogControls controls_;
  QLabel* picture_ = nullptr;
  WindowTimers timers_;
  int animFrame_ = 0;
};

}  // namespace ui
