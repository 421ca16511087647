// The names of the service requests by the ZVP_InitMbox template they start
// from, for traces and logs of the exchanges.
#pragma once

#include <cstdint>

namespace engine {

// The name of the request the engine builds from template `templateIndex`
// ("ReturnTargetType"); nullptr for a template no request starts from.
// `mailbox`, the request as built (32 bytes) or null, tells Logoff from
// Logon, which share a template.
const char* RequestName(int32_t templateIndex, const uint8_t* mailbox = nullptr);

}  // namespace engine
