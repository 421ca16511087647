/*
 * Replaces cursor shapes outside the arrow-to-hourglass range with the arrow, and turns rack and
 * slot list indexes into slot numbers; slots in the main rack count from 1.
 */
#include "engine/window_services.h"

namespace engine {

int32_t CursorShapeOrArrow(int32_t shape) {
  return (shape >= kCursorArrow && shape <= kCursorArrowHourglass) ? shape : kCursorArrow;
}

int32_t SlotNumberFromLists(int32_t rackIndex, int32_t slotIndex) {
  constexpr int32_t kMainRack = 0;
  return rackIndex == kMainRack ? slotIndex + 1 : slotIndex;
}

}  // namespace engine
