// UpdateDlgServices, what the main window does for the update engine: the
// engine and its worker thread ask their questions and send their status
// and events through it, and it passes them to the window.
//
// Threading: the worker thread calls these. The four update messages are
// posted to the window as events and never wait. The cursor is set on the
// window's thread; a call from the worker is queued after the worker's
// earlier calls and does not wait. Message boxes and the password dialog
// run on the window's thread and the worker waits for their answers. The
// Rack and Slot selections and the time-outs are read where the call is
// made: the selections are kept here as atomics that the window's lists
// write on the user-interface thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/connection_settings.h"
#include "engine/window_services.h"
#include "firmware/firmware_descriptor.h"

namespace ui {

class CUpdateDlg;

class UpdateDlgServices : public engine::WindowServices {
 public:
  // Keeps references only: the window, and the release and settings whose
  // time-outs GetTimeoutMs gives, all outlive the services.
  UpdateDlgServices(CUpdateDlg& window, const firmware::FirmwareDescriptor& descriptor,
                    const engine::ConnectionSettings& settings);

  void PostUpdateMessage(engine::PostedMessage message) override;
  void SetBusyCursor(int32_t shape) override;
  int32_t GetSelectedRack() override;
  int32_t GetSelectedSlot() override;
  engine::MessageBoxAnswer ShowMessageBox(const engine::MessageBoxRequest& box) override;
  engine::PasswordDialogEnd RunPasswordDialog(
      const engine::PasswordContinueHandler& onContinue) override;
  int32_t GetTimeoutMs(int32_t index) override;

  // The Rack and Slot lists' selected indexes, kept by the window as they
  // change.
  void SetRackIndex(int32_t index) { selectedRack_.store(index); }
  void SetSlotIndex(int32_t index) { selectedSlotIndex_.store(index); }

 private:
  CUpdateDlg& window_;
  const firmware::FirmwareDescriptor& descriptor_;
  const engine::ConnectionSettings& settings_;
  std::atomic<int32_t> selectedRack_{0};
  std::atomic<int32_t> selectedSlotIndex_{0};
};

}  // namespace ui
