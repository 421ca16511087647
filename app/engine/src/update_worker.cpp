#include "engine/update_worker.h"

#include <chrono>
#include <system_error>

#include "engine/run_state.h"
#include "engine/update_result.h"

namespace engine {

void AutoResetEvent::Set() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = true;
  }
  changed_.notify_one();
}

bool AutoResetEvent::WaitFor(int32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  const bool set = changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                                     [this] { return signalled_; });
  signalled_ = false;
  return set;
}

UpdateResult UpdateThreadProc(CUpdateEngine& engine, WindowServices& window,
                              const firmware::FirmwareDescriptor& descriptor,
                              AutoResetEvent& started) {
  engine.SetRunState(RunState::Connecting);
  started.Set();

  UpdateResult result = engine.Connect();
  if (result == UpdateResult::kOk) {
    // An abort requested meanwhile stays in force.
    engine.SwitchRunState(RunState::Connecting, RunState::Updating);
    window.PostUpdateMessage(ConnectedMessage());
    // Fails only without a link, and then the transfer's first store fails.
    static_cast<void>(engine.ChangeReadTimeout(window.GetTimeoutMs(kTimeoutUpdateCom)));
    if (engine.GetRunState() == RunState::Updating) result = engine.TransferFirmware();
    for (int32_t i = 0; i < descriptor.NumEmfs; ++i) {
      if (firmware::EmfFile* emf = descriptor.EmfAt(i)) emf->CloseImage();
    }
  }
  // Sends nothing when no gateway is open; also closes one that a failed
  // boot entry left open.
  // The run's result is already decided: these clean-up steps cannot change
  // it, and each fails only when the link is already gone.
  static_cast<void>(engine.CloseGateway());
  static_cast<void>(engine.ChangeReadTimeout(window.GetTimeoutMs(kTimeoutDefaultCom)));
  if (engine.GetRunState() == RunState::AbortRequested) {
    // Makes the target drop the interrupted exchange.
    static_cast<void>(engine.ResetLink());
    result = UpdateResult::kAborted;
  }
  engine.SetRunState(RunState::Idle);
  static_cast<void>(engine.CloseLink());
  window.PostUpdateMessage(FinishedMessage(result));
  return result;
}

void AutoResetEvent::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return signalled_; });
  signalled_ = false;
}

UpdateWorker::~UpdateWorker() { Join(); }

void UpdateWorker::Join() {
  if (thread_.joinable()) thread_.join();
}

UpdateResult UpdateWorker::Start(CUpdateEngine& engine, WindowServices& window,
                                 const firmware::FirmwareDescriptor& descriptor,
                                 const ConnectionSettings& settings, int32_t comIndex) {
  engine.SetPortParameters(static_cast<uint8_t>(comIndex + 1), kStartBaud, settings.GetParity(),
                           static_cast<uint8_t>(settings.MTT), settings.GetStopBits());
  // Only one worker at a time: the previous one has posted its last message,
  // or it was given up and ends without doing anything.
  Join();
  decision_.store(kUndecided);
  try {
    thread_ = std::thread([&engine, &window, &descriptor, this] {
      if (entryHook_) entryHook_();
      // Too late: the window has given up and may be using the engine.
      int32_t undecided = kUndecided;
      if (!decision_.compare_exchange_strong(undecided, kWorkerRuns)) return;
      // The result reaches the window in the WM_UPDATE_FINISHED message.
      static_cast<void>(UpdateThreadProc(engine, window, descriptor, started_));
    });
  } catch (const std::system_error&) {
    static_cast<void>(engine.CloseLink());  // the link counts as closed
    return UpdateResult::kThreadNotStarted;
  }
  if (started_.WaitFor(startWaitMs_)) return UpdateResult::kOk;

  if (giveUpHook_) giveUpHook_();
  int32_t undecided = kUndecided;
  if (decision_.compare_exchange_strong(undecided, kWindowGaveUp)) {
    // The worker will never touch the engine now.
    static_cast<void>(engine.CloseLink());  // the link counts as closed
    return UpdateResult::kThreadNotStarted;
  }
  // The worker got going just as the wait ran out: it runs the update, and
  // its start signal is on its way (consumed so that it cannot answer the
  // next start's wait).
  started_.Wait();
  return UpdateResult::kOk;
}

void UpdateWorker::RequestAbort(CUpdateEngine& engine) { engine.SetRunState(RunState::AbortRequested); }

}  // namespace engine
