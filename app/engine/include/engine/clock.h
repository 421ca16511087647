// Every wait of the engine goes through a Clock, so tests need not wait.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

// How often a wait that may be cut short looks at its stop condition.
inline constexpr int32_t kStopCheckMs = 50;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual void SleepMs(int32_t ms) = 0;
  // Waits ms, in slices of at most kStopCheckMs, unless stopRequested()
  // comes true first, which it looks at before every slice. True when the
  // whole wait passed, false when it was cut short.
  virtual bool SleepUnless(int32_t ms, const std::function<bool()>& stopRequested);
};

// Sleeps for real.
Clock& SystemClock();

}  // namespace engine
