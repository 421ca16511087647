// The baud rates the engine connects and updates at, and the codes by which
// the target knows the line settings.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace engine {

inline constexpr std::array<uint32_t, 10> kBaudTable = {300,   600,   1200,  2400,  4800,
                                                        9600,  19200, 38400, 57600, 115200};
// Index of 19200, also the index of every rate not in the table.
inline constexpr int32_t kDefaultBaudIndex = 6;

// Position of the rate in kBaudTable, or kDefaultBaudIndex.
int32_t BaudIndex(uint32_t baud);

// Codes of ChangeTargetBaud. The target numbers the rates by their place in
// the baud table; its parity codes are not the line's (odd 2, even 1).
uint8_t TargetBaudCode(uint32_t baud);
uint8_t TargetParityCode(uint8_t lineParity);
uint8_t TargetStopBitsCode(uint8_t lineStopBits);

}  // namespace engine
