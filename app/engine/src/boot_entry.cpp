// Boot entry: directly on the serial line, or through a gateway for a module
// in the rack.
#include "abortable_wait.h"
#include "engine/update_engine.h"
#include "engine/update_result.h"
#include "zvp.h"

namespace engine {
namespace {

// The pauses below give way to the user's abort: the boot entry then ends
// with UpdateResult::kAborted between two requests, never inside one.

// EnterBootDirect: pauses before attaching again to the restarted target.
constexpr int32_t kReattachWaitMs = 2000;
constexpr int32_t kFlashParametersRetryWaitMs = 1000;

// EnterBootViaGateway: boot requests at most, and the pause before the
// gateway is opened again.
constexpr int32_t kGatewayBootAttempts = 4;
constexpr int32_t kGatewayReentryWaitMs = 3000;
constexpr uint8_t kBootStatusDone = 0;

// Rack and slot address of OpenGateway: rack in bits 0-3, slot in bits 4-8,
// bit 9 and bits 11-15 set.
constexpr uint16_t kRackMask = 0x000F;
constexpr uint16_t kSlotMask = 0x001F;
constexpr int kSlotShift = 4;
constexpr uint16_t kRackSlotFixedBits = 0xFA00;

uint16_t BuildRackSlotWord(int32_t rack, int32_t slot) {
  return static_cast<uint16_t>(kRackSlotFixedBits |
                               ((static_cast<uint16_t>(slot) & kSlotMask) << kSlotShift) |
                               (static_cast<uint16_t>(rack) & kRackMask));
}

}  // namespace

UpdateResult CUpdateEngine::EnterBootDirect() {
  // A target that takes FLASH parameters is in boot mode already.
  if (SetFlashParameters() == ZvpResult::kSuccess) return UpdateResult::kOk;
  if (Attach() != ZvpResult::kSuccess) return UpdateResult::kNotConnected;
  if (SetZvpParameters(0, 0) != ZvpResult::kSuccess) return UpdateResult::kZvpParametersFailed;
  if (const auto r = PrepareTarget(); r != UpdateResult::kOk) return r;

  if (EnterBootMode(nullptr) != ZvpResult::kSuccess) {
    switch (AskLevel4Password()) {
      case PasswordOutcome::kNoPrompt: return UpdateResult::kBootRefused;
      case PasswordOutcome::kCancelled: return UpdateResult::kCancelled;
      default:
        if (EnterBootMode(nullptr) != ZvpResult::kSuccess) return UpdateResult::kBootRefused;
    }
  }
  // The boot request's own pause may have given way to an abort.
  if (AbortRequested(*this)) return UpdateResult::kAborted;

  if (Attach() != ZvpResult::kSuccess) {
    if (!PauseUnlessAborted(clock_, *this, kReattachWaitMs)) return UpdateResult::kAborted;
    if (Attach() != ZvpResult::kSuccess) return UpdateResult::kNotConnected;
  }
  if (SetFlashParameters() == ZvpResult::kSuccess) return UpdateResult::kOk;
  if (!PauseUnlessAborted(clock_, *this, kFlashParametersRetryWaitMs)) return UpdateResult::kAborted;
  if (Attach() != ZvpResult::kSuccess) return UpdateResult::kNotConnected;
  if (SetFlashParameters() != ZvpResult::kSuccess) return UpdateResult::kFlashParametersFailed;
  return UpdateResult::kOk;
}

UpdateResult CUpdateEngine::EnterBootViaGateway() {
  rackSlotWord_ = BuildRackSlotWord(window_.GetSelectedRack(), window_.GetSelectedSlot());
  if (const auto r = PrepareTarget(); r != UpdateResult::kOk) return r;
  if (OpenGateway() != ZvpResult::kSuccess) return UpdateResult::kGatewayOpenFailed;

  for (int32_t attemptsLeft = kGatewayBootAttempts;;) {
    uint8_t bootStatus = 0;
    if (EnterBootMode(&bootStatus) != ZvpResult::kSuccess) return UpdateResult::kBootRefused;
    // Done: the gateway stays open for everything that follows.
    if (bootStatus == kBootStatusDone) return UpdateResult::kOk;
    if (CloseGateway() != ZvpResult::kSuccess) return UpdateResult::kGatewayCloseFailed;
    if (--attemptsLeft == 0) return UpdateResult::kBootRefused;
    if (!PauseUnlessAborted(clock_, *this, kGatewayReentryWaitMs)) return UpdateResult::kAborted;
    if (Attach() != ZvpResult::kSuccess) return UpdateResult::kNotConnected;
    if (OpenGateway() != ZvpResult::kSuccess) return UpdateResult::kGatewayOpenFailed;
  }
}

}  // namespace engine
