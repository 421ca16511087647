// The engine's window services for the command line: every call from the
// worker becomes a WorkerEvent for the main thread; questions block the
// worker until the main thread has answered them.
#pragma once

#include <cstdint>

#include "engine/connection_settings.h"
#include "engine/window_services.h"
#include "firmware/firmware_descriptor.h"
#include "worker_events.h"

namespace cli {

class CliWindow : public engine::WindowServices {
 public:
  CliWindow(WorkerEvents& events, const engine::ConnectionSettings& settings,
            const firmware::FirmwareDescriptor& descriptor, int32_t rackIndex, int32_t slotIndex)
      : events_(events), settings_(settings), descriptor_(descriptor), rackIndex_(rackIndex),
        slotIndex_(slotIndex) {}

  void PostUpdateMessage(engine::PostedMessage message) override;
  void SetBusyCursor(int32_t) override {}
  int32_t GetSelectedRack() override { return rackIndex_; }
  int32_t GetSelectedSlot() override { return engine::SlotNumberFromLists(rackIndex_, slotIndex_); }
  engine::MessageBoxAnswer ShowMessageBox(const engine::MessageBoxRequest& box) override;
  engine::PasswordDialogEnd RunPasswordDialog(
      const engine::PasswordContinueHandler& onContinue) override;
  int32_t GetTimeoutMs(int32_t index) override;

 private:
  WorkerEvents& events_;
  const engine::ConnectionSettings& settings_;
  const firmware::FirmwareDescriptor& descriptor_;
  int32_t rackIndex_;
  int32_t slotIndex_;
};

}  // namespace cli
