/*
 * Records the run's signals in flags that the handlers set and SignalsSoFar reads. SIGINT and
 * SIGTERM count as interrupts, SIGHUP sets the hang-up flag and SIGUSR1 sets the stop-before-erase
 * flag. CatchRunSignals resets the flags and installs the handlers. RunSignalsBlocked blocks the
 * same four signals in the calling thread for its lifetime and restores the earlier mask when
 * destroyed.
 */
#include "run_signals.h"

#include <pthread.h>
#include <signal.h>

namespace cli {
namespace {

// volatile sig_atomic_t is the type a handler may write and ordinary code may read.
volatile sig_atomic_t interrupts = 0;
volatile sig_atomic_t hangUp = 0;
volatile sig_atomic_t stopBeforeErase = 0;

// The signals are counted, so a second interrupt can be told apart from the first.
void OnInterrupt(int) { interrupts = interrupts + 1; }
void OnHangUp(int) { hangUp = 1; }
void OnStopBeforeErase(int) { stopBeforeErase = 1; }

void Catch(int signal, void (*handler)(int)) {
  struct sigaction action {};
  // sa_flags stays zero, so SA_RESTART is off and a blocking call interrupted by one of these
  // signals fails with EINTR.
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

sigset_t RunSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, SIGUSR1);
  return set;
}

}  // namespace

// With SIGPIPE ignored, a write to a closed pipe fails with EPIPE instead of ending the process.
void IgnoreBrokenPipes() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(SIGPIPE, &action, nullptr);
}

void CatchRunSignals() {
  interrupts = 0;
  hangUp = 0;
  stopBeforeErase = 0;
  Catch(SIGINT, OnInterrupt);
  Catch(SIGTERM, OnInterrupt);
  Catch(SIGHUP, OnHangUp);
  Catch(SIGUSR1, OnStopBeforeErase);
}

SignalsSeen SignalsSoFar() { return {static_cast<int>(interrupts), hangUp != 0, stopBeforeErase != 0}; }

struct RunSignalsBlocked::SavedMask {
  sigset_t set;
};

RunSignalsBlocked::RunSignalsBlocked() : previous_(std::make_unique<SavedMask>()) {
  const sigset_t set = RunSignals();
  // previous_ keeps the mask as it was before blocking, for the destructor to restore.
  pthread_sigmask(SIG_BLOCK, &set, &previous_->set);
}

RunSignalsBlocked::~RunSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_->set, nullptr); }

}  // namespace cli
