// The signals an update run answers. Ctrl+C and SIGTERM ask for an abort;
// SIGHUP says the terminal is gone; SIGPIPE is ignored by the whole program,
// so that output to a closed pipe or terminal is dropped instead of killing
// a run in the middle of a flash. On Windows the console's Ctrl+C and
// Ctrl+Break count as SIGINT, and closing the console, logging off or
// shutting down as SIGHUP. SIGUSR1 is how a whole line's run asks one of its
// targets to stop if it has not begun erasing, and to go on to its end if it
// has.
#pragma once

#include <memory>

namespace cli {

struct SignalsSeen {
  int interrupts = 0;  // SIGINT and SIGTERM (Ctrl+C, Ctrl+Break) so far
  bool hangUp = false;  // SIGHUP came
  bool stopBeforeErase = false;  // SIGUSR1 came
};

// Writes to a closed reader fail with EPIPE instead of ending the process.
void IgnoreBrokenPipes();

// From now on SIGINT, SIGTERM, SIGHUP and SIGUSR1 are counted (from 0), not fatal. No
// SA_RESTART: a question waiting for input returns at once.
void CatchRunSignals();
SignalsSeen SignalsSoFar();

// Holds SIGINT, SIGTERM, SIGHUP and SIGUSR1 back in the calling thread while it
// lives; a thread started meanwhile keeps them blocked for good, so that
// they never interrupt the worker's exchanges with the target.
class RunSignalsBlocked {
 public:
  RunSignalsBlocked();
  ~RunSignalsBlocked();
  RunSignalsBlocked(const RunSignalsBlocked&) = delete;
  RunSignalsBlocked& operator=(const RunSignalsBlocked&) = delete;

 private:
  struct SavedMask;
  std::unique_ptr<SavedMask> previous_;
};

}  // namespace cli
