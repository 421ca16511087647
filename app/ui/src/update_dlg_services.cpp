// What the main window does for the update engine. The worker thread calls
// these; whatever touches a widget runs on the user-interface thread, and
// the worker waits for the answers it needs.
#include <QCoreApplication>
#include <QThread>

#include "app_resources.h"
#include "message_boxes.h"
#include "password_dlg.h"
#include "update_dlg.h"
#include "update_event.h"

namespace ui {
namespace {

// Runs `call` on `window`'s thread and waits for it to finish.
template <typename Call>
void RunOnWindowThread(QObject* window, Call call) {
  if (QThread::currentThread() == window->thread()) {
    call();
  } else {
    QMetaObject::invokeMethod(window, call, Qt::BlockingQueuedConnection);
  }
}

}  // namespace

void CUpdateDlg::PostUpdateMessage(engine::PostedMessage message) {
  if (!UpdateEvent::IsUpdateMessage(static_cast<QEvent::Type>(message.message))) return;
  QCoreApplication::postEvent(this, new UpdateEvent(std::move(message)));
}

void CUpdateDlg::SetBusyCursor(int32_t shape) {
  const QCursor& cursor = resources_.cursors[engine::CursorShapeOrArrow(shape)];
  if (QThread::currentThread() == thread()) {
    setCursor(cursor);
  } else {
    // In order with the worker's later calls; the worker need not wait.
    QMetaObject::invokeMethod(this, [this, cursor] { setCursor(cursor); }, Qt::QueuedConnection);
  }
}

int32_t CUpdateDlg::GetSelectedRack() { return selectedRack_.load(); }

int32_t CUpdateDlg::GetSelectedSlot() {
  return engine::SlotNumberFromLists(selectedRack_.load(), selectedSlotIndex_.load());
}

engine::MessageBoxAnswer CUpdateDlg::ShowMessageBox(const engine::MessageBoxRequest& box) {
  engine::MessageBoxAnswer answer = engine::MessageBoxAnswer::Ok;
  RunOnWindowThread(this, [&] { answer = ShowEngineMessageBox(this, box); });
  return answer;
}

engine::PasswordDialogEnd CUpdateDlg::RunPasswordDialog(
    const engine::PasswordContinueHandler& onContinue) {
  engine::PasswordDialogEnd end = engine::PasswordDialogEnd::Cancel;
  RunOnWindowThread(this, [&] {
    CPasswordDlg dialog(onContinue, this);
    end = dialog.exec() == QDialog::Accepted ? engine::PasswordDialogEnd::Continue
                                             : engine::PasswordDialogEnd::Cancel;
  });
  return end;
}

int32_t CUpdateDlg::GetTimeoutMs(int32_t index) {
  return settings_.GetTimeoutMs(index, descriptor_.EZOMFTimeout);
}

}  // namespace ui
