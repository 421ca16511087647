// The engine's run state, shared by the worker and the window.
#pragma once

#include <cstdint>

namespace engine {

enum class RunState : int32_t {
  Idle = 0,
  Connecting = 1,
  Updating = 2,
  AbortRequested = 3,
};

}  // namespace engine
