// The main window's states.
#pragma once

#include <cstdint>

namespace ui {

enum class UiState : int32_t {
  UiNotReady = 0,
  UiReady = 1,
  UiConnecting = 2,
  UiTransferring = 3,
  UiAborting = 4,
};

// An update runs in these states: the window cannot be closed.
inline bool IsUpdateRunning(UiState state) {
  return state == UiState::UiConnecting || state == UiState::UiTransferring ||
         state == UiState::UiAborting;
}

}  // namespace ui
