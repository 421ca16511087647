#include "fault_guard.h"

#include <setjmp.h>
#include <signal.h>

#include <cstdint>
#include <mutex>

namespace firmware {
namespace {

struct GuardFrame {
  sigjmp_buf jump;
  uintptr_t begin;
  uintptr_t end;
};

// The guarded call running on this thread, if any. Initial-exec TLS: read in
// the signal handler without any lazy allocation.
__attribute__((tls_model("initial-exec"))) thread_local GuardFrame* tGuard = nullptr;

struct sigaction gPrevious {};
std::once_flag gInstalled;

void OnBusError(int signal, siginfo_t* info, void* context) {
  GuardFrame* guard = tGuard;
  const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
  if (guard != nullptr && address >= guard->begin && address < guard->end) {
    siglongjmp(guard->jump, 1);
  }
  if ((gPrevious.sa_flags & SA_SIGINFO) != 0 && gPrevious.sa_sigaction != nullptr) {
    gPrevious.sa_sigaction(signal, info, context);
  } else if (gPrevious.sa_handler != SIG_DFL && gPrevious.sa_handler != SIG_IGN) {
    gPrevious.sa_handler(signal);
  } else {
    // The default action: raised again once this handler returns (a fault
    // also recurs when the access is retried), now ending the process.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
  }
}

void Install() {
  struct sigaction action {};
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, &gPrevious);
}

}  // namespace

bool RunGuarded(const void* begin, size_t size, void (*body)(void*), void* context) {
  std::call_once(gInstalled, Install);
  GuardFrame frame;
  frame.begin = reinterpret_cast<uintptr_t>(begin);
  frame.end = frame.begin + size;
  GuardFrame* const outer = tGuard;
  if (sigsetjmp(frame.jump, 1) != 0) {
    tGuard = outer;
    return false;
  }
  tGuard = &frame;
  body(context);
  tGuard = outer;
  return true;
}

}  // namespace firmware
