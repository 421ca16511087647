// Values of the engine's run state, shared by the worker and the window.
#pragma once

#include <cstdint>

namespace engine {

inline constexpr int32_t kRunIdle = 0;
inline constexpr int32_t kRunConnecting = 1;
inline constexpr int32_t kRunUpdating = 2;
inline constexpr int32_t kRunAbortRequested = 3;

}  // namespace engine
