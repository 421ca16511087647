// The signals an update run answers. Ctrl+C and SIGTERM ask for an abort;
// SIGHUP says the terminal is gone; SIGPIPE is ignored by the whole program,
// so that output to a closed pipe or terminal is dropped instead of killing
// a run in the middle of a flash. On Windows the console's Ctrl+C and
// Ctrl+Break count as SIGINT, and closing the console, logging off or
// shutting down as SIGHUP.
#pragma once

#include <memory>

namespace cli {

struct SignalsSeen {
  int interrupts = 0;  // SIGINT and SIGTERM (Ctrl+C, Ctrl+Break) so far
  bool hangUp = false;  // SIGHUP came
};

// Writes to a closed reader fail with EPIPE instead of ending the process.
void IgnoreBrokenPipes();

// From now on SIGINT, SIGTERM and SIGHUP are counted (from 0), not fatal. No
// SA_RESTART: a question waiting for input returns at once.
void CatchRunSignals();
SignalsSeen SignalsSoFar();

// Holds SIGINT, SIGTERM and SIGHUP back in the calling thread while it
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
