/*
 * Turns a record count into the shown percentage: 2 of 3 gives 66.67 + 0.5, truncated to 67; the
 * clamp keeps the cast in range.
 */
#include "progress_percent.h"

#include <limits>

namespace ui {

int32_t ProgressPercent(uint32_t records, int32_t totalRecords) {
  if (totalRecords <= 0) return 0;
  const double percent = static_cast<double>(records) / totalRecords * 100 + 0.5;
  constexpr double kLargest = std::numeric_limits<int32_t>::max();
  return percent >= kLargest ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(percent);
}

}  // namespace ui
