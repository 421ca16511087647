/*
 * Builds the About dialog from a control template, shows the program version and animates the
 * picture by cycling through the given frames on a timer. The timer started in the constructor is
 * stopped in done, so the animation ends when the dialog finishes.
 */
#include "about_dlg.h"

#include <QLabel>
#include <QPushButton>

namespace ui {
namespace {

using K = ControlKind;

constexpr const char* kVersionFormat = "Tessaran Version %1";
constexpr const char* kPurposeLine = "Controller firmware update";
constexpr const char* kMakerLine = "\u00a9 2026 The Tessaran developers";

// The version label's text is empty here and is filled in by the constructor.
constexpr ControlEntry kControls[] = {
    {idc::kAboutPicture, K::Picture, "", 5, 5, 49, 49, kFirstAnimationFrame},
    {idc::kAboutVersion, K::TitleLabel, "", 60, 6, 127, 9},
    {kNoId, K::Label, kPurposeLine, 60, 17, 127, 8},
    {kNoId, K::Label, kMakerLine, 60, 27, 127, 8},
    {idc::kAboutOk, K::DefaultPushButton, "OK", 97, 40, 50, 14},
};

constexpr DialogTemplate kTemplate = {kAboutCaption, 192, 61, kControls};

}  // namespace

CAboutDlg::CAboutDlg(const std::array<QPixmap, kAnimationFrameCount>& frames, QWidget* parent)
    : QDialog(parent), frames_(frames), timers_([this](int id) { OnTimer(id); }) {
  controls_ = BuildDialog(*this, kTemplate);
  controls_.As<QLabel>(idc::kAboutVersion)
      ->setText(QString::fromUtf8(kVersionFormat).arg(QString::fromUtf8(kProgramVersion)));
  picture_ = controls_.As<QLabel>(idc::kAboutPicture);
  // Frame 0 is shown at once, before the first timer tick.
  picture_->setPixmap(frames_[0]);
  connect(controls_.As<QPushButton>(idc::kAboutOk), &QPushButton::clicked, this,
          &QDialog::accept);
  timers_.Start(kTimerAnimation, kAnimationPeriodMs);
}

void CAboutDlg::OnTimer(int id) {
  if (id != kTimerAnimation) return;
  // The frame index wraps around, so the last of kAnimationFrameCount frames is followed by frame
  // 0.
  animFrame_ = (animFrame_ + 1) % kAnimationFrameCount;
  picture_->setPixmap(frames_[animFrame_]);
}

void CAboutDlg::done(int result) {
  // The timer is stopped before QDialog::done, so no tick changes the picture once the dialog is
  // finished.
  timers_.Stop(kTimerAnimation);
  QDialog::done(result);
}

}  // namespace ui
