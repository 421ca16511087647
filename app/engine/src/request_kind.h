// How a service request travels: frame and text type, busy retry, texts.
#pragma once

#include <cstdint>

#include "engine/update_engine.h"

namespace engine {

inline constexpr int32_t kFrameF = 'F';
inline constexpr int32_t kFrameM = 'M';
inline constexpr uint8_t kNoTextType = 0;
inline constexpr uint8_t kTextBinary = 'B';
inline constexpr uint8_t kTextT = 'T';

struct RequestKind {
  int32_t msgType = kFrameM;
  uint8_t textType = kNoTextType;
  // Resent while the target answers busy.
  bool busyRetry = false;
  // The reply text goes to the transfer buffer (else the library's own).
  bool receivesText = false;
  // The transfer buffer's first textLength bytes go out, in chunks.
  bool sendsText = false;
};

}  // namespace engine
