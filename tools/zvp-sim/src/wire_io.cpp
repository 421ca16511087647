#include "wire_io.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace zvpsim {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadChunk = 4096;
constexpr int kWriteStallMs = 2000;  // a PC that takes nothing for this long has gone
constexpr int kErrorBackoffMs = 20;  // after a read error, before trying again
// After the stop signal, bytes already on the line are still taken for this
// long, so that an exchange the PC has finished is traced.
constexpr int kStopGraceMs = 200;
constexpr int64_t kNsPerMs = 1'000'000;

int MsLeft(Clock::time_point deadline) {
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

WireIo::WireIo(int stopFd, UnheardHook unheard, PaceClock& clock)
    : stopFd_(stopFd), unheard_(std::move(unheard)), clock_(clock), pacer_(clock) {}

IoStatus WireIo::Fill(int timeoutMs) {
  const bool forever = timeoutMs < 0;
  const auto deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : timeoutMs);
  for (;;) {
    const int wait = forever ? -1 : MsLeft(deadline);
    const bool open = line_ != nullptr && line_->IsOpen();
    pollfd p[3] = {{stopFd_, POLLIN, 0},
                   {open ? line_->Master() : -1, POLLIN, 0},
                   {open ? line_->PeerWatch() : -1, POLLIN, 0}};
    int n = ::poll(p, 3, wait);
    if (n < 0 && errno != EINTR) return IoStatus::kStopped;
    if (p[0].revents != 0 && StopGraceOver()) return IoStatus::kStopped;
    if (n > 0 && (p[1].revents & POLLIN)) {
      // What the PC sent before it left still counts.
      IoStatus s = TakeFromLine();
      if (s != IoStatus::kTimedOut) return s;
    } else if (p[0].revents != 0) {
      return IoStatus::kStopped;
    } else if (n > 0 && (p[2].revents & POLLIN)) {
      if (PeerLeft()) return IoStatus::kFlushed;
    } else if (n > 0) {
      // Hung up or in error with nothing to read: wait rather than spin.
      if (Pause(kErrorBackoffMs) == IoStatus::kStopped) return IoStatus::kStopped;
    }
    if (!forever && Clock::now() >= deadline) return IoStatus::kTimedOut;
  }
}

bool WireIo::StopGraceOver() {
  if (!stopSeenAt_) stopSeenAt_ = Clock::now();
  return Clock::now() - *stopSeenAt_ >= std::chrono::milliseconds(kStopGraceMs);
}

IoStatus WireIo::TakeFromLine() {
  uint8_t buffer[1 + kReadChunk];
  ssize_t got = ::read(line_->Master(), buffer, sizeof buffer);
  // The moment the bytes came, before the checks below take their time.
  const int64_t readAt = pacing_ ? clock_.NowNs() : 0;
  if (got < 0 && errno != EAGAIN && errno != EINTR) {
    return Pause(kErrorBackoffMs) == IoStatus::kStopped ? IoStatus::kStopped : IoStatus::kTimedOut;
  }
  if (got <= 0) return IoStatus::kTimedOut;
  if (buffer[0] != TIOCPKT_DATA) {
    // The PC flushed its output (as it does when it opens the port): what it
    // sent and the target had not read is gone, and so is what the target
    // had taken of it.
    if (!(buffer[0] & TIOCPKT_FLUSHWRITE)) return IoStatus::kTimedOut;
    input_.clear();
    return IoStatus::kFlushed;
  }
  const uint8_t* data = buffer + 1;
  const std::size_t count = static_cast<std::size_t>(got - 1);
  auto peer = line_->PeerSettings();
  if (!peer || !SameLine(own_, *peer)) {
    unheard_(count, peer);
    return IoStatus::kTimedOut;
  }
  input_.insert(input_.end(), data, data + count);
  // Taken at once; the target's next bytes wait until these have crossed.
  if (pacing_) pacer_.Received(count, readAt);
  return IoStatus::kOk;
}

IoStatus WireIo::PeekByte(uint8_t& b, int timeoutMs) {
  if (input_.empty()) {
    IoStatus s = Fill(timeoutMs);
    if (s != IoStatus::kOk) {
      pacer_.EndTurn();
      return s;
    }
  }
  b = input_.front();
  return IoStatus::kOk;
}

