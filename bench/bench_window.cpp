/*
 * Stores the worker's progress and finished messages in public fields, counts every question while
 * giving the refusing or plain answer, and sleeps for real while adding up the waits.
 */
#include "bench_window.h"

#include <sys/resource.h>

namespace bench {
namespace {

// User plus system CPU time of the calling thread in ms, and 0 when getrusage fails; for example,
// 1 s and 250000 us give 1250 ms.
double ThreadCpuMs() {
  rusage usage{};
  if (::getrusage(RUSAGE_THREAD, &usage) != 0) return 0;
  auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

}  // namespace

void BenchWindow::PostUpdateMessage(engine::PostedMessage message) {
  switch (message.message) {
    case engine::WM_UPDATE_PROGRESS:
      lastRecords = static_cast<int64_t>(message.wParam);
      lastBytes = message.lParam;
      break;
    case engine::WM_UPDATE_FINISHED:
      // Posted by the worker as its last act, on its own thread.
      workerCpuMs = ThreadCpuMs();
      finishedAt = std::chrono::steady_clock::now();
      result = message.lParam;
      finished = true;
      break;
    default:
      break;
  }
}

engine::MessageBoxAnswer BenchWindow::ShowMessageBox(const engine::MessageBoxRequest& box) {
  ++questions;
  // A Yes/No box gets No, and any other kind gets Ok, so the run never goes down a path the user
  // would have to confirm.
  return box.buttons == engine::MessageBoxButtons::YesNo ? engine::MessageBoxAnswer::No
                                                         : engine::MessageBoxAnswer::Ok;
}

engine::PasswordDialogEnd BenchWindow::RunPasswordDialog(const engine::PasswordContinueHandler&) {
  ++questions;
  return engine::PasswordDialogEnd::Cancel;
}

int32_t BenchWindow::GetTimeoutMs(int32_t index) {
  return settings_.GetTimeoutMs(index, descriptor_.EZOMFTimeout);
}

void TallyClock::SleepMs(int32_t ms) {
  ++sleeps;
  // A wait of zero or less still counts as a sleep, but it adds nothing and does not sleep.
  if (ms <= 0) return;
  sleptMs += ms;
  engine::SystemClock().SleepMs(ms);
}

}  // namespace bench
