// Bytes and frame layouts of the ZVP protocol on the serial line. Shared by
// the library and by the stand-in target, so each fact is written once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zvp::wire {

// Control bytes.
inline constexpr uint8_t kEsc = 0x1B;  // first byte of every frame and chunk
inline constexpr uint8_t kEtb = 0x17;  // end of a frame's body
inline constexpr uint8_t kAck = 0x06;  // positive answer
inline constexpr uint8_t kNak = 0x15;  // negative answer

// Answer to a frame or chunk: the answer byte and a zero.
inline constexpr std::size_t kAnswerSize = 2;

// Attach frame and reply, 24 bytes.
namespace attach {
inline constexpr std::size_t kSize = 24;
inline constexpr std::size_t kTypeOffset = 1;          // 'A'
inline constexpr uint8_t kType = 'A';
inline constexpr std::size_t kTargetIdOffset = 2;      // 8 bytes
inline constexpr std::size_t kTargetIdSize = 8;
inline constexpr std::size_t kLengthTextOffset = 10;   // "0A00": 10 as "%04X", digit pairs swapped
inline constexpr std::size_t kModeOffset = 14;         // '0'
inline constexpr std::size_t kPadOffset = 15;          // three spaces
inline constexpr std::size_t kEtbOffset = 18;
inline constexpr std::size_t kCheckedSize = 22;        // bytes 0-21 are covered by the check
inline constexpr std::size_t kCheckTextOffset = 22;    // two upper-case hex digits
}  // namespace attach

// Mailbox frame, 40 bytes, the same layout in both directions.
namespace frame {
inline constexpr std::size_t kSize = 40;
inline constexpr std::size_t kTypeOffset = 1;          // msgType letter
inline constexpr std::size_t kMailboxOffset = 2;       // 32 mailbox bytes
inline constexpr std::size_t kEtbOffset = 34;
inline constexpr std::size_t kTextTypeOffset = 35;     // textType for a 0x80 request, else 0
inline constexpr std::size_t kNextLengthOffset = 36;   // 16-bit length field of the first chunk
inline constexpr std::size_t kZeroOffset = 38;
inline constexpr std::size_t kCheckOffset = 39;        // BCC of bytes 0-38
}  // namespace frame

// Text chunk: 2-byte header, L text bytes, 6-byte trailer.
namespace chunk {
inline constexpr std::size_t kHeaderSize = 2;          // ESC, textType
inline constexpr std::size_t kTrailerSize = 6;
inline constexpr std::size_t kTrailerEtb = 0;
inline constexpr std::size_t kTrailerTextType = 1;     // textType if another chunk follows, else 0
inline constexpr std::size_t kTrailerNextLength = 2;   // 16-bit length field of the next chunk
inline constexpr std::size_t kTrailerZero = 4;
inline constexpr std::size_t kTrailerCheck = 5;        // BCC of header, text and trailer bytes 0-4
// A length field counts the whole chunk on the wire: text bytes plus 8.
inline constexpr uint16_t kOverhead = kHeaderSize + kTrailerSize;
// Largest text a length field can announce.
inline constexpr uint16_t kMaxText = 0xFFFF - kOverhead;
}  // namespace chunk

// Bytes of the mailbox that the link layer reads or writes.
namespace mailbox {
inline constexpr std::size_t kSize = 32;
inline constexpr std::size_t kFlagsOffset = 5;         // reply: bit 0x20 = rejected
inline constexpr uint8_t kRejectedBit = 0x20;
inline constexpr std::size_t kTypeOffset = 7;
inline constexpr std::size_t kTextLengthOffset = 18;   // 16-bit text length (0x80 request, 0x94 reply)
inline constexpr std::size_t kMajorStatusOffset = 18;  // 0xD1 reply
inline constexpr std::size_t kMinorStatusOffset = 19;  // 0xD1 reply
inline constexpr uint8_t kTypeRequest = 0xC0;          // request without text
inline constexpr uint8_t kTypeRequestWithText = 0x80;  // request followed by text from the PC
inline constexpr uint8_t kTypeErrorReply = 0xD1;
inline constexpr uint8_t kTypeReplyWithText = 0x94;    // reply followed by text from the target
}  // namespace mailbox

inline uint16_t GetLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline void PutLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>(v >> 8);
}

inline uint32_t GetLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace zvp::wire
