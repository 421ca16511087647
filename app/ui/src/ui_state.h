// The main window's states.
#pragma once

#include <cstdint>

namespace ui {

inline constexpr int32_t UiNotReady = 0;
inline constexpr int32_t UiReady = 1;
inline constexpr int32_t UiConnecting = 2;
inline constexpr int32_t UiTransferring = 3;
inline constexpr int32_t UiAborting = 4;

// An update runs in these states: the window cannot be closed.
inline bool IsUpdateRunning(int32_t state) {
  return state == UiConnecting || state == UiTransferring || state == UiAborting;
}

}  // namespace ui
