// The CPU state codes that ReturnControlInfo reports, and their names.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

inline constexpr uint8_t kCpuStateRunEnabled = 0;
inline constexpr uint8_t kCpuStateRunDisabled = 1;
inline constexpr uint8_t kCpuStateStopNoIo = 2;
inline constexpr uint8_t kCpuStateStopFault = 3;
inline constexpr uint8_t kCpuStateStopHalt = 4;
inline constexpr uint8_t kCpuStateStopSuspended = 5;
inline constexpr uint8_t kCpuStateStopEnabled = 6;

// The name of a CPU state code ("STOP/NOIO"); empty for codes without one.
std::string CpuStateName(uint8_t state);

}  // namespace engine
