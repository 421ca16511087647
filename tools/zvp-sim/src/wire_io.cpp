#include "wire_io.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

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

int MsLeft(Clock::time_point deadline) {
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// Start bit, eight data bits, the parity bit if any, the stop bits.
int BitsPerByte(const LineSettings& s) {
  return 1 + 8 + (s.parity == Parity::kNone ? 0 : 1) + s.stopBits;
}

}  // namespace

WireIo::WireIo(int stopFd, UnheardHook unheard) : stopFd_(stopFd), unheard_(std::move(unheard)) {}

IoStatus WireIo::Fill(int timeoutMs) {
  const bool forever = timeoutMs < 0;
  const auto deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : timeoutMs);
  for (;;) {
    const int wait = forever ? -1 : MsLeft(deadline);
    pollfd p[2] = {{stopFd_, POLLIN, 0}, {line_ != nullptr ? line_->Master() : -1, POLLIN, 0}};
    int n = ::poll(p, 2, wait);
    if (n < 0 && errno != EINTR) return IoStatus::kStopped;
    if (p[0].revents != 0 && StopGraceOver()) return IoStatus::kStopped;
    if (n > 0 && (p[1].revents & POLLIN)) {
      IoStatus s = TakeFromLine();
      if (s != IoStatus::kTimedOut) return s;
    } else if (p[0].revents != 0) {
      return IoStatus::kStopped;
    } else if (n > 0) {
      // Hung up or in error with nothing to read: wait rather than spin.
      if (Sleep(kErrorBackoffMs) == IoStatus::kStopped) return IoStatus::kStopped;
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
  if (got < 0 && errno != EAGAIN && errno != EINTR) {
    return Sleep(kErrorBackoffMs) == IoStatus::kStopped ? IoStatus::kStopped : IoStatus::kTimedOut;
  }
  if (got <= 0) return IoStatus::kTimedOut;
  if (buffer[0] != TIOCPKT_DATA) {
    // The PC flushed its output (as it does when it opens the port): what it
    // sent and the target had not read is gone.
    return (buffer[0] & TIOCPKT_FLUSHWRITE) ? IoStatus::kFlushed : IoStatus::kTimedOut;
  }
  const uint8_t* data = buffer + 1;
  const std::size_t count = static_cast<std::size_t>(got - 1);
  auto peer = line_->PeerSettings();
  if (!peer || !SameLine(own_, *peer)) {
    unheard_(count, peer);
    return IoStatus::kTimedOut;
  }
  input_.insert(input_.end(), data, data + count);
  return WaitWireTime(count);
}

IoStatus WireIo::PeekByte(uint8_t& b, int timeoutMs) {
  if (input_.empty()) {
    IoStatus s = Fill(timeoutMs);
    if (s != IoStatus::kOk) return s;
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
  for (std::size_t i = 0; i < n; ++i) {
    IoStatus s = ReadByte(out[i], i == 0 ? firstMs : gapMs);
    if (s != IoStatus::kOk) {
      Unread(out, i);  // a partial frame is not lost for the caller's resync
      return s;
    }
  }
  return IoStatus::kOk;
}

void WireIo::Unread(const uint8_t* bytes, std::size_t n) {
  input_.insert(input_.begin(), bytes, bytes + n);
}

bool WireIo::Write(const uint8_t* data, std::size_t n) {
  // Paced bytes reach the PC once their wire time has passed.
  if (WaitWireTime(n) == IoStatus::kStopped) return false;
  std::size_t done = 0;
  while (done < n) {
    if (line_ == nullptr || !line_->IsOpen()) return false;
    pollfd p[2] = {{stopFd_, POLLIN, 0}, {line_->Master(), POLLOUT, 0}};
    int ready = ::poll(p, 2, kWriteStallMs);
    if (ready < 0 && errno == EINTR) continue;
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
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const int left = MsLeft(deadline);
    if (left <= 0) return IoStatus::kOk;
    pollfd p{stopFd_, POLLIN, 0};
    int n = ::poll(&p, 1, left);
    if (n > 0) return IoStatus::kStopped;
  }
}

IoStatus WireIo::WaitWireTime(std::size_t n) {
  if (!pacing_ || own_.baud == 0) return IoStatus::kOk;
  const auto us = static_cast<long long>(n) * BitsPerByte(own_) * 1000000LL / own_.baud;
  const auto deadline = Clock::now() + std::chrono::microseconds(us);
  IoStatus s = Sleep(static_cast<int>(us / 1000));
  while (s == IoStatus::kOk && Clock::now() < deadline) {
    // The sub-millisecond rest, without poll's millisecond granularity.
    ::usleep(static_cast<useconds_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count()));
  }
  return s;
}

}  // namespace zvpsim
