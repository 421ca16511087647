// Little-endian fields inside mailboxes, and the offsets several requests use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/update_engine.h"

namespace engine {

// Reply mailbox: its type byte and the type of a reply followed by text.
inline constexpr std::size_t kMboxType = 7;
inline constexpr uint8_t kMboxTypeTextReply = 0x94;
// Request mailbox type of a request followed by text; its bytes 18-19 then
// hold the text length.
inline constexpr uint8_t kMboxTypeTextRequest = 0x80;
// Where a request sent through a gateway carries the gateway handle.
inline constexpr std::size_t kMboxGatewayHandle = 12;

inline void PutLe16(Mailbox& mbox, std::size_t offset, uint16_t value) {
  mbox[offset] = static_cast<uint8_t>(value & 0xFF);
  mbox[offset + 1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace engine
