// The percentage that the progress display shows.
#pragma once

#include <cstdint>

namespace ui {

// records / totalRecords * 100, rounded half up, computed in double precision
// with the division first. 0 when there is no total to divide by; at most
// INT32_MAX.
int32_t ProgressPercent(uint32_t records, int32_t totalRecords);

}  // namespace ui
