/*
 * Builds the PostedMessage for each notification the update worker sends the window, filling only
 * the fields that kind of message uses. FinishedResult reads a finished message's result back from
 * the low 32 bits of lParam.
 */
#include "engine/window_messages.h"

#include <utility>

namespace engine {

PostedMessage StatusMessage(std::string text) {
  PostedMessage m;
  m.message = WM_UPDATE_STATUS;
  m.text = std::move(text);
  return m;
}

PostedMessage ProgressMessage(int32_t records, int32_t bytes) {
  PostedMessage m;
  m.message = WM_UPDATE_PROGRESS;
  // Widening through uint32_t keeps a negative count from sign-extending, so -1 becomes 0xFFFFFFFF
  // rather than all 64 bits set.
  m.wParam = static_cast<uint64_t>(static_cast<uint32_t>(records));
  m.lParam = bytes;
  return m;
}

PostedMessage ConnectedMessage() {
  PostedMessage m;
  m.message = WM_UPDATE_CONNECTED;
  return m;
}

PostedMessage FinishedMessage(UpdateResult result) {
  PostedMessage m;
  m.message = WM_UPDATE_FINISHED;
  m.lParam = ResultCode(result);
  return m;
}

UpdateResult FinishedResult(const PostedMessage& finished) {
  return static_cast<UpdateResult>(static_cast<int32_t>(finished.lParam));
}

}  // namespace engine
