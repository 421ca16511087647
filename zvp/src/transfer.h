// Byte-level transfers on the open link, on which attach and the mailbox
// exchange are built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace zvp {

// Reads exactly n bytes. Each read waits at most the link's read time-out
// for its first byte. With escHunt, bytes before the first ESC are dropped
// and the ESC becomes buffer[0]; the hunt as a whole ends at the read
// time-out, however many other bytes arrive. Returns false on a time-out, a
// read error or a vanished device; the bytes received so far stay in the
// buffer and their number in *got.
bool ReadExact(uint8_t* buffer, std::size_t n, std::size_t* got, bool escHunt);

// Writes exactly n bytes (no time-out). Returns false when a write fails.
bool WriteExact(const uint8_t* buffer, std::size_t n, std::size_t* written);

// Bytes of one piece that goes out as a whole: header, text, trailer.
struct OutPart {
  const uint8_t* data;
  std::size_t size;
};
inline constexpr int kMaxOutParts = 3;

// Writes up to kMaxOutParts parts in turn, all with one call unless the
// driver takes less. *written counts the bytes written over all parts.
bool WriteExact(std::initializer_list<OutPart> parts, std::size_t* written);

// Lets bytes already written reach the line, then drops unread input.
void DiscardAfterOwnWrite();

// The shared recovery after a transfer error: keep the system error for
// diagnostics, discard buffered data; the link stays open. Returns 3.
int32_t RecoverFromTransferError();

// Waits the T1 delay.
void WaitT1();

}  // namespace zvp

namespace zvp {

inline constexpr int kBreakMs = 350;       // length of a break condition
inline constexpr int kAfterBreakMs = 100;  // idle line after a break

// One break of kBreakMs followed by kAfterBreakMs of idle line.
void SendBreak();

}  // namespace zvp
