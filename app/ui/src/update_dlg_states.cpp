// The main window's states and the rack and slot lists that follow the
// descriptor.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "app_resources.h"
#include "combo_items.h"
#include "engine/window_services.h"
#include "main_cues.h"
#include "main_template.h"
#include "native_path.h"
#include "ui_state.h"
#include "update_dlg.h"

namespace ui {
namespace {

// The same button serves as Update when idle and as Abort while connecting or transferring;
// OnUpdateClicked tells them apart by uiState_.
constexpr const char* kUpdateText = "&Update";
constexpr const char* kAbortText = "&Abort";
constexpr const char* kCountersIdle = "----/----";
constexpr const char* kPercentIdle = "0%";
constexpr const char* kNoFiles = "**NO FILES FOUND**";
constexpr const char* kNoEmfFiles = "**NO EMF FILES FOUND**";
constexpr const char* kSelectDat = "Select DAT File";
constexpr const char* kSelectEmf = "Select EMF File";
constexpr const char* kReady = "Ready to update";
constexpr const char* kConnecting = "Connecting ...";
constexpr const char* kAborting = "Aborting, please wait ...";

// The one-line step-2 text sits this many pixels lower than the two-line one.
constexpr int kStep2Shift = 5;

// The gateway address holds the rack in 4 bits and the slot number in 5
// (the main rack numbering its slotCount from 1): the lists offer no more.
constexpr int32_t kMaxRackCount = 16;
// Example: MaxRacks 20 offers Main plus racks 1 to 15, and MaxSlots 40 offers slots 1 to 31.
constexpr int32_t kMaxSlotCount = 31;

QString Text(const char* text) { return QString::fromUtf8(text); }

}  // namespace

// Every state change goes through here. NotReady and Ready rebuild the rack and slot layout,
// Connecting and Transferring lock the controls, and Aborting only disables the button. Once the
// lists have been rebuilt, NewlyLoaded is cleared at the end of every call.
void CUpdateDlg::SetUiState(UiState state) {
  uiState_ = state;
  const bool isValid = descriptor_.IsValid;
  switch (state) {
    case UiState::UiNotReady: {
      // IndirectUpgrade is trusted only from a valid descriptor; otherwise the port-only layout is
      // used.
      const bool indirect = isValid && descriptor_.IndirectUpgrade;
      ApplyRackSlotMode(indirect, true);
      FillRackSlotLists(indirect);
      comPortLabel_->setEnabled(true);
      comPortList_->setEnabled(true);
      advanced_->setEnabled(true);
      settingsButton_->setEnabled(isValid);
      update_->setText(Text(kUpdateText));
      update_->setEnabled(false);
      quit_->setEnabled(true);
      cues_->ShowFileIcons(false, isValid);
      emfIcon_->setEnabled(isValid);
      SetCloseAllowed(true);
      SetCountersIdle();
      if (!isValid) {
        targetText_->setText(Text(kNoFiles));
        SetStatusText(IsAdvanced() ? Text(kSelectDat) : QString());
      } else if (!descriptor_.EmfsValid) {
        targetText_->setText(Text(kNoEmfFiles));
        SetStatusText(IsAdvanced() ? Text(kSelectEmf) : QString());
      }
      // filesSelectable_ is true only in NotReady and Ready. The icon handlers and OpenRelease
      // return early while it is false, and Aborting leaves it false from the run.
      filesSelectable_ = true;
      ShowCursorShape(engine::kCursorArrow);
      FocusHelpIfNone();
      // Flashing is restarted only when it is off or aimed at the other target, so repeated
      // not-ready calls do not restart it.
      if (IsAdvanced() && (!cues_->Flashing() || cues_->FlashTarget() != isValid)) {
        cues_->StartFlashing(isValid);
      }
      cues_->StopAnimation();
      break;
    }
    case UiState::UiReady:
      ApplyRackSlotMode(descriptor_.IndirectUpgrade, true);
      FillRackSlotLists(descriptor_.IndirectUpgrade);
      comPortLabel_->setEnabled(true);
      comPortList_->setEnabled(true);
      advanced_->setEnabled(true);
      settingsButton_->setEnabled(true);
      update_->setText(Text(kUpdateText));
      update_->setEnabled(true);
      quit_->setEnabled(true);
      cues_->ShowFileIcons(true, isValid);
      emfIcon_->setEnabled(true);
      SetCloseAllowed(true);
      SetCountersIdle();
      // The build ID is shown after a leading space.
      targetText_->setText(u' ' + FromNativePath(descriptor_.BuildID));
      SetStatusText(Text(kReady));
      // The whole count: a 16-bit bound would send the bar back to the
      // start part-way through a release of more than 65535 records.
      progress_->setRange(0, std::max(0, descriptor_.TotalRecords));
      progress_->setValue(0);
      filesSelectable_ = true;
      ShowCursorShape(engine::kCursorArrow);
      FocusHelpIfNone();
      cues_->StopAnimation();
      cues_->StopFlashing();
      break;
    case UiState::UiConnecting:
      // The rack and slot controls are disabled without relayout or resetting their selection, so
      // the indexes held in the services stay as the user chose them for the run.
      ApplyRackSlotMode(false, false);
      comPortLabel_->setEnabled(false);
      comPortList_->setEnabled(false);
      advanced_->setEnabled(false);
      settingsButton_->setEnabled(false);
      update_->setText(Text(kAbortText));
      update_->setEnabled(true);
      quit_->setEnabled(false);
      SetCloseAllowed(false);
      SetStatusText(Text(kConnecting));
      filesSelectable_ = false;
      ShowCursorShape(engine::kCursorArrowHourglass);
      FocusHelpIfNone();
      cues_->StartAnimation();
      break;
    case UiState::UiTransferring:
      // Buttons and the status line keep the setup from Connecting; only the counters are switched
      // on, starting at zero of the release's totals.
      blocksLabel_->setEnabled(true);
      blocks_->setEnabled(true);
      blocks_->setText(QStringLiteral("0/%1").arg(descriptor_.TotalRecords));
      bytesLabel_->setEnabled(true);
      bytes_->setEnabled(true);
      bytes_->setText(QStringLiteral("0/%1").arg(descriptor_.TotalBytes));
      percent_->setEnabled(true);
      filesSelectable_ = false;
      ShowCursorShape(engine::kCursorArrowHourglass);
      FocusHelpIfNone();
      break;
    case UiState::UiAborting:
      // Disabling the button stops a second Abort click; the worker's finished message later
      // returns the window to Ready.
      update_->setEnabled(false);
      SetStatusText(Text(kAborting));
      FocusHelpIfNone();
      break;
    default:
      break;
  }
  // The COM port links stay as they are while an update runs.
  if (serialPortsAction_ != nullptr) serialPortsAction_->setEnabled(!IsUpdateRunning(state));
  // The tooltip is refreshed only in the two settled states, where the release's validity can have
  // changed.
  if (state == UiState::UiNotReady || state == UiState::UiReady) ShowBasicLookup();
  // Lists are therefore rebuilt by FillRackSlotLists at most once per newly loaded release, on the
  // first NotReady or Ready after it.
  descriptor_.NewlyLoaded = false;
}

void CUpdateDlg::SetReadyOrNotReady() {
  SetUiState(descriptor_.IsValid && descriptor_.EmfsValid ? UiState::UiReady : UiState::UiNotReady);
}

// The counters are greyed out and reset to placeholders, ready for Transferring to enable them
// again.
void CUpdateDlg::SetCountersIdle() {
  for (QLabel* label : {blocksLabel_, blocks_, bytesLabel_, bytes_}) label->setEnabled(false);
  blocks_->setText(Text(kCountersIdle));
  bytes_->setText(Text(kCountersIdle));
  percent_->setEnabled(false);
  percent_->setText(Text(kPercentIdle));
}

void CUpdateDlg::ShowCursorShape(int32_t shape) {
  // CursorShapeOrArrow turns an unknown shape into the arrow's index, so the cursor table is never
  // indexed by a raw outside value.
  setCursor(resources_.cursors[engine::CursorShapeOrArrow(shape)]);
}

// Called after controls are disabled: if nothing has focus, or the focused control was just
// disabled, focus goes to Help so the keyboard still has a target.
void CUpdateDlg::FocusHelpIfNone() {
  const QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr || !focus->isEnabled()) help_->setFocus();
}

