// Update and Abort, and what the window shows of a running update: the
// worker's messages, the progress, the end.
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>

#include "engine/result_texts.h"
#include "engine/run_state.h"
#include "engine/update_result.h"
#include "firmware/selection_messages.h"
#include "main_template.h"
#include "message_boxes.h"
#include "native_path.h"
#include "progress_percent.h"
#include "ui_state.h"
#include "update_dlg.h"
#include "update_event.h"
#include "update_status_dlg.h"

namespace ui {
namespace {

constexpr const char* kFailedStatus = "Update FAILED!";
constexpr const char* kSucceededStatus = "Update SUCCESSFUL!";
constexpr const char* kSuccessCaption = "Update Status";

// One step of the bar. Past its end it starts again from the beginning, as
// a stepped progress bar does.
void StepProgress(QProgressBar& bar) {
  const int next = bar.value() + 1;
  bar.setValue(next > bar.maximum() ? bar.minimum() : next);
}

}  // namespace

bool CUpdateDlg::ReleaseStillWhole() {
  // The files may have changed since they were chosen; the whole set is
  // walked again so that nothing is erased for a release that is not whole.
  std::string detail;
  const int32_t result = descriptor_.CheckEmfFiles(descriptor_.EMFDir, &detail);
  if (descriptor_.EmfsValid) return true;
  SetUiState(UiState::UiNotReady);
  ShowPlainMessageBox(this, QString::fromUtf8(firmware::kFileErrorCaption),
                      QString::fromStdString(firmware::EmfCheckFailureText(result, descriptor_)),
                      QMessageBox::Warning, QMessageBox::Ok, QString::fromStdString(detail));
  return false;
}

void CUpdateDlg::OnUpdateClicked() {
  if (uiState_ == UiState::UiReady) {
    if (!ReleaseStillWhole()) return;
    SetUiState(UiState::UiConnecting);
    // Starts the worker on the port parameters and waits for its start
    // signal; one that does not come closes the link and counts as
    // kThreadNotStarted, and a worker that gets going after that never runs
    // the update.
    const engine::UpdateResult started =
        worker_.Start(engine_, services_, descriptor_, settings_, comPortList_->currentIndex());
    if (started != engine::UpdateResult::kOk) {
      SetUiState(UiState::UiReady);
      ShowUpdateFailure(started);
    }
  } else if (uiState_ == UiState::UiConnecting || uiState_ == UiState::UiTransferring) {
    SetUiState(UiState::UiAborting);
    engine::UpdateWorker::RequestAbort(engine_);
  }
}

bool CUpdateDlg::event(QEvent* event) {
  if (UpdateEvent::IsUpdateMessage(event->type())) {
    const engine::PostedMessage& m = static_cast<UpdateEvent*>(event)->Message();
    // Tested when handled: once the worker has ended, or the user has asked
    // to abort, late status and progress messages are dropped.
    const engine::RunState run = engine_.GetRunState();
    const bool running = run == engine::RunState::Connecting || run == engine::RunState::Updating;
    switch (m.message) {
      case engine::WM_UPDATE_STATUS:
        if (running) SetStatusText(QString::fromStdString(m.text));
        break;
      case engine::WM_UPDATE_PROGRESS:
        if (running) ShowProgress(static_cast<uint32_t>(m.wParam), m.lParam);
        break;
      case engine::WM_UPDATE_CONNECTED:
        SetUiState(UiState::UiTransferring);
        break;
      case engine::WM_UPDATE_FINISHED:
        OnUpdateFinished(engine::FinishedResult(m));
        break;
      default:
        break;
    }
  }
  return QDialog::event(event);
}

void CUpdateDlg::SetStatusText(const QString& text) { statusLine_->setText(text); }

void CUpdateDlg::ShowProgress(uint32_t records, int64_t bytes) {
  StepProgress(*progress_);
  blocks_->setText(QStringLiteral("%1/%2").arg(static_cast<int32_t>(records)).arg(descriptor_.TotalRecords));
  bytes_->setText(QStringLiteral("%1/%2").arg(bytes).arg(descriptor_.TotalBytes));
  const int32_t percent = ProgressPercent(records, descriptor_.TotalRecords);
  percent_->setText(QStringLiteral("%1%").arg(percent));
  setWindowTitle(QStringLiteral("[%1%] %2").arg(percent).arg(QString::fromUtf8(kProgramCaption)));
}

void CUpdateDlg::OnUpdateFinished(engine::UpdateResult result) {
  setWindowTitle(QString::fromUtf8(kProgramCaption));
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
  if (result != engine::UpdateResult::kOk) {
    ShowCursorShape(engine::kCursorArrow);
    SetStatusText(QString::fromUtf8(kFailedStatus));
    ShowUpdateFailure(result);
    SetUiState(UiState::UiReady);
    return;
  }
  SetUiState(UiState::UiReady);
  SetStatusText(QString::fromUtf8(kSucceededStatus));
  const std::string text =
      engine::SuccessText(descriptor_.CompletionMsg) + engine::kAnotherDeviceQuestion;
  const auto answer =
      ShowPlainMessageBox(this, QString::fromUtf8(kSuccessCaption), QString::fromStdString(text),
                     QMessageBox::Information, QMessageBox::Yes | QMessageBox::No);
  if (answer == QMessageBox::No) PostCloseRequest();
}

void CUpdateDlg::ShowUpdateFailure(engine::UpdateResult result) {
  if (!engine::ShowsStatusDialog(result)) return;
  engine::FailureInputs in;
  in.result = result;
  in.lastStepResult = engine_.LastStepResult();
  in.majorStatus = engine_.MajorStatus();
  in.minorStatus = engine_.MinorStatus();
  in.expectedTarget = descriptor_.Target;
  in.actualTarget = engine_.TargetType();
  CUpdateStatusDlg dialog(in, this);
  dialog.SetDetail(PortFailureDetail(result));
  dialog.exec();
}

}  // namespace ui

