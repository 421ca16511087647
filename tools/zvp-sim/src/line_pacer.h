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

// The target's actions in one turn (from the PC's bytes to the target's
// last answer) follow one another on the line clock, as on a real line,
// where the target's answer starts the moment the PC's bytes have crossed
// and its next frame the moment the answer has: a wake-up that comes late
// delays that one write, never the moments of the next ones. Only the PC's
// bytes, and a turn that ended in waiting for the PC, set the clock to the
// real moment again.
class LinePacer {
 public:
  explicit LinePacer(PaceClock& clock) : clock_(clock) {}

  void SetLine(const LineSettings& line) { line_ = line; }
  // Wire time of n bytes at the current settings.
  int64_t WireNs(std::size_t n) const;
  // The PC's n bytes, read at atNs: they hold the line from then, or from
  // when it is free, for their wire time. They start the target's turn.
  void Received(std::size_t n, int64_t atNs);
  // The target is to send n bytes: the moment they have crossed the line,
  // which then stays busy until that moment. In a turn they follow the
  // target's previous action; otherwise they start now or when the line is
  // free, whichever is later.
  int64_t SendDeadline(std::size_t n);
  // The target works ms (on a request that has crossed the line): the
  // moment it is done, from which its next bytes start.
  int64_t AfterLine(int ms);
  // The target waited for the PC and nothing came, or its wait was cut
  // short: its next action counts from the real moment again, and work it
  // had begun is dropped.
  void EndTurn() {
    inTurn_ = false;
    readyNs_ = 0;
  }

 private:
  int64_t FreeFrom() const;
  // Where the target's next action starts.
  int64_t NextStart() const;

  PaceClock& clock_;
  LineSettings line_;
  int64_t lineFreeNs_ = 0;
  int64_t readyNs_ = 0;  // end of the target's work in this turn
  bool inTurn_ = false;
};

// Waits until deadlineNs. A wait longer than a short last slice is spent in
// watch(ms), which returns false to give up (the wait then returns false);
// the last slice is one absolute sleep. A deadline already past returns at
// once; no wait is ever computed from a clock reading that may be stale.
bool WaitUntil(PaceClock& clock, int64_t deadlineNs, const std::function<bool(int ms)>& watch);

}  // namespace zvpsim
