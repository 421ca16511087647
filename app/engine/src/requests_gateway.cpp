// Gateway connections to a module reached through the CPU.
#include "engine/update_engine.h"
#include "mailbox_bytes.h"
#include "request_kind.h"
#include "request_templates.h"
#include "zvp.h"

namespace engine {
namespace {

// Both gateway requests are resent while the target answers busy. Only the open reads a reply
// text.
constexpr RequestKind kBusyRetryM{.msgType = kFrameM, .busyRetry = true};
constexpr RequestKind kBusyRetryTextM{
    .msgType = kFrameM, .busyRetry = true, .receivesText = true};

// OpenGateway
constexpr std::size_t kOpenGatewayKindByte = 27;
constexpr uint8_t kOpenGatewayKind = 3;
constexpr std::size_t kOpenGatewayRackSlot = 28;

// CloseGateway
constexpr std::size_t kCloseGatewayHandle = 19;

}  // namespace

// On success this stores the handle and sets gatewayOpen_. After that, AddressThroughGateway puts
// the handle into later mailboxes, and ReturnTargetType and StoreRecord choose their gateway frame
// and text type. A failed open changes neither the handle nor the flag.
ZvpResult CUpdateEngine::OpenGateway() {
  BeginRequest(kOpenGatewayTemplate);
  requestMbox_[kOpenGatewayKindByte] = kOpenGatewayKind;
  // The rack and slot value is written as one little-endian word.
  PutLe16(requestMbox_, kOpenGatewayRackSlot, rackSlotWord_);
  const auto result = Exchange(kBusyRetryTextM);
  if (result == ZvpResult::kSuccess) {
    // The reply text holds four words; its first four bytes are the handle.
    for (std::size_t i = 0; i < kGatewayHandleSize; ++i) gatewayHandle_[i] = ReplyTextByte(i);
    gatewayOpen_ = true;
  }
  return result;
}

ZvpResult CUpdateEngine::CloseGateway() {
  // Closing when no gateway is open succeeds without sending a request.
  if (!gatewayOpen_) return ZvpResult::kSuccess;
  BeginRequest(kCloseGatewayTemplate);
  for (std::size_t i = 0; i < kGatewayHandleSize; ++i) {
    requestMbox_[kCloseGatewayHandle + i] = gatewayHandle_[i];
  }
  const auto result = Exchange(kBusyRetryM);
  // After a failed close, gatewayOpen_ stays true, so later requests are still addressed through
  // the gateway.
  if (result == ZvpResult::kSuccess) gatewayOpen_ = false;
  return result;
}

}  // namespace engine
