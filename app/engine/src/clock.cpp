/*
 * Supplies the process-wide real clock and a sleep that polls a stop predicate between short
 * slices.
 */
#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/clock.h"

namespace engine {
namespace {

class RealClock : public Clock {
 public:
  void SleepMs(int32_t ms) override {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
};

}  // namespace

// A pending stop returns false before any sleep; ms of zero or less returns true at once.
bool Clock::SleepUnless(int32_t ms, const std::function<bool()>& stopRequested) {
  for (int32_t left = ms; left > 0; left -= kStopCheckMs) {
    if (stopRequested()) return false;
    SleepMs(std::min(left, kStopCheckMs));
  }
  return true;
}

Clock& SystemClock() {
  static RealClock clock;
  return clock;
}

}  // namespace engine
