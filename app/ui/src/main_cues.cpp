/*
 * Drives the main window's cues: the DAT and EMF icon images, a frame blinking around one icon,
 * the update animation, and the icons' tooltips. One WindowTimers object runs the three timers and
 * hands each tick to OnTimer, which either toggles a frame or advances the animation. The
 * animation's path depends on the UI state the callback reports at each tick. Tooltips are
 * computed from the shared descriptor when Qt asks for them, so they follow it without any refresh
 * call.
 */
#include "main_cues.h"

#include <QFrame>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>
#include <utility>

#include "firmware/firmware_descriptor.h"
#include "main_template.h"
#include "native_path.h"
#include "ui_state.h"

namespace ui {
namespace {

constexpr const char* kSelectDatTip = "Click here to select DAT file";
constexpr const char* kSelectEmfTip = "Click here to select EMF file";
constexpr const char* kDatFirstTip = "First, click on the icon above to select a valid DAT file";

// The back-and-forth run while connecting turns at these frames.
constexpr int32_t kConnectingLastFrame = 9;

}  // namespace

// The EMF tip depends on two flags: with valid EMFs it is the directory; otherwise it is the
// select-EMF tip when the DAT is valid and the DAT-first tip when not.
QString FileIconTooltip(int controlId, const firmware::FirmwareDescriptor& d) {
  switch (controlId) {
    case idc::kDatIcon:
      return d.IsValid ? FromNativePath(d.DATPath) : QString::fromUtf8(kSelectDatTip);
    case idc::kEmfIcon:
      if (d.EmfsValid) return FromNativePath(d.EMFDir);
      return QString::fromUtf8(d.IsValid ? kSelectEmfTip : kDatFirstTip);
    default:
      return QString();
  }
}

// The controls, descriptor and frames are held by reference, so they must outlive this object; the
// event filters route the two icons' tooltip events to eventFilter.
MainWindowCues::MainWindowCues(const Controls& controls,
                               const firmware::FirmwareDescriptor& descriptor,
                               const std::array<QPixmap, kAnimationFrameCount>& frames,
                               std::function<UiState()> uiState)
    : controls_(controls),
      descriptor_(descriptor),
      frames_(frames),
      uiState_(std::move(uiState)),
      timers_([this](int id) { OnTimer(id); }) {
  controls_.datIcon.installEventFilter(this);
  controls_.emfIcon.installEventFilter(this);
}

MainWindowCues::~MainWindowCues() = default;

void MainWindowCues::ShowFileIcons(bool ready, bool isValid) {
  if (ready) {
    controls_.datIcon.setPixmap(Bitmap(kDatChosen));
    controls_.emfIcon.setPixmap(Bitmap(kEmfChosen));
    return;
  }
  controls_.datIcon.setPixmap(Bitmap(isValid ? kDatChosen : kDatNotChosen));
  controls_.emfIcon.setPixmap(Bitmap(isValid ? kEmfNotChosen : kEmfUnavailable));
}

// Stopping first cancels the other icon's timer, so at most one frame blinks at a time.
void MainWindowCues::StartFlashing(bool emfTarget) {
  StopFlashing();
  timers_.Start(emfTarget ? kTimerFlashEmf : kTimerFlashDat, kFlashPeriodMs);
  flashing_ = true;
  flashTarget_ = emfTarget;
}

void MainWindowCues::StopFlashing() {
  timers_.Stop(kTimerFlashDat);
  timers_.Stop(kTimerFlashEmf);
  flashing_ = false;
  flashTarget_ = false;
  // frameShown_ stays: a new blink goes on from it.
  controls_.datFrame.hide();
  controls_.emfFrame.hide();
}

void MainWindowCues::StartAnimation() { timers_.Start(kTimerAnimation, kAnimationPeriodMs); }

void MainWindowCues::StopAnimation() { timers_.Stop(kTimerAnimation); }

void MainWindowCues::OnTimer(int id) {
  switch (id) {
    case kTimerFlashDat:
    case kTimerFlashEmf:
      // Both flash timers share frameShown_; only one runs at a time, so the frame alternates
      // every 500 ms, a full blink every second.
      frameShown_ = !frameShown_;
      (id == kTimerFlashDat ? controls_.datFrame : controls_.emfFrame).setVisible(frameShown_);
      break;
    case kTimerAnimation:
      NextAnimationFrame();
      break;
    default:
      break;
  }
}

void MainWindowCues::NextAnimationFrame() {
  switch (uiState_()) {
    case UiState::UiNotReady:
    case UiState::UiConnecting:
    case UiState::UiAborting:
      // Back and forth over the first frames, each end shown once a turn.
      animFrame_ += animStep_;
      // Worked turn: going up, 8 then 9, then 10 exceeds kConnectingLastFrame and becomes 8 going
      // down; going down, 1 then 0, then -1 becomes 1 going up.
      if (animFrame_ < 0) {
        animFrame_ = 1;
        animStep_ = +1;
      } else if (animFrame_ > kConnectingLastFrame) {
        animFrame_ = kConnectingLastFrame - 1;
        animStep_ = -1;
      }
      break;
    case UiState::UiTransferring:
      // Transferring runs forward through all frames from wherever the frame stands; any other
      // state shows the current frame again unchanged.
      animFrame_ = (animFrame_ + 1) % kAnimationFrameCount;
      break;
    default:
      break;
  }
  controls_.animation.setPixmap(frames_[animFrame_]);
}

bool MainWindowCues::eventFilter(QObject* watched, QEvent* event) {
  // Only tooltip events are handled here; all others go to the base filter.
  if (event->type() != QEvent::ToolTip) return QObject::eventFilter(watched, event);
  const auto* help = static_cast<QHelpEvent*>(event);
  // Only the two icons carry this filter, so any watched object other than the DAT icon is taken
  // as the EMF icon.
  const int id = &controls_.datIcon == watched ? idc::kDatIcon : idc::kEmfIcon;
  auto* widget = static_cast<QWidget*>(watched);
  // Asked afresh each time, so the text follows the descriptor.
  const QString text = FileIconTooltip(id, descriptor_);
  if (text.isEmpty()) {
    QToolTip::hideText();
  } else {
    QToolTip::showText(help->globalPos(), text, widget);
  }
  // Returning true consumes the event, so Qt shows no tooltip of its own.
  return true;
}

}  // namespace ui
