// The eight zvp exports as one table, so tests can put a scripted link in
// place of the real one, and the engine's typed view of it.
#pragma once

#include <cstdint>

#include "engine/zvp_result.h"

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

// The calls of a table with their integer results turned into ZvpResult:
// the one place where the engine crosses into the library.
class ZvpLibrary {
 public:
  explicit ZvpLibrary(const ZvpApi& api) : api_(api) {}

  ZvpResult OpenLink(int32_t* linkId, int32_t port, uint32_t baudRate, uint8_t dataBits,
                     uint8_t parity, uint8_t stopBits) const {
    return ToZvpResult(api_.OpenLink(linkId, port, baudRate, dataBits, parity, stopBits));
  }
  ZvpResult CloseLink(int32_t linkId) const { return ToZvpResult(api_.CloseLink(linkId)); }
  ZvpResult ResetLink(int32_t linkId) const { return ToZvpResult(api_.ResetLink(linkId)); }
  ZvpResult Connect(int32_t linkId, int32_t escHunt, const uint8_t* targetId,
                    uint32_t* replyId) const {
    return ToZvpResult(api_.Connect(linkId, escHunt, targetId, replyId));
  }
  ZvpResult ProcessMessage(int32_t msgType, uint8_t textType, uint8_t* requestMbox,
                           uint16_t textLength, const uint8_t* textData, uint8_t* replyMbox,
                           uint16_t* replyTextLength, uint8_t* replyText, uint16_t maxChunk,
                           uint8_t* majorStatus, uint8_t* minorStatus) const {
    return ToZvpResult(api_.ProcessMessage(msgType, textType, requestMbox, textLength, textData,
                                           replyMbox, replyTextLength, replyText, maxChunk,
                                           majorStatus, minorStatus));
  }
  ZvpResult InitMbox(int32_t index, uint8_t* mailbox) const {
    return ToZvpResult(api_.InitMbox(index, mailbox));
  }
  ZvpResult ChangeCOMTimeout(int32_t timeoutMs, int32_t* previousMs) const {
    return ToZvpResult(api_.ChangeCOMTimeout(timeoutMs, previousMs));
  }
  ZvpResult ChangeZVPTimeout_T1(int32_t delayMs) const {
    return ToZvpResult(api_.ChangeZVPTimeout_T1(delayMs));
  }

 private:
  ZvpApi api_;
};

}  // namespace engine
