/*
 * Supplies one process-wide Clock whose SleepMs really sleeps the calling thread. A zero or
 * negative delay returns at once.
 */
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

Clock& SystemClock() {
  static RealClock clock;
  return clock;
}

}  // namespace engine
