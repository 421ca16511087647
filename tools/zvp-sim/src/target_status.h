// Major and minor status bytes of the target's error replies.
#pragma once

#include <cstdint>

namespace zvpsim {

struct Status {
  uint8_t major;
  uint8_t minor;
};

// A request the target (or the target in its present mode) does not serve.
inline constexpr Status kStatusNotSupported = {1, 0x00};
// Boot entry without the privilege to write.
inline constexpr Status kStatusNoWrite = {2, 0xFD};
// A request that needs a logon session.
inline constexpr Status kStatusNoPrivilege = {5, 0xFE};
// No module at that rack and slot, or a gateway handle that is not open.
inline constexpr Status kStatusDeviceNotAvailable = {5, 0xCF};
// Boot entry while the CPU runs.
inline constexpr Status kStatusCannotEnterBoot = {19, 0xF8};
// A record whose checksum byte (or length) is wrong.
inline constexpr Status kStatusBadRecordChecksum = {19, 0xFA};
// An image that does not verify.
inline constexpr Status kStatusVerifyFailed = {19, 0xFD};

// Busy: the major status on which the PC repeats a request.
inline constexpr uint8_t kBusyMajor = 7;
inline constexpr uint8_t kBusyMinorDefault = 0xFF;

}  // namespace zvpsim
