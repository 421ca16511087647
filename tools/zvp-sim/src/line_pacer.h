// The line clock of a paced target: when the one half-duplex line is next
// free, and waits until an absolute moment on the monotonic clock, so that
// late wake-ups never add up from one byte or frame to the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "zvpsim/scenario.h"

namespace zvpsim {

// Nanoseconds on the monotonic clock, and sleeps to an absolute moment.
class PaceClock {
 public:
  virtual ~PaceClock() = default;
  virtual int64_t NowNs() = 0;
  // Returns at or after deadlineNs; at once when that has passed.
  virtual void SleepUntilNs(int64_t deadlineNs) = 0;
};

// CLOCK_MONOTONIC and clock_nanosleep(TIMER_ABSTIME).
PaceClock& SystemPaceClock();

// Sets the calling thread's timer slack to its minimum, so that its sleeps
// end when asked rather than up to 50 µs later.
void UseFinestTimerSlack();

// Start bit, eight data bits, the parity bit unless none, the stop bits.
int BitsPerByte(const LineSettings& s);

class LinePacer {
 public:
  explicit LinePacer(PaceClock& clock) : clock_(clock) {}

  void SetLine(const LineSettings& line) { line_ = line; }
  // Wire time of n bytes at the current settings.
  int64_t WireNs(std::size_t n) const;
  // The PC's n bytes have just been read: they hold the line from now, or
  // from when it is free, for their wire time.
  void Received(std::size_t n);
  // The target is to send n bytes: the moment they have crossed the line,
  // which then stays busy until that moment.
  int64_t SendDeadline(std::size_t n);
  // The moment ms from now, or from when the line is free if that is later:
  // work on a request starts once the request has crossed.
  int64_t AfterLine(int ms) const;

 private:
  int64_t FreeFrom() const;

  PaceClock& clock_;
  LineSettings line_;
  int64_t lineFreeNs_ = 0;
};

// Waits until deadlineNs. A wait longer than a short last slice is spent in
// watch(ms), which returns false to give up (the wait then returns false);
// the last slice is one absolute sleep. A deadline already past returns at
// once; no wait is ever computed from a clock reading that may be stale.
bool WaitUntil(PaceClock& clock, int64_t deadlineNs, const std::function<bool(int ms)>& watch);

}  // namespace zvpsim