IoStatus WireIo::ReadByte(uint8_t& b, int timeoutMs) {
  IoStatus s = PeekByte(b, timeoutMs);
  if (s == IoStatus::kOk) input_.pop_front();
  return s;
}

IoStatus WireIo::ReadExact(uint8_t* out, std::size_t n, int firstMs, int gapMs) {
  // What has come is taken at once; only a wait for more has a time limit.
  for (std::size_t i = 0; i < n;) {
    uint8_t first = 0;
    IoStatus s = PeekByte(first, i == 0 ? firstMs : gapMs);
    if (s != IoStatus::kOk) {
      Unread(out, i);  // a partial frame is not lost for the caller's resync
      return s;
    }
    const std::size_t take = std::min(n - i, input_.size());
    std::copy_n(input_.begin(), take, out + i);
    input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(take));
    i += take;
  }
  return IoStatus::kOk;
}

void WireIo::Unread(const uint8_t* bytes, std::size_t n) {
  input_.insert(input_.begin(), bytes, bytes + n);
}

bool WireIo::Write(const uint8_t* data, std::size_t n) {
  // Paced bytes reach the PC once their wire time has passed.
  if (pacing_ && own_.baud != 0 && WaitLine(pacer_.SendDeadline(n)) != IoStatus::kOk) return false;
  std::size_t done = 0;
  while (done < n) {
    if (line_ == nullptr || !line_->IsOpen()) return false;
    pollfd p[3] = {{stopFd_, POLLIN, 0}, {line_->Master(), POLLOUT, 0}, {line_->PeerWatch(), POLLIN, 0}};
    int ready = ::poll(p, 3, kWriteStallMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready > 0 && (p[2].revents & POLLIN) && PeerLeft()) return false;
    if (ready <= 0 || p[0].revents != 0 || !(p[1].revents & POLLOUT)) return false;
    ssize_t w = ::write(line_->Master(), data + done, n - done);
    if (w < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (w <= 0) return false;
    done += static_cast<std::size_t>(w);
  }
  return true;
}

IoStatus WireIo::Sleep(int ms) {
  if (ms <= 0) return IoStatus::kOk;
  const int64_t deadline = pacing_ ? pacer_.AfterLine(ms)
                                   : clock_.NowNs() + static_cast<int64_t>(ms) * kNsPerMs;
  return WaitLine(deadline);
}

IoStatus WireIo::WaitLine(int64_t deadlineNs) {
  IoStatus status = IoStatus::kOk;
  WaitUntil(clock_, deadlineNs, [&](int ms) { return Watch(ms, status); });
  if (status != IoStatus::kOk) pacer_.EndTurn();
  return status;
}

bool WireIo::Watch(int ms, IoStatus& status) {
  // POLLPRI: a packet-mode status (a flush) is waiting; data the PC sends
  // meanwhile stays for later.
  const bool open = line_ != nullptr && line_->IsOpen();
  pollfd p[3] = {{stopFd_, POLLIN, 0},
                 {open ? line_->Master() : -1, POLLPRI, 0},
                 {open ? line_->PeerWatch() : -1, POLLIN, 0}};
  if (::poll(p, 3, ms) <= 0) return true;
  if (p[0].revents != 0) {
    status = IoStatus::kStopped;
    return false;
  }
  if (p[2].revents & POLLIN) {
    if (PeerLeft()) {
      status = IoStatus::kFlushed;
      return false;
    }
  }
  if (p[1].revents & POLLPRI) {
    const IoStatus s = TakeFromLine();
    if (s == IoStatus::kStopped || s == IoStatus::kFlushed) {
      status = s;
      return false;
    }
  }
  return true;
}

bool WireIo::PeerLeft() {
  if (!line_->TakePeerCloses()) return false;
  // The PC has closed its end, maybe by dying: what it left unread is
  // dropped, and the exclusive flag it may have left on the line is cleared,
  // as the last close of a real port does.
  input_.clear();
  ::tcflush(line_->Master(), TCIFLUSH);
  line_->ClearExclusive();
  return true;
}

IoStatus WireIo::Pause(int ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const int left = MsLeft(deadline);
    if (left <= 0) return IoStatus::kOk;
    pollfd p{stopFd_, POLLIN, 0};
    if (::poll(&p, 1, left) > 0) return IoStatus::kStopped;
  }
}

}  // namespace zvpsim
