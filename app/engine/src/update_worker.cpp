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

int32_t UpdateThreadProc(CUpdateEngine& engine, WindowServices& window,
                         const firmware::FirmwareDescriptor& descriptor, AutoResetEvent& started) {
  engine.SetRunState(kRunConnecting);
  started.Set();

  int32_t result = engine.Connect();
  if (result == kResultOk) {
    // An abort requested meanwhile stays in force.
    engine.SwitchRunState(kRunConnecting, kRunUpdating);
    window.PostUpdateMessage(ConnectedMessage());
    engine.ChangeReadTimeout(window.GetTimeoutMs(kTimeoutUpdateCom));
    if (engine.GetRunState() == kRunUpdating) result = engine.TransferFirmware();
    for (int32_t i = 0; i < descriptor.NumEmfs; ++i) {
      if (firmware::EmfFile* emf = descriptor.EmfAt(i)) emf->CloseImage();
    }
  }
  // Sends nothing when no gateway is open; also closes one that a failed
  // boot entry left open.
  engine.CloseGateway();
  engine.ChangeReadTimeout(window.GetTimeoutMs(kTimeoutDefaultCom));
  if (engine.GetRunState() == kRunAbortRequested) {
    // Makes the target drop the interrupted exchange.
    engine.ResetLink();
    result = kResultAborted;
  }
  engine.SetRunState(kRunIdle);
  engine.CloseLink();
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

int32_t UpdateWorker::Start(CUpdateEngine& engine, WindowServices& window,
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
      UpdateThreadProc(engine, window, descriptor, started_);
    });
  } catch (const std::system_error&) {
    engine.CloseLink();
    return kResultThreadNotStarted;
  }
  if (started_.WaitFor(startWaitMs_)) return kResultOk;

  if (giveUpHook_) giveUpHook_();
  int32_t undecided = kUndecided;
  if (decision_.compare_exchange_strong(undecided, kWindowGaveUp)) {
    // The worker will never touch the engine now.
    engine.CloseLink();
    return kResultThreadNotStarted;
  }
  // The worker got going just as the wait ran out: it runs the update, and
  // its start signal is on its way (consumed so that it cannot answer the
  // next start's wait).
  started_.Wait();
  return kResultOk;
}

void UpdateWorker::RequestAbort(CUpdateEngine& engine) { engine.SetRunState(kRunAbortRequested); }

}  // namespace engine
