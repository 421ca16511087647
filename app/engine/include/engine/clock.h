// Every wait of the engine goes through a Clock, so tests need not wait.
#pragma once

#include <cstdint>

namespace engine {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual void SleepMs(int32_t ms) = 0;
};

// Sleeps for real.
Clock& SystemClock();

}  // namespace engine
