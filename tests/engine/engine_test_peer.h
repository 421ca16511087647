// What the engine keeps to itself, read by the tests: the link's state, the
// mailboxes of the last exchange, the gateway and the transfer buffer.
#pragma once

#include <array>
#include <cstdint>

#include "engine/update_engine.h"

namespace engine {

class EngineTestPeer {
 public:
  explicit EngineTestPeer(CUpdateEngine& engine) : engine_(engine) {}

  int32_t LinkId() const { return engine_.linkId_; }
  bool IsAttached() const { return engine_.attached_; }
  ZvpResult LastLinkResult() const { return engine_.lastLinkResult_; }
  const std::array<uint8_t, kTargetIdSize>& TargetId() const { return engine_.targetId_; }
  const Mailbox& RequestMailbox() const { return engine_.requestMbox_; }
  const Mailbox& ReplyMailbox() const { return engine_.replyMbox_; }
  uint16_t RackSlotWord() const { return engine_.rackSlotWord_; }
  const std::array<uint8_t, kGatewayHandleSize>& GatewayHandle() const { return engine_.gatewayHandle_; }
  bool GatewayOpen() const { return engine_.gatewayOpen_; }
  uint16_t MaxChunk() const { return engine_.maxChunk_; }
  // kTransferBufferSize bytes: reply texts, and the record StoreRecord sends.
  uint8_t* TransferBuffer() { return engine_.transferBuffer_.data(); }

 private:
  CUpdateEngine& engine_;
};

}  // namespace engine
