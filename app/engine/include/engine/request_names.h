// The names of the service requests by the ZVP_InitMbox template they start
// from, for traces and logs of the exchanges.
#pragma once

#include <cstdint>

namespace engine {

// The name of the request the engine builds from template `templateIndex`
// ("ReturnTargetType"); nullptr for a template without a name here.
const char* RequestName(int32_t templateIndex);

}  // namespace engine
