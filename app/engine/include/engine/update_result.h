// Outcomes of an update run and of its procedures: 0 is success, every other
// value names the step that failed.
#pragma once

#include <cstdint>

namespace engine {

inline constexpr int32_t kResultOk = 0;
inline constexpr int32_t kResultAborted = 2;
inline constexpr int32_t kResultCancelled = 3;
inline constexpr int32_t kResultThreadNotStarted = 4;
inline constexpr int32_t kResultPortNotOpened = 5;
inline constexpr int32_t kResultNotConnected = 6;
inline constexpr int32_t kResultEmfNotOpened = 7;
inline constexpr int32_t kResultEmfCorrupted = 8;
inline constexpr int32_t kResultBootRefused = 9;
inline constexpr int32_t kResultTargetTypeUnknown = 10;
inline constexpr int32_t kResultTargetTypeMismatch = 11;
inline constexpr int32_t kResultBaudChangeFailed = 12;
inline constexpr int32_t kResultLogonFailed = 13;
inline constexpr int32_t kResultPrivilegeFailed = 14;
inline constexpr int32_t kResultPlcStateFailed = 15;
inline constexpr int32_t kResultFaultTableFailed = 16;
inline constexpr int32_t kResultCpuStateLocked = 17;
inline constexpr int32_t kResultControlInfoFailed = 18;
inline constexpr int32_t kResultProgramNameFailed = 19;
inline constexpr int32_t kResultClearLogicFailed = 20;
inline constexpr int32_t kResultEraseFailed = 21;
inline constexpr int32_t kResultStoreFailed = 22;
inline constexpr int32_t kResultGatewayOpenFailed = 23;
inline constexpr int32_t kResultGatewayCloseFailed = 24;
inline constexpr int32_t kResultZvpParametersFailed = 25;
inline constexpr int32_t kResultFlashParametersFailed = 26;

// Results of AskLevel4Password.
inline constexpr int32_t kPasswordAccepted = 0;
inline constexpr int32_t kNoPasswordPrompt = 1;
inline constexpr int32_t kPasswordCancelled = 3;

}  // namespace engine
