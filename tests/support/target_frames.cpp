/*
 * Builds the byte strings tests exchange with the library while acting as the target: hex text to
 * bytes and back, concatenation, 40-byte mailbox frames, text chunks and attach replies. Every
 * frame ends with a check from BlockCheck over the bytes before it. ReplyFrame is MailboxFrame
 * with text type 0, TextChunk's trailer announces the length of the chunk after it, and Template
 * copies a library template filled by ZVP_InitMbox.
 */
#include "target_frames.h"

#include <stdexcept>

#include "bcc.h"
#include "firmware/hex_text.h"

namespace zvp::testing {

Bytes FromHex(std::string_view hex) {
  Bytes out;
  int pending = -1;
  for (char c : hex) {
    if (c == ' ') continue;
    // Case-insensitive digit value. Any other character, a tab included, gives -1 and throws.
    int v = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10
          : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
    if (v < 0) throw std::invalid_argument("bad hex");
    // Digits pair high nibble first: "1b" gives 1*16+11 = 27.
    if (pending < 0) {
      pending = v;
    } else {
      out.push_back(static_cast<uint8_t>(pending * 16 + v));
      pending = -1;
    }
  }
  // A leftover nibble means an odd count of digits, as in "1B 4".
  if (pending >= 0) throw std::invalid_argument("odd hex");
  return out;
}

std::string ToHex(const uint8_t* data, std::size_t size) { return firmware::HexDump(data, size); }

std::string ToHex(const Bytes& bytes) { return ToHex(bytes.data(), bytes.size()); }

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes ReplyFrame(const Mailbox& mailbox, uint16_t firstChunkLength, uint8_t msgType) {
  return MailboxFrame(msgType, mailbox, 0, firstChunkLength);
}

Bytes MailboxFrame(uint8_t msgType, const Mailbox& mailbox, uint8_t textType,
                   uint16_t firstChunkLength) {
  Bytes f(40, 0);
  f[0] = 0x1B;
  f[1] = msgType;
  // The mailbox fills bytes 2..33, so ETB lands at 34. Byte 38 stays 0 from the initialisation.
  std::copy(mailbox.begin(), mailbox.end(), f.begin() + 2);
  f[34] = 0x17;
  f[35] = textType;
  // Little-endian length: 300 (0x012C) gives 0x2C, then 0x01.
  f[36] = static_cast<uint8_t>(firstChunkLength & 0xFF);
  f[37] = static_cast<uint8_t>(firstChunkLength >> 8);
  // The check covers bytes 0..38 and fills the last byte.
  f[39] = BlockCheck(f.data(), 39);
  return f;
}

Bytes TextChunk(uint8_t textType, const uint8_t* text, std::size_t size, uint16_t nextLength) {
  Bytes c = {0x1B, textType};
  c.insert(c.end(), text, text + size);
  c.push_back(0x17);
  // A zero next length marks the last chunk, and the type byte in the trailer is then 0.
  c.push_back(nextLength != 0 ? textType : 0);
  c.push_back(static_cast<uint8_t>(nextLength & 0xFF));
  c.push_back(static_cast<uint8_t>(nextLength >> 8));
  c.push_back(0);
  c.push_back(BlockCheck(c.data(), c.size()));
  return c;
}

Bytes AttachReply(const std::array<uint8_t, 8>& id) {
  Bytes r = FromHex("1B 41");
  r.insert(r.end(), id.begin(), id.end());
  Bytes tail = FromHex("30 41 30 30 30 20 20 20 17 00 00 00");
  r.insert(r.end(), tail.begin(), tail.end());
  uint8_t text[2];
  // Unlike the frames, this reply ends in two check characters, made by FormatCheckText from the
  // check over all bytes so far.
  FormatCheckText(BlockCheck(r.data(), r.size()), text);
  r.push_back(text[0]);
  r.push_back(text[1]);
  return r;
}

Mailbox ReplyMailbox(uint8_t type) {
  Mailbox m{};
  m[7] = type;
  return m;
}

}  // namespace zvp::testing

#include "zvp.h"

namespace zvp::testing {
Mailbox Template(int index) {
  Mailbox m{};
  ZVP_InitMbox(index, m.data());
  return m;
}
}  // namespace zvp::testing
