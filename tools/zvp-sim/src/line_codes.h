// The target's codes for its line settings, as ChangeTargetBaud carries them,
// and the rates its serial line supports.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "zvpsim/scenario.h"

namespace zvpsim {

// Baud code = index.
inline constexpr std::array<uint32_t, 10> kBaudByCode = {300,  600,   1200,  2400,  4800,
                                                         9600, 19200, 38400, 57600, 115200};

inline bool IsSupportedBaud(uint32_t baud) {
  for (uint32_t b : kBaudByCode) {
    if (b == baud) return true;
  }
  return false;
}

// The target's parity codes: 0 none, 1 even, 2 odd (not the PC's order).
inline std::optional<Parity> ParityFromTargetCode(uint8_t code) {
  switch (code) {
    case 0: return Parity::kNone;
    case 1: return Parity::kEven;
    case 2: return Parity::kOdd;
    default: return std::nullopt;
  }
}

// The target's stop-bit codes: 0 one, 1 two.
inline std::optional<uint8_t> StopBitsFromTargetCode(uint8_t code) {
  switch (code) {
    case 0: return 1;
    case 1: return 2;
    default: return std::nullopt;
  }
}

const char* ParityName(Parity parity);

}  // namespace zvpsim