// rackSlotMode_ records the layout already shown, so step 2 moves only when the mode changes.
// Example: rack/slot to port-only moves it down 5 pixels, and a second port-only call does not
// move it again. relayout false only enables or disables the controls.
void CUpdateDlg::ApplyRackSlotMode(bool indirect, bool relayout) {
  if (relayout) {
    step2_->setText(ResourceText(indirect ? kStep2PortRackSlot : kStep2PortOnly));
    if (rackSlotMode_ && !indirect) {
      step2_->move(step2_->x(), step2_->y() + kStep2Shift);
    } else if (!rackSlotMode_ && indirect) {
      step2_->move(step2_->x(), step2_->y() - kStep2Shift);
    }
    rackSlotMode_ = indirect;
    if (!indirect) {
      rackList_->setCurrentIndex(0);
      slotList_->setCurrentIndex(0);
    }
  }
  const QWidget* focus = QApplication::focusWidget();
  // Focus is moved off the rack and slot lists before they are disabled.
  if (!indirect && (focus == rackList_ || focus == slotList_)) settingsButton_->setFocus();
  for (QWidget* w : std::initializer_list<QWidget*>{rackLabel_, slotLabel_, rackList_, slotList_}) {
    w->setEnabled(indirect);
  }
}

void CUpdateDlg::FillRackSlotLists(bool indirect) {
  // Skipped unless a release was just loaded, so the user's rack and slot picks survive ordinary
  // state changes.
  if (!descriptor_.NewlyLoaded) return;
  if (indirect) {
    rackList_->clear();
    slotList_->clear();
    rackList_->addItem(Text(kMainRackName));
    const int32_t racks = std::min(descriptor_.MaxRacks, kMaxRackCount);
    // Example: MaxRacks 4 gives the items Main, 1, 2, 3. A non-indirect release leaves the lists
    // alone, already reset to index 0 by ApplyRackSlotMode.
    AddNumbers(*rackList_, 1, racks - 1);  // after "Main", rack 0
    AddNumbers(*slotList_, 1, std::min(descriptor_.MaxSlots, kMaxSlotCount));
    rackList_->setCurrentIndex(0);
    slotList_->setCurrentIndex(0);
  }
  // Runs for every newly loaded release, indirect or not, so the connection settings follow the
  // new release.
  settings_.ApplyRelease(descriptor_);
}

}  // namespace ui
