/*
 * Translates line settings into the target's own codes: a baud rate becomes its position in
 * kBaudTable, and zvp parity and stop-bit constants become target codes.
 */
#include "engine/baud_table.h"

#include "zvp.h"

namespace engine {

// Linear search; a rate absent from the table gives kDefaultBaudIndex.
int32_t BaudIndex(uint32_t baud) {
  for (std::size_t i = 0; i < kBaudTable.size(); ++i) {
    if (kBaudTable[i] == baud) return static_cast<int32_t>(i);
  }
  return kDefaultBaudIndex;
}

uint8_t TargetBaudCode(uint32_t baud) { return static_cast<uint8_t>(BaudIndex(baud)); }

// Odd and even swap codes here, and unknown parity maps to none.
uint8_t TargetParityCode(uint8_t lineParity) {
  constexpr uint8_t kTargetNone = 0, kTargetOdd = 2, kTargetEven = 1;
  switch (lineParity) {
    case ZVP_PARITY_NONE: return kTargetNone;
    case ZVP_PARITY_ODD: return kTargetOdd;
    case ZVP_PARITY_EVEN: return kTargetEven;
    default: return kTargetNone;
  }
}

uint8_t TargetStopBitsCode(uint8_t lineStopBits) {
  constexpr uint8_t kTargetOne = 0, kTargetTwo = 1;
  return lineStopBits == ZVP_STOP_BITS_2 ? kTargetTwo : kTargetOne;
}

}  // namespace engine
