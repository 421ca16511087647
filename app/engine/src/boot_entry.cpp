// Boot entry: directly on the serial line, or through a gateway for a module
// in the rack.
#include "abortable_wait.h"
#include "engine/update_engine.h"
#include "engine/update_result.h"
#include "zvp.h"

namespace engine {
namespace {

// The pauses below give way to the user's abort: the boot entry then ends
// with kResultAborted between two requests, never inside one.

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

int32_t CUpdateEngine::EnterBootDirect() {
  // A target that takes FLASH parameters is in boot mode already.
  if (SetFlashParameters() == ZVP_RESULT_OK) return kResultOk;
  if (Attach() != ZVP_RESULT_OK) return kResultNotConnected;
  if (SetZvpParameters(0, 0) != ZVP_RESULT_OK) return kResultZvpParametersFailed;
  if (const int32_t r = PrepareTarget(); r != kResultOk) return r;

  if (EnterBootMode(nullptr) != ZVP_RESULT_OK) {
    switch (AskLevel4Password()) {
      case kNoPasswordPrompt: return kResultBootRefused;
      case kPasswordCancelled: return kResultCancelled;
      default:
        if (EnterBootMode(nullptr) != ZVP_RESULT_OK) return kResultBootRefused;
    }
  }
  // The boot request's own pause may have given way to an abort.
  if (AbortRequested(*this)) return kResultAborted;

  if (Attach() != ZVP_RESULT_OK) {
    if (!PauseUnlessAborted(clock_, *this, kReattachWaitMs)) return kResultAborted;
    if (Attach() != ZVP_RESULT_OK) return kResultNotConnected;
  }
  if (SetFlashParameters() == ZVP_RESULT_OK) return kResultOk;
  if (!PauseUnlessAborted(clock_, *this, kFlashParametersRetryWaitMs)) return kResultAborted;
  if (Attach() != ZVP_RESULT_OK) return kResultNotConnected;
  if (SetFlashParameters() != ZVP_RESULT_OK) return kResultFlashParametersFailed;
  return kResultOk;
}

int32_t CUpdateEngine::EnterBootViaGateway() {
  rackSlotWord_ = BuildRackSlotWord(window_.GetSelectedRack(), window_.GetSelectedSlot());
  if (const int32_t r = PrepareTarget(); r != kResultOk) return r;
  if (OpenGateway() != ZVP_RESULT_OK) return kResultGatewayOpenFailed;

  for (int32_t attemptsLeft = kGatewayBootAttempts;;) {
    uint8_t bootStatus = 0;
    if (EnterBootMode(&bootStatus) != ZVP_RESULT_OK) return kResultBootRefused;
    // Done: the gateway stays open for everything that follows.
    if (bootStatus == kBootStatusDone) return kResultOk;
    if (CloseGateway() != ZVP_RESULT_OK) return kResultGatewayCloseFailed;
    if (--attemptsLeft == 0) return kResultBootRefused;
    if (!PauseUnlessAborted(clock_, *this, kGatewayReentryWaitMs)) return kResultAborted;
    if (Attach() != ZVP_RESULT_OK) return kResultNotConnected;
    if (OpenGateway() != ZVP_RESULT_OK) return kResultGatewayOpenFailed;
  }
}

}  // namespace engine
