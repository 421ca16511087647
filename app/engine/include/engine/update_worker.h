// One update run on its own thread: the connection with its boot entry, the
// firmware transfer and the clean-up of the link. The worker reports only by
// posting the four update messages; the window's thread talks to it only
// through the start handshake and the engine's run state.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/connection_settings.h"
#include "engine/update_engine.h"
#include "engine/window_services.h"
#include "firmware/firmware_descriptor.h"

namespace engine {

// How long the window waits for a new worker to report that it runs.
inline constexpr int32_t kWorkerStartWaitMs = 10000;
// The line's rate when a run starts; the baud search begins from the settings.
inline constexpr uint32_t kStartBaud = 19200;

// An event that wakes one waiter and then resets itself.
class AutoResetEvent {
 public:
  void Set();
  // True if the event was set within `timeoutMs` (it is reset again).
  bool WaitFor(int32_t timeoutMs);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool signalled_ = false;
};

// The worker's procedure: runs one update and returns its result, which it
// has also posted with WM_UPDATE_FINISHED as its last act. `started` is set
// as soon as the run has begun.
int32_t UpdateThreadProc(CUpdateEngine& engine, WindowServices& window,
                         const firmware::FirmwareDescriptor& descriptor, AutoResetEvent& started);

// Owns the worker thread of the update runs, one at a time.
class UpdateWorker {
 public:
  UpdateWorker() = default;
  // Waits for a worker that is still running: the engine, window and
  // descriptor it uses must outlive it.
  ~UpdateWorker();
  UpdateWorker(const UpdateWorker&) = delete;
  UpdateWorker& operator=(const UpdateWorker&) = delete;

  // The window's side of the start: gives the engine the port parameters
  // (COM<comIndex + 1>, 19200 baud, the settings' parity, MTT and stop bits),
  // starts a worker and waits up to `startWaitMs` for it to report. Returns
  // 0, or 4 when it did not report in time (the engine's link is then
  // closed and no WM_UPDATE_FINISHED is to be expected from the window's
  // side of things).
  int32_t Start(CUpdateEngine& engine, WindowServices& window,
                const firmware::FirmwareDescriptor& descriptor, const ConnectionSettings& settings,
                int32_t comIndex, int32_t startWaitMs = kWorkerStartWaitMs);

  // The window's Abort: the worker stops at its next check.
  static void RequestAbort(CUpdateEngine& engine);

  // Waits until the last worker has ended.
  void Join();

  // Runs on each new worker thread before the worker procedure: lets tests
  // hold a worker back to see the start handshake give up.
  void SetThreadEntryHookForTesting(std::function<void()> hook) { entryHook_ = std::move(hook); }

 private:
  std::function<void()> entryHook_;
  std::thread thread_;
  AutoResetEvent started_;
};

}  // namespace engine
