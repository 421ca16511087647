// The protocol's 8-bit block check: for each byte XOR it in, then rotate the
// value left by one bit. A check over several pieces passes one piece's
// result as the next piece's start value.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zvp {

namespace bcc_detail {

inline uint8_t RotateLeft(uint8_t v, unsigned bits) {
  bits &= 7;
  return static_cast<uint8_t>((v << bits) | (v >> ((8 - bits) & 7)));
}

inline uint8_t ByteWise(const uint8_t* data, std::size_t size, uint8_t v) {
  for (std::size_t i = 0; i < size; ++i) v = RotateLeft(static_cast<uint8_t>(v ^ data[i]), 1);
  return v;
}

}  // namespace bcc_detail

// Eight rotations bring a value back to itself, so over a run of 8k bytes
// the check is the start value XOR, for each position j within the 8-byte
// groups, the XOR of all bytes at that position rotated right by j. Those
// XORs are the bytes of the XOR of the run's 64-bit words, taken here a
// word at a time instead of one dependent step per byte.
inline uint8_t BlockCheck(const uint8_t* data, std::size_t size, uint8_t start = 0) {
  constexpr std::size_t kWord = sizeof(uint64_t);
  const std::size_t whole = size - size % kWord;
  uint8_t v = start;
  if (whole != 0) {
    uint64_t folded = 0;
    for (std::size_t i = 0; i < whole; i += kWord) {
      uint64_t word;
      std::memcpy(&word, data + i, kWord);
      folded ^= word;
    }
    for (unsigned j = 0; j < kWord; ++j) {
      // Byte j of the run's words, whatever the machine's byte order.
      const unsigned shift = std::endian::native == std::endian::little
                                 ? 8 * j
                                 : 8 * (static_cast<unsigned>(kWord) - 1 - j);
      const auto column = static_cast<uint8_t>(folded >> shift);
      v = static_cast<uint8_t>(v ^ bcc_detail::RotateLeft(column, 8 - j));
    }
  }
  return bcc_detail::ByteWise(data + whole, size - whole, v);
}

// Writes the check as two upper-case hex digits, as the attach frame carries it.
inline void FormatCheckText(uint8_t check, uint8_t* out) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out[0] = static_cast<uint8_t>(kDigits[check >> 4]);
  out[1] = static_cast<uint8_t>(kDigits[check & 0x0F]);
}

}  // namespace zvp
