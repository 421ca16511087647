// Byte strings for tests: hex notation, and the frames a target sends.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zvp::testing {

using Bytes = std::vector<uint8_t>;
using Mailbox = std::array<uint8_t, 32>;

// "1B 41 00" -> {0x1B, 0x41, 0x00}; spaces are ignored.
Bytes FromHex(std::string_view hex);
// {0x1B, 0x41} -> "1B 41"
std::string ToHex(const uint8_t* data, std::size_t size);
std::string ToHex(const Bytes& bytes);

Bytes Concat(std::initializer_list<Bytes> parts);

inline const Bytes kAck = {0x06, 0x00};
inline const Bytes kNak = {0x15, 0x00};

// A 40-byte mailbox frame: ESC, type letter, mailbox, ETB, text type, the
// first chunk's length field, 0 and the check.
Bytes MailboxFrame(uint8_t msgType, const Mailbox& mailbox, uint8_t textType,
                   uint16_t firstChunkLength);
// A 40-byte mailbox frame as the target sends it.
Bytes ReplyFrame(const Mailbox& mailbox, uint16_t firstChunkLength = 0, uint8_t msgType = 'M');
// A text chunk: header, text, trailer announcing the next chunk.
Bytes TextChunk(uint8_t textType, const uint8_t* text, std::size_t size, uint16_t nextLength);
// An attach reply carrying the 8-byte id, with correct check characters.
Bytes AttachReply(const std::array<uint8_t, 8>& id);

// A reply mailbox of the given type, other bytes zero.
Mailbox ReplyMailbox(uint8_t type);

}  // namespace zvp::testing

namespace zvp::testing {
// Template `index` of the library, as a Mailbox.
Mailbox Template(int index);
}  // namespace zvp::testing
