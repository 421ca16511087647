// The engine's window and clock as the update benchmark gives them: the
// window counts what the worker posts and notes the worker's own CPU time
// when the run finishes; the clock sleeps for real and adds up its waits.
#pragma once

#include <chrono>
#include <cstdint>

#include "engine/clock.h"
#include "engine/connection_settings.h"
#include "engine/window_services.h"
#include "firmware/firmware_descriptor.h"

namespace bench {

class BenchWindow : public engine::WindowServices {
 public:
  BenchWindow(const engine::ConnectionSettings& settings,
              const firmware::FirmwareDescriptor& descriptor)
      : settings_(settings), descriptor_(descriptor) {}

  // What the run posted and asked.
  int64_t lastRecords = 0;  // of the last progress message
  int64_t lastBytes = 0;
  bool finished = false;
  int64_t result = -1;
  double workerCpuMs = 0;  // the worker thread's CPU time when it finished
  std::chrono::steady_clock::time_point finishedAt;
  int questions = 0;       // message boxes and password dialogs (none expected)

  void PostUpdateMessage(engine::PostedMessage message) override;
  void SetBusyCursor(int32_t) override {}
  int32_t GetSelectedRack() override { return 0; }
  int32_t GetSelectedSlot() override { return 1; }
  engine::MessageBoxAnswer ShowMessageBox(const engine::MessageBoxRequest& box) override;
  engine::PasswordDialogEnd RunPasswordDialog(const engine::PasswordContinueHandler&) override;
  int32_t GetTimeoutMs(int32_t index) override;

 private:
  const engine::ConnectionSettings& settings_;
  const firmware::FirmwareDescriptor& descriptor_;
};

class TallyClock : public engine::Clock {
 public:
  void SleepMs(int32_t ms) override;
  int64_t sleptMs = 0;  // asked for, in all
  int sleeps = 0;
};

}  // namespace bench
