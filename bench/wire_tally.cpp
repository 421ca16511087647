#include "wire_tally.h"

#include <algorithm>

#include "wire.h"
#include "zvp.h"

namespace bench {
namespace {

namespace wire = zvp::wire;

constexpr int kStartBits = 1;
constexpr int kDataBits = 8;
constexpr uint8_t kParityNone = ZVP_PARITY_NONE;
constexpr uint8_t kOneStopBit = ZVP_STOP_BITS_1;
constexpr double kMsPerSecond = 1000;

// The mailbox template of the boot request, and the status of a busy target
// (the engine pauses before it sends again; the limit has no model for it).
constexpr int32_t kBootModeTemplate = 8;
constexpr uint8_t kBusyMajorStatus = 7;

// Both sides answer every frame and chunk with two bytes.
constexpr uint64_t kFrameWithAnswer = wire::frame::kSize + wire::kAnswerSize;
constexpr uint64_t kAttachBytes = 2 * wire::attach::kSize;  // frame and reply
constexpr uint64_t kChunkCost = wire::chunk::kOverhead + wire::kAnswerSize;

WireTally* g_tally = nullptr;
double g_byteMs = 0;          // one byte's wire time at the open link's settings
int32_t g_t1Ms = 0;           // the T1 delay the library holds (kept across links)
int32_t g_lastTemplate = -1;  // of the mailbox the engine built last

const engine::ZvpApi& Real() { return engine::RealZvpApi(); }

int ChunkCount(uint32_t text, uint32_t chunkLimit) {
  if (text == 0 || chunkLimit == 0) return 0;
  return static_cast<int>((text + chunkLimit - 1) / chunkLimit);
}

void AddBytes(uint64_t n) {
  g_tally->bytes += n;
  g_tally->wireMs += static_cast<double>(n) * g_byteMs;
}

void AddT1Waits(int n) {
  g_tally->t1Waits += n;
  g_tally->t1WaitMs += n * static_cast<double>(g_t1Ms);
}

int32_t OpenLink(int32_t* linkId, int32_t port, uint32_t baudRate, uint8_t dataBits,
                 uint8_t parity, uint8_t stopBits) {
  const int32_t r = Real().OpenLink(linkId, port, baudRate, dataBits, parity, stopBits);
  if (r == ZVP_RESULT_OK && baudRate != 0) {
    g_byteMs = BitsPerByte(parity, stopBits) * kMsPerSecond / baudRate;
  }
  return r;
}

int32_t CloseLink(int32_t linkId) { return Real().CloseLink(linkId); }

int32_t ResetLink(int32_t linkId) {
  const int32_t r = Real().ResetLink(linkId);
  if (r == ZVP_RESULT_OK) ++g_tally->resets;
  return r;
}

int32_t Connect(int32_t linkId, int32_t escHunt, const uint8_t* targetId, uint32_t* replyId) {
  const int32_t r = Real().Connect(linkId, escHunt, targetId, replyId);
  ++g_tally->attaches;
  if (r == ZVP_RESULT_OK) {
    AddBytes(kAttachBytes);
  } else {
    ++g_tally->unmodelled;  // waited for a reply until the read time-out
  }
  return r;
}

// The PC's text in chunks of at most maxChunk bytes, each after a T1 wait.
void CountTextOut(uint16_t textLength, uint16_t maxChunk) {
  const int chunks = ChunkCount(textLength, std::min(maxChunk, wire::chunk::kMaxText));
  if (chunks == 0) return;
  WireTally& t = *g_tally;
  ++t.stores;
  t.textBytesOut += textLength;
  t.chunksOut += chunks;
  AddBytes(textLength + chunks * kChunkCost);
  AddT1Waits(chunks);
}

// The target's text in chunks of at most its own chunk size, each answered
// after a T1 wait.
void CountTextIn(uint16_t total) {
  const int chunks = ChunkCount(total, g_tally->targetChunk);
  g_tally->chunksIn += chunks;
  AddBytes(total + chunks * kChunkCost);
  AddT1Waits(chunks);
}

int32_t ProcessMessage(int32_t msgType, uint8_t textType, uint8_t* requestMbox,
                       uint16_t textLength, const uint8_t* textData, uint8_t* replyMbox,
                       uint16_t* replyTextLength, uint8_t* replyText, uint16_t maxChunk,
                       uint8_t* majorStatus, uint8_t* minorStatus) {
  const bool withText =
      requestMbox != nullptr &&
      requestMbox[wire::mailbox::kTypeOffset] == wire::mailbox::kTypeRequestWithText;
  // The length of a text reply, also where the engine does not ask for it.
  uint16_t replyTotal = 0;
  uint16_t* totalOut = replyTextLength != nullptr ? replyTextLength : &replyTotal;
  const int32_t r = Real().ProcessMessage(msgType, textType, requestMbox, textLength, textData,
                                          replyMbox, totalOut, replyText, maxChunk, majorStatus,
                                          minorStatus);
  WireTally& t = *g_tally;
  if (r == ZVP_RESULT_NOT_ACKED || r == ZVP_RESULT_FAILED) {
    ++t.unmodelled;  // how much crossed cannot be told from here
    return r;
  }
  if (r == ZVP_RESULT_ERROR_REPLY && *majorStatus == kBusyMajorStatus) ++t.unmodelled;

  ++t.exchanges;
  AddBytes(kFrameWithAnswer);  // request frame, the target's ACK
  if (withText) CountTextOut(textLength, maxChunk);
  AddBytes(kFrameWithAnswer);  // reply frame, the PC's ACK after T1
  AddT1Waits(1);
  if (r == ZVP_RESULT_OK &&
      replyMbox[wire::mailbox::kTypeOffset] == wire::mailbox::kTypeReplyWithText) {
    CountTextIn(*totalOut);
  }
  if (r == ZVP_RESULT_OK && g_lastTemplate == kBootModeTemplate) ++t.bootEntries;
  return r;
}

int32_t InitMbox(int32_t index, uint8_t* mailbox) {
  g_lastTemplate = index;
  return Real().InitMbox(index, mailbox);
}

int32_t ChangeCOMTimeout(int32_t timeoutMs, int32_t* previousMs) {
  return Real().ChangeCOMTimeout(timeoutMs, previousMs);
}

int32_t ChangeZVPTimeout_T1(int32_t delayMs) {
  g_t1Ms = delayMs;
  return Real().ChangeZVPTimeout_T1(delayMs);
}

}  // namespace

double WireTally::BreakWaitMs() const {
  const int breaks = attaches * kBreaksPerAttach + resets * kBreaksPerReset;
  return breaks * (kBreakMs + kIdleAfterBreakMs);
}

int BitsPerByte(uint8_t parityCode, uint8_t stopBitsCode) {
  const int parityBits = parityCode == kParityNone ? 0 : 1;
  // 1.5 stop bits are sent as 2 here, as the library does.
  const int stopBits = stopBitsCode == kOneStopBit ? 1 : 2;
  return kStartBits + kDataBits + parityBits + stopBits;
}

const engine::ZvpApi& CountingZvpApi(WireTally& tally) {
  static const engine::ZvpApi kCounting = {
      OpenLink,       CloseLink, ResetLink,        Connect,
      ProcessMessage, InitMbox,  ChangeCOMTimeout, ChangeZVPTimeout_T1,
  };
  g_tally = &tally;
  g_byteMs = 0;
  g_lastTemplate = -1;
  return kCounting;
}

}  // namespace bench
