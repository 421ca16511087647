/*
 * Carries the update engine's calls from the worker thread to the main window. Calls that need an
 * answer (message boxes, the password dialog) go through RunOnWindowThread, which runs them on the
 * window's thread and blocks the caller until they return. Update messages are posted as events,
 * and cursor changes are queued, so neither makes the worker wait. Rack, slot and time-out queries
 * never touch the window: they read the atomics the window keeps updated, or the settings combined
 * with the release's EZOMFTimeout.
 */
#include "update_dlg_services.h"

#include <QCoreApplication>
#include <QThread>

#include "message_boxes.h"
#include "password_dlg.h"
#include "update_dlg.h"
#include "update_event.h"

namespace ui {
namespace {

// Runs `call` on `window`'s thread and waits for it to finish.
template <typename Call>
void RunOnWindowThread(QObject* window, Call call) {
  // A blocking queued call made from the window's own thread would wait on itself and deadlock, so
  // a caller already on that thread runs the call directly.
  if (QThread::currentThread() == window->thread()) {
    call();
  } else {
    QMetaObject::invokeMethod(window, call, Qt::BlockingQueuedConnection);
  }
}

}  // namespace

UpdateDlgServices::UpdateDlgServices(CUpdateDlg& window,
                                     const firmware::FirmwareDescriptor& descriptor,
                                     const engine::ConnectionSettings& settings)
    : window_(window), descriptor_(descriptor), settings_(settings) {}

void UpdateDlgServices::PostUpdateMessage(engine::PostedMessage message) {
  // Event types other than the update messages are dropped here, so event() only ever sees
  // messages it can handle.
  if (!UpdateEvent::IsUpdateMessage(static_cast<QEvent::Type>(message.message))) return;
  QCoreApplication::postEvent(&window_, new UpdateEvent(std::move(message)));
}

void UpdateDlgServices::SetBusyCursor(int32_t shape) {
  // Same thread test as RunOnWindowThread, but the queued path uses Qt::QueuedConnection so the
  // worker does not wait.
  if (QThread::currentThread() == window_.thread()) {
    window_.ShowCursorShape(shape);
  } else {
    // In order with the worker's later calls; the worker need not wait.
    CUpdateDlg* window = &window_;
    QMetaObject::invokeMethod(
        window, [window, shape] { window->ShowCursorShape(shape); }, Qt::QueuedConnection);
  }
}

int32_t UpdateDlgServices::GetSelectedRack() { return selectedRack_.load(); }

int32_t UpdateDlgServices::GetSelectedSlot() {
  // The slot number depends on the selected rack as well as on the slot list's index, so both
  // atomics are read.
  return engine::SlotNumberFromLists(selectedRack_.load(), selectedSlotIndex_.load());
}

engine::MessageBoxAnswer UpdateDlgServices::ShowMessageBox(const engine::MessageBoxRequest& box) {
  engine::MessageBoxAnswer answer = engine::MessageBoxAnswer::Ok;
  // The lambda writes answer by reference before RunOnWindowThread returns, because both of its
  // paths wait for the call to finish.
  RunOnWindowThread(&window_, [&] { answer = ShowEngineMessageBox(&window_, box); });
  return answer;
}

engine::PasswordDialogEnd UpdateDlgServices::RunPasswordDialog(
    const engine::PasswordContinueHandler& onContinue) {
  engine::PasswordDialogEnd end = engine::PasswordDialogEnd::Cancel;
  // The dialog is built and run on the window's thread; the result is written through the captured
  // reference while the worker waits.
  RunOnWindowThread(&window_, [&] {
    CPasswordDlg dialog(onContinue, &window_);
    end = dialog.exec() == QDialog::Accepted ? engine::PasswordDialogEnd::Continue
                                             : engine::PasswordDialogEnd::Cancel;
  });
  return end;
}

int32_t UpdateDlgServices::GetTimeoutMs(int32_t index) {
  // The index alone does not fix the time-out: the release's EZOMFTimeout is passed along so the
  // settings can take it into account.
  return settings_.GetTimeoutMs(index, descriptor_.EZOMFTimeout);
}

}  // namespace ui
