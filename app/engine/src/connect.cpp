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

// Attempts at the fixed connect baud; each one opens the link and attaches, and closes the link
// again if the attach fails.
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

// Clears the program name, the target type and every stored password, so nothing from the previous
// run carries into this one.
void CUpdateEngine::ForgetPreviousRun() {
  programName_.fill(0);
  targetType_.clear();
  for (int32_t level = 0; level < kPrivilegeLevelCount; ++level) ForgetPassword(level);
  // The last privilege request of the previous run carried a password.
  requestMbox_.fill(0);
}

// Each step is recorded in lastStepResult_, which FindTarget reads afterwards. OpenLink returns
// success at once if a link is already open.
UpdateResult CUpdateEngine::TryConnectAtCurrentRate() {
  lastStepResult_ = OpenLink();
  if (lastStepResult_ != ZvpResult::kSuccess) return UpdateResult::kPortNotOpened;
  lastStepResult_ = Attach();
  if (lastStepResult_ == ZvpResult::kSuccess) return UpdateResult::kOk;
  // The link counts as closed whatever the close returns.
  static_cast<void>(CloseLink());
  return UpdateResult::kNotConnected;
}

UpdateResult CUpdateEngine::Connect() {
  if (const auto r = FindTarget(); r != UpdateResult::kOk) return r;
  PostStatus(ConnectedText(baudRate_));
  return CompleteConnection();
}

UpdateResult CUpdateEngine::FindTarget() {
  ForgetPreviousRun();
  // Storing the T1 delay always succeeds.
  static_cast<void>(zvp_.ChangeZVPTimeout_T1(window_.GetTimeoutMs(kTimeoutZvpT1)));
  // Starts as a failure so that, if an abort stops the loops before any attempt, the final check
  // reports kNotConnected.
  lastStepResult_ = ZvpResult::kFailure;

  auto aborted = [this] { return GetRunState() == RunState::AbortRequested; };
  // With start index 3 and end index 5, the search tries indices 3, 4 and 5, then 2, 1 and 0. It
  // stops at the first result other than kNotConnected, or on abort.
  if (settings_.IsConnectBaudAuto()) {
    const int32_t start = BaudIndex(settings_.GetConnectBaud());
    const int32_t end = BaudIndex(settings_.GetMaxBaud());
    // Upward from the start rate to the maximum, then downward below it.
    auto attemptAt = [this](int32_t index) {
      baudRate_ = kBaudTable[static_cast<std::size_t>(index)];
      PostStatus(TryingText(baudRate_));
      return TryConnectAtCurrentRate();
    };
    UpdateResult r = UpdateResult::kNotConnected;
    for (int32_t i = start; i <= end && r == UpdateResult::kNotConnected && !aborted(); ++i) {
      r = attemptAt(i);
    }
    for (int32_t i = start - 1; i >= 0 && r == UpdateResult::kNotConnected && !aborted(); --i) {
      r = attemptAt(i);
    }
    // A port that will not open ends the search at once; otherwise the outcome is judged from
    // lastStepResult_ below.
    if (r == UpdateResult::kPortNotOpened) return r;
  } else {
    baudRate_ = settings_.GetConnectBaud();
    PostStatus(TryingText(baudRate_));
    // Abort is checked before each attempt. A port failure returns at once, and four failed
    // attaches fall through to the check below.
    for (int32_t attempt = 0; attempt < kFixedBaudAttempts && !aborted(); ++attempt) {
      const auto r = TryConnectAtCurrentRate();
      if (r == UpdateResult::kPortNotOpened) return r;
      if (r == UpdateResult::kOk) break;
    }
  }
  if (lastStepResult_ != ZvpResult::kSuccess) return UpdateResult::kNotConnected;
  return UpdateResult::kOk;
}

}  // namespace engine
