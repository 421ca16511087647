// Where a ChangePrivilegeLevel request mailbox carries its level and
// password: the request (requests_cpu.cpp) fills them, HideSecrets
// (request_secrets.cpp) masks the password.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/update_engine.h"

namespace engine {

inline constexpr std::size_t kPrivilegeLevelByte = 19;
inline constexpr std::size_t kPrivilegePassword = 20;
inline constexpr std::size_t kPrivilegePasswordMax = kPasswordFieldLength;
// Where a request mailbox names its service, and ChangePrivilegeLevel's code.
inline constexpr std::size_t kServiceCodeByte = 18;
inline constexpr uint8_t kPrivilegeServiceCode = 0x21;

}  // namespace engine
