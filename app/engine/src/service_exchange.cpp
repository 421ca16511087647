// The common pattern of every service request: build the mailbox from a
// template, run the exchange, resend while the target is busy.
#include <algorithm>
#include <cstring>

#include "abortable_wait.h"
#include "engine/update_engine.h"
#include "mailbox_bytes.h"
#include "request_kind.h"
#include "zvp.h"

namespace engine {
namespace {

// The target's queue is full: the same mailbox is sent again after a pause.
constexpr uint8_t kBusyMajorStatus = 7;
constexpr int32_t kBusySendsAtMost = 4;
constexpr int32_t kBusyWaitMs = 500;

static_assert(kTransferBufferSize >= ZVP_REPLY_TEXT_CAPACITY,
              "the library may fill its whole reply text capacity");

}  // namespace

void CUpdateEngine::BeginRequest(int32_t templateIndex) {
  // Every template index the engine uses exists: filling cannot fail.
  static_cast<void>(zvp_.InitMbox(templateIndex, requestMbox_.data()));
}

void CUpdateEngine::AddressThroughGateway() {
  if (gatewayOpen_) {
    std::memcpy(&requestMbox_[kMboxGatewayHandle], gatewayHandle_.data(), kGatewayHandleSize);
  }
}

ZvpResult CUpdateEngine::Exchange(const RequestKind& kind, uint16_t textLength) {
  uint16_t* replyLength = kind.receivesText ? &replyTextLength_ : nullptr;
  uint8_t* replyText = kind.receivesText ? transferBuffer_.data() : nullptr;
  if (kind.receivesText) replyTextLength_ = 0;
  const uint8_t* text = kind.sendsText ? transferBuffer_.data() : nullptr;
  const uint16_t chunk = kind.sendsText ? maxChunk_ : 0;
  if (!kind.sendsText) textLength = 0;

  for (int32_t sends = 1;; ++sends) {
    lastStepResult_ = zvp_.ProcessMessage(kind.msgType, kind.textType, requestMbox_.data(),
                                          textLength, text, replyMbox_.data(), replyLength,
                                          replyText, chunk, &majorStatus_, &minorStatus_);
    const bool busy = kind.busyRetry && lastStepResult_ == ZvpResult::kErrorReply &&
                      majorStatus_ == kBusyMajorStatus;
    if (!busy) break;
    // After an abort the busy answer stands: the request is not sent again.
    if (!PauseUnlessAborted(clock_, *this, kBusyWaitMs)) break;
    if (sends == kBusySendsAtMost) break;
  }
  return lastStepResult_;
}

std::size_t CUpdateEngine::ReplyTextReceived() const {
  return std::min<std::size_t>(replyTextLength_, kTransferBufferSize);
}

uint8_t CUpdateEngine::ReplyTextByte(std::size_t index) const {
  return index < ReplyTextReceived() ? transferBuffer_[index] : 0;
}

}  // namespace engine
