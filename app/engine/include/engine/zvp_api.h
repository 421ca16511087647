// The eight zvp exports as one table, so tests can put a scripted link in
// place of the real one.
#pragma once

#include <cstdint>

namespace engine {

struct ZvpApi {
  int32_t (*OpenLink)(int32_t* linkId, int32_t port, uint32_t baudRate, uint8_t dataBits,
                      uint8_t parity, uint8_t stopBits);
  int32_t (*CloseLink)(int32_t linkId);
  int32_t (*ResetLink)(int32_t linkId);
  int32_t (*Connect)(int32_t linkId, int32_t escHunt, const uint8_t* targetId, uint32_t* replyId);
  int32_t (*ProcessMessage)(int32_t msgType, uint8_t textType, uint8_t* requestMbox,
                            uint16_t textLength, const uint8_t* textData, uint8_t* replyMbox,
                            uint16_t* replyTextLength, uint8_t* replyText, uint16_t maxChunk,
                            uint8_t* majorStatus, uint8_t* minorStatus);
  int32_t (*InitMbox)(int32_t index, uint8_t* mailbox);
  int32_t (*ChangeCOMTimeout)(int32_t timeoutMs, int32_t* previousMs);
  int32_t (*ChangeZVPTimeout_T1)(int32_t delayMs);
};

// The table of the real exports of libzvp.
const ZvpApi& RealZvpApi();

}  // namespace engine
