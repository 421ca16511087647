// The console's events stand for the signals: Ctrl+C and Ctrl+Break for
// SIGINT, closing the console, logging off and shutting down for SIGHUP.
// The system calls the handler on a thread of its own.
#include <windows.h>

#include <atomic>

#include "run_signals.h"

namespace cli {
namespace {

std::atomic<int> interrupts{0};
std::atomic<bool> hangUp{false};

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      interrupts.fetch_add(1);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // Windows ends the process soon after these whatever the answer.
      hangUp = true;
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

// A write to a closed pipe fails with an error on Windows; it never ends
// the process, so there is nothing to turn off.
void IgnoreBrokenPipes() {}

void CatchRunSignals() {
  interrupts = 0;
  hangUp = false;
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

SignalsSeen SignalsSoFar() { return {interrupts.load(), hangUp.load()}; }

// The console's events never interrupt another thread's calls: nothing to
// hold back.
struct RunSignalsBlocked::SavedMask {};
RunSignalsBlocked::RunSignalsBlocked() = default;
RunSignalsBlocked::~RunSignalsBlocked() = default;

}  // namespace cli
