#include "line_pacer.h"

#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <cerrno>

namespace zvpsim {

namespace {

constexpr int64_t kNsPerSecond = 1'000'000'000;
constexpr int64_t kNsPerMs = 1'000'000;
// Waits up to this long end in one absolute sleep without watching anything.
constexpr int64_t kLastSliceNs = 2 * kNsPerMs;
constexpr unsigned long kFinestSlackNs = 1;
// A sleep ends this long before its moment, and the rest is spent watching
// the clock: waking from a sleep takes 45 to 65 us on a quiet virtual
// machine, which would make every answer that late. The processor time it
// costs is at most this much per write the target paces.
constexpr int64_t kSpinLeadNs = 100'000;

class SystemClock final : public PaceClock {
 public:
  int64_t NowNs() override {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * kNsPerSecond + t.tv_nsec;
  }
  void SleepUntilNs(int64_t deadlineNs) override {
    const int64_t wakeNs = deadlineNs - kSpinLeadNs;
    timespec t{};
    t.tv_sec = static_cast<time_t>(wakeNs / kNsPerSecond);
    t.tv_nsec = static_cast<long>(wakeNs % kNsPerSecond);
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
    while (NowNs() < deadlineNs) {
    }
  }
};

}  // namespace

PaceClock& SystemPaceClock() {
  static SystemClock clock;
  return clock;
}

void UseFinestTimerSlack() { ::prctl(PR_SET_TIMERSLACK, kFinestSlackNs, 0, 0, 0); }

int BitsPerByte(const LineSettings& s) {
  return 1 + 8 + (s.parity == Parity::kNone ? 0 : 1) + s.stopBits;
}

int64_t LinePacer::WireNs(std::size_t n) const {
  if (line_.baud == 0) return 0;
  return static_cast<int64_t>(n) * BitsPerByte(line_) * kNsPerSecond / line_.baud;
}

int64_t LinePacer::FreeFrom() const { return std::max(clock_.NowNs(), lineFreeNs_); }

int64_t LinePacer::NextStart() const {
  return inTurn_ ? std::max(lineFreeNs_, readyNs_) : FreeFrom();
}

void LinePacer::Received(std::size_t n, int64_t atNs) {
  lineFreeNs_ = std::max(atNs, lineFreeNs_) + WireNs(n);
  inTurn_ = true;
}

int64_t LinePacer::SendDeadline(std::size_t n) {
  lineFreeNs_ = NextStart() + WireNs(n);
  inTurn_ = true;
  return lineFreeNs_;
}

int64_t LinePacer::AfterLine(int ms) {
  readyNs_ = NextStart() + static_cast<int64_t>(ms) * kNsPerMs;
  inTurn_ = true;
  return readyNs_;
}

bool WaitUntil(PaceClock& clock, int64_t deadlineNs, const std::function<bool(int ms)>& watch) {
  for (;;) {
    const int64_t left = deadlineNs - clock.NowNs();
    if (left <= 0) return true;
    const int64_t watchMs = (left - kLastSliceNs) / kNsPerMs;  // whole milliseconds
    if (watchMs <= 0) {
      clock.SleepUntilNs(deadlineNs);
      return true;
    }
    if (!watch(static_cast<int>(std::min<int64_t>(watchMs, 60'000)))) return false;
  }
}

}  // namespace zvpsim
