// The protocol's 8-bit block check: for each byte XOR it in, then rotate the
// value left by one bit. A check over several pieces passes one piece's
// result as the next piece's start value.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zvp {

inline uint8_t BlockCheck(const uint8_t* data, std::size_t size, uint8_t start = 0) {
  uint8_t v = start;
  for (std::size_t i = 0; i < size; ++i) {
    v = static_cast<uint8_t>(v ^ data[i]);
    v = static_cast<uint8_t>((v << 1) | (v >> 7));
  }
  return v;
}

// Writes the check as two upper-case hex digits, as the attach frame carries it.
inline void FormatCheckText(uint8_t check, uint8_t* out) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out[0] = static_cast<uint8_t>(kDigits[check >> 4]);
  out[1] = static_cast<uint8_t>(kDigits[check & 0x0F]);
}

}  // namespace zvp
