// The connection procedure: the baud search or the fixed-rate attempts, then
// the connection completion.
#include <string>
#include <utility>

#include "engine/baud_table.h"
#include "engine/run_state.h"
#include "engine/update_engine.h"
#include "engine/update_result.h"
#include "zvp.h"

namespace engine {
namespace {

constexpr int32_t kFixedBaudAttempts = 4;

std::string TryingText(uint32_t baud) {
  return "Trying to connect at " + std::to_string(baud) + " baud ...";
}

std::string ConnectedText(uint32_t baud) {
  return "Connected at " + std::to_string(baud) + " baud ...";
}

}  // namespace

void CUpdateEngine::PostStatus(std::string text) {
  window_.PostUpdateMessage(StatusMessage(std::move(text)));
}

void CUpdateEngine::ForgetPreviousRun() {
  programName_.fill(0);
  targetType_.clear();
  for (int32_t level = 0; level < kPrivilegeLevelCount; ++level) ForgetPassword(level);
  // The last privilege request of the previous run carried a password.
  requestMbox_.fill(0);
}

int32_t CUpdateEngine::TryConnectAtCurrentRate() {
  lastStepResult_ = OpenLink();
  if (lastStepResult_ != ZVP_RESULT_OK) return kResultPortNotOpened;
  lastStepResult_ = Attach();
  if (lastStepResult_ == ZVP_RESULT_OK) return kResultOk;
  CloseLink();
  return kResultNotConnected;
}

int32_t CUpdateEngine::Connect() {
  if (const int32_t r = FindTarget(); r != kResultOk) return r;
  PostStatus(ConnectedText(baudRate_));
  return CompleteConnection();
}

int32_t CUpdateEngine::FindTarget() {
  ForgetPreviousRun();
  zvp_.ChangeZVPTimeout_T1(window_.GetTimeoutMs(kTimeoutZvpT1));
  lastStepResult_ = ZVP_RESULT_FAILED;

  auto aborted = [this] { return GetRunState() == kRunAbortRequested; };
  if (settings_.IsConnectBaudAuto()) {
    const int32_t start = BaudIndex(settings_.GetConnectBaud());
    const int32_t end = BaudIndex(settings_.GetMaxBaud());
    // Upward from the start rate to the maximum, then downward below it.
    auto attemptAt = [this](int32_t index) {
      baudRate_ = kBaudTable[static_cast<std::size_t>(index)];
      PostStatus(TryingText(baudRate_));
      return TryConnectAtCurrentRate();
    };
    int32_t r = kResultNotConnected;
    for (int32_t i = start; i <= end && r == kResultNotConnected && !aborted(); ++i) r = attemptAt(i);
    for (int32_t i = start - 1; i >= 0 && r == kResultNotConnected && !aborted(); --i) r = attemptAt(i);
    if (r == kResultPortNotOpened) return r;
  } else {
    baudRate_ = settings_.GetConnectBaud();
    PostStatus(TryingText(baudRate_));
    for (int32_t attempt = 0; attempt < kFixedBaudAttempts && !aborted(); ++attempt) {
      const int32_t r = TryConnectAtCurrentRate();
      if (r == kResultPortNotOpened) return r;
      if (r == kResultOk) break;
    }
  }
  if (lastStepResult_ != ZVP_RESULT_OK) return kResultNotConnected;
  return kResultOk;
}

}  // namespace engine
