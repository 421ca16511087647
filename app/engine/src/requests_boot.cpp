// Service requests of the boot and FLASH kind: link parameters, boot mode,
// target type, baud change and record store.
#include <cstring>

#include "abortable_wait.h"
#include "engine/baud_table.h"
#include "engine/update_engine.h"
#include "mailbox_bytes.h"
#include "request_kind.h"
#include "request_templates.h"
#include "zvp.h"

namespace engine {
namespace {

// SetZvpParameters and SetFlashParameters share their layout.
constexpr std::size_t kParameterFirst = 20;
constexpr std::size_t kParameterSecond = 22;
constexpr std::size_t kParameterChunk = 24;

// EnterBootMode
constexpr std::size_t kBootStatusByte = 20;
// The target restarts into its boot code after a successful request.
constexpr int32_t kBootSettleMs = 2000;

// ReturnTargetType
constexpr std::size_t kTargetTypeInMailbox = 18;
constexpr std::size_t kTargetTypeInMailboxMax = 14;
// The error status of a target that does not know the request.
constexpr uint8_t kRequestNotSupportedMajor = 1;

// ChangeTargetBaud
constexpr std::size_t kTargetBaudCodeByte = 19;
constexpr std::size_t kTargetParityByte = 20;
constexpr std::size_t kTargetStopBitsByte = 21;
constexpr std::size_t kTargetReservedByte = 22;
constexpr std::size_t kTargetTurnaround = 23;

}  // namespace

ZvpResult CUpdateEngine::SetZvpParameters(uint16_t first, uint16_t second) {
  BeginRequest(kZvpParametersTemplate);
  PutLe16(requestMbox_, kParameterFirst, first);
  PutLe16(requestMbox_, kParameterSecond, second);
  PutLe16(requestMbox_, kParameterChunk, kMaxChunk);
  return Exchange(RequestKind{.msgType = kFrameM});
}

ZvpResult CUpdateEngine::SetFlashParameters() {
  BeginRequest(kFlashParametersTemplate);
  PutLe16(requestMbox_, kParameterFirst, 0);
  PutLe16(requestMbox_, kParameterSecond, 0);
  PutLe16(requestMbox_, kParameterChunk, maxChunk_);
  return Exchange(RequestKind{.msgType = kFrameF});
}

ZvpResult CUpdateEngine::EnterBootMode(uint8_t* bootStatus) {
  BeginRequest(kBootModeTemplate);
  AddressThroughGateway();
  const auto result = Exchange(RequestKind{.msgType = kFrameM, .busyRetry = true});
  if (result != ZvpResult::kSuccess) return result;
  if (bootStatus != nullptr) *bootStatus = replyMbox_[kBootStatusByte];
  // Cut short by an abort, the caller sees it and goes no further.
  PauseUnlessAborted(clock_, *this, kBootSettleMs);
  return result;
}

ZvpResult CUpdateEngine::ReturnTargetType() {
  targetType_.clear();
  BeginRequest(kTargetTypeTemplate);
  AddressThroughGateway();
  const int32_t frame = gatewayOpen_ ? kFrameM : kFrameF;
  const auto result = Exchange(RequestKind{.msgType = frame, .busyRetry = true, .receivesText = true});
  if (result == ZvpResult::kErrorReply && majorStatus_ == kRequestNotSupportedMajor) {
    // A target that does not know the request is taken to be the expected
    // one. Any other refusal (busy to the end, denied, ...) says nothing
    // about its type: the error reply stands and ends the connection.
    targetType_ = descriptor_.Target;
    return ZvpResult::kSuccess;
  }
  if (result != ZvpResult::kSuccess) return result;

  const char* text;
  std::size_t max;
  if (replyMbox_[kMboxType] == kMboxTypeTextReply) {
    text = reinterpret_cast<const char*>(transferBuffer_.data());
    max = ReplyTextReceived();
  } else {
    text = reinterpret_cast<const char*>(&replyMbox_[kTargetTypeInMailbox]);
    max = kTargetTypeInMailboxMax;
  }
  targetType_.assign(text, strnlen(text, max));
  return result;
}

ZvpResult CUpdateEngine::ChangeTargetBaud() {
  BeginRequest(kTargetBaudTemplate);
  requestMbox_[kTargetBaudCodeByte] = TargetBaudCode(baudRate_);
  requestMbox_[kTargetParityByte] = TargetParityCode(parity_);
  requestMbox_[kTargetStopBitsByte] = TargetStopBitsCode(stopBits_);
  requestMbox_[kTargetReservedByte] = 0;
  PutLe16(requestMbox_, kTargetTurnaround, mtt_);
  return Exchange(RequestKind{.msgType = kFrameF});
}

ZvpResult CUpdateEngine::StoreRecord(uint16_t length) {
  // The record is read from the transfer buffer: never past its end.
  if (length > kTransferBufferSize) {
    lastStepResult_ = ZvpResult::kFailure;
    majorStatus_ = minorStatus_ = 0;
    return lastStepResult_;
  }
  BeginRequest(kStoreRecordTemplate);
  AddressThroughGateway();
  const RequestKind kind{.msgType = gatewayOpen_ ? kFrameM : kFrameF,
                         .textType = gatewayOpen_ ? kTextT : kTextBinary,
                         .busyRetry = true,
                         .sendsText = true};
  return Exchange(kind, length);
}

}  // namespace engine
