// One update run on its own thread: the connection with its boot entry, the
// firmware transfer and the clean-up of the link. The worker reports only by
// posting the four update messages; the window's thread talks to it only
// through the start handshake and the engine's run state.
#pragma once

#include <atomic>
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
  // Waits, without a limit, until the event is set, and resets it.
  void Wait();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool signalled_ = false;
};

// The worker's procedure: runs one update and returns its result, which it
// has also posted with WM_UPDATE_FINISHED as its last act. `started` is set
// as soon as the run has begun.
UpdateResult UpdateThreadProc(CUpdateEngine& engine, WindowServices& window,
                              const firmware::FirmwareDescriptor& descriptor,
                              AutoResetEvent& started);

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
  // starts a worker and waits up to 10000 ms for it to report. Returns kOk,
  // or kThreadNotStarted when it did not report in time. A worker that gets going only after
  // the wait has given up does not run the update: it ends without touching
  // the engine or posting a message, so the window's thread may close the
  // link and carry on as if there had been no worker.
  UpdateResult Start(CUpdateEngine& engine, WindowServices& window,
                     const firmware::FirmwareDescriptor& descriptor,
                     const ConnectionSettings& settings, int32_t comIndex);

  // The window's Abort: the worker stops at its next check.
  static void RequestAbort(CUpdateEngine& engine);

  // Waits until the last worker has ended.
  void Join();

  // Runs on each new worker thread before it decides to run: lets tests hold
  // a worker back to see the start handshake give up.
  void SetThreadEntryHookForTesting(std::function<void()> hook) { entryHook_ = std::move(hook); }
  // Runs on the window's thread when the wait has timed out, before the
  // window gives up: lets tests have the worker start at that moment.
  void SetGiveUpHookForTesting(std::function<void()> hook) { giveUpHook_ = std::move(hook); }
  void SetStartWaitMsForTesting(int32_t ms) { startWaitMs_ = ms; }

 private:
  // Who decided a run: the worker by starting, or the window by giving up
  // waiting. Exactly one of the two wins, with one compare-and-set each.
  enum StartDecision : int32_t { kUndecided, kWorkerRuns, kWindowGaveUp };

  std::function<void()> entryHook_;
  std::function<void()> giveUpHook_;
  int32_t startWaitMs_ = kWorkerStartWaitMs;
  std::atomic<int32_t> decision_{kUndecided};
  std::thread thread_;
  AutoResetEvent started_;
};

}  // namespace engine
