// The ZVP_InitMbox template each service request starts from. The requests
// and the request names (request_names.cpp) both read them from here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// Boot and FLASH requests (requests_boot.cpp). SetZvpParameters and
// SetFlashParameters share their layout.
inline constexpr int32_t kZvpParametersTemplate = 0;
inline constexpr int32_t kBootModeTemplate = 8;
inline constexpr int32_t kTargetTypeTemplate = 9;
inline constexpr int32_t kFlashParametersTemplate = 10;
inline constexpr int32_t kTargetBaudTemplate = 11;
inline constexpr int32_t kStoreRecordTemplate = 12;

// The CPU's ordinary requests (requests_cpu.cpp). Logon and Logoff share
// one template; the logoff sets its mode byte.
inline constexpr int32_t kPrivilegeTemplate = 2;
inline constexpr int32_t kLogonTemplate = 3;
inline constexpr std::size_t kLogonModeByte = 19;
inline constexpr uint8_t kLogoffMode = 3;
inline constexpr int32_t kControlInfoTemplate = 4;
inline constexpr int32_t kProgramNameTemplate = 5;
inline constexpr int32_t kClearLogicTemplate = 6;
inline constexpr int32_t kClearFaultTableTemplate1 = 13;
inline constexpr int32_t kClearFaultTableTemplate2 = 14;
inline constexpr int32_t kPlcStateTemplate = 15;

// Gateway requests (requests_gateway.cpp).
inline constexpr int32_t kOpenGatewayTemplate = 16;
inline constexpr int32_t kCloseGatewayTemplate = 17;

}  // namespace engine
