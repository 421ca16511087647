// Outcomes of an update run and of its procedures: kOk is success, every
// other value names the step that failed. The numbers are the codes users
// see and scripts test, so they never change.
#pragma once

#include <cstdint>

namespace engine {

enum class [[nodiscard]] UpdateResult : int32_t {
  kOk = 0,
  kAborted = 2,
  kCancelled = 3,
  kThreadNotStarted = 4,
  kPortNotOpened = 5,
  kNotConnected = 6,
  kEmfNotOpened = 7,
  kEmfCorrupted = 8,
  kBootRefused = 9,
  kTargetTypeUnknown = 10,
  kTargetTypeMismatch = 11,
  kBaudChangeFailed = 12,
  kLogonFailed = 13,
  kPrivilegeFailed = 14,
  kPlcStateFailed = 15,
  kFaultTableFailed = 16,
  kCpuStateLocked = 17,
  kControlInfoFailed = 18,
  kProgramNameFailed = 19,
  kClearLogicFailed = 20,
  kEraseFailed = 21,
  kStoreFailed = 22,
  kGatewayOpenFailed = 23,
  kGatewayCloseFailed = 24,
  kZvpParametersFailed = 25,
  kFlashParametersFailed = 26,
};

// The number shown to users and returned as an exit status.
constexpr int32_t ResultCode(UpdateResult result) { return static_cast<int32_t>(result); }

// Outcomes of AskLevel4Password.
enum class [[nodiscard]] PasswordOutcome : int32_t {
  kAccepted = 0,
  kNoPrompt = 1,
  kCancelled = 3,
};

}  // namespace engine
