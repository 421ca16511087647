// The four private messages the update worker posts to the main window.
#pragma once

#include <cstdint>
#include <string>

#include "engine/update_result.h"

namespace engine {

inline constexpr uint32_t WM_UPDATE_STATUS = 0xC001;
inline constexpr uint32_t WM_UPDATE_PROGRESS = 0xC002;
inline constexpr uint32_t WM_UPDATE_CONNECTED = 0xC003;
inline constexpr uint32_t WM_UPDATE_FINISHED = 0xC004;

// One posted message. A status text travels as a copy owned by the message,
// so it stays readable however late the window handles it.
struct PostedMessage {
  uint32_t message = 0;
  uint64_t wParam = 0;  // WM_UPDATE_PROGRESS: records processed so far
  int64_t lParam = 0;   // WM_UPDATE_PROGRESS: bytes so far; WM_UPDATE_FINISHED: the result
  std::string text;     // WM_UPDATE_STATUS: the status text
};

PostedMessage StatusMessage(std::string text);
PostedMessage ProgressMessage(int32_t records, int32_t bytes);
PostedMessage ConnectedMessage();
PostedMessage FinishedMessage(UpdateResult result);
// The result a WM_UPDATE_FINISHED message carries.
UpdateResult FinishedResult(const PostedMessage& finished);

}  // namespace engine
