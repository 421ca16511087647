/*
 * Installs a table of static functions as the port layer, and each of them works on the one live
 * FakePort through current_; a second instance replaces the first. Scripted pieces of input wait
 * in input_. The fake clock nowMs_ moves only through waits and sleeps. Each call is noted in
 * log_, stamped with the current fake time, and written bytes collect in written_.
 */
#include "fake_port.h"

#include <algorithm>
#include <deque>
#include <cstring>

namespace zvp::testing {

FakePort* FakePort::current_ = nullptr;

// Aggregate initialisation is positional, so these entries must stay in the order of the PortIo
// fields.
const PortIo FakePort::kTable = {Open,         Configure, WaitReadable, Read,    Write, Drain,
                                 PurgeBuffers, SetBreak,  Close,        SleepMs, Now,   SteadyMs,
                                 TakeError};

FakePort::FakePort() {
  current_ = this;
  SetPortIoForTesting(&kTable);
}

FakePort::~FakePort() {
  SetPortIoForTesting(nullptr);
  current_ = nullptr;
}

void FakePort::Feed(std::vector<uint8_t> bytes) {
  input_.push_back({Piece::kData, std::move(bytes)});
}
void FakePort::FeedAt(int64_t atMs, std::vector<uint8_t> bytes) {
  input_.push_back({Piece::kData, std::move(bytes), atMs});
}
void FakePort::FeedHangUp() { input_.push_back({Piece::kHangUp, {}}); }
void FakePort::FeedVanishedRead() { input_.push_back({Piece::kVanishedRead, {}}); }

void FakePort::Note(const std::string& what) {
  log_.push_back("@" + std::to_string(nowMs_) + " " + what);
}

int FakePort::Open(const char* path) {
  FakePort& f = *current_;
  f.openedPath_ = path;
  // The path is recorded even when opening is refused; a refusal leaves open_ false and logs
  // nothing.
  if (f.refuseOpen_) return -1;
  f.open_ = true;
  f.Note("open");
  return 7;
}

void FakePort::Configure(int, const LineSettings& s) {
  current_->Note("configure " + std::to_string(s.baudRate) + " " + std::to_string(s.dataBits) +
                 " " + std::to_string(s.parity) + " " + std::to_string(s.stopBits) +
                 (s.dtrOn ? " dtr" : "") + (s.rtsOn ? " rts" : ""));
}

// A wait times out when nothing is queued or the front piece arrives after now plus the time-out;
// the clock then moves on by the whole time-out. With now at 100, a piece at 400 and a 250 ms
// wait, 400 > 350, so the wait times out and now becomes 350. The next 250 ms wait sees 400 ≤ 600
// and moves the clock only to 400. Pieces from Feed have atMs 0 and are always ready.
WaitResult FakePort::WaitReadable(int, int timeoutMs) {
  FakePort& f = *current_;
  if (f.input_.empty() || f.input_.front().atMs > f.nowMs_ + timeoutMs) {
    f.nowMs_ += timeoutMs;
    f.Note("read timed out after " + std::to_string(timeoutMs));
    return WaitResult::kTimedOut;
  }
  f.nowMs_ = std::max(f.nowMs_, f.input_.front().atMs);
  // A hang-up piece is never removed, so every later wait fails as well.
  return f.input_.front().kind == Piece::kHangUp ? WaitResult::kFailed : WaitResult::kReadable;
}

int FakePort::TakeError(int) { return 0; }

long FakePort::Read(int, const iovec* parts, int count) {
  FakePort& f = *current_;
  ++f.readCalls_;
  if (f.input_.empty()) return -1;
  Piece& p = f.input_.front();
  // A vanished read yields 0 just once; the piece is removed.
  if (p.kind == Piece::kVanishedRead) {
    f.input_.pop_front();
    return 0;
  }
  std::size_t n = 0;
  // Parts are filled in order until the piece runs out, and leftover bytes stay at the front for
  // the next read. A 10-byte piece read into parts of 4 and 3 returns 7 and leaves 3.
  for (int i = 0; i < count && n < p.bytes.size(); ++i) {
    const std::size_t step = std::min(parts[i].iov_len, p.bytes.size() - n);
    std::memcpy(parts[i].iov_base, p.bytes.data() + n, step);
    n += step;
  }
  p.bytes.erase(p.bytes.begin(), p.bytes.begin() + static_cast<long>(n));
  if (p.bytes.empty()) f.input_.pop_front();
  return static_cast<long>(n);
}

long FakePort::Write(int, const iovec* parts, int count) {
  FakePort& f = *current_;
  if (f.failWrites_) return -1;
  std::size_t n = 0;
  for (int i = 0; i < count; ++i) {
    std::size_t take = parts[i].iov_len;
    // The limit caps the total across all parts; with a limit of 5 and parts of 3 and 4, the call
    // takes 3, then 2, and stops.
    if (f.writeLimit_ != 0) take = std::min(take, f.writeLimit_ - n);
    const auto* bytes = static_cast<const uint8_t*>(parts[i].iov_base);
    f.written_.insert(f.written_.end(), bytes, bytes + take);
    n += take;
    if (f.writeLimit_ != 0 && n == f.writeLimit_) break;
  }
  f.Note("write " + std::to_string(n));
  return static_cast<long>(n);
}

void FakePort::Drain(int) { current_->Note("drain"); }

// Both kinds of purge discard the same arrived input; only the log line differs.
void FakePort::PurgeBuffers(int, Purge what) {
  FakePort& f = *current_;
  if (what == Purge::kInputAndOutput) {
    f.Note("purge input+output");
  } else {
    f.Note("purge input");
  }
  // Input that has arrived and is unread is thrown away, as a driver would;
  // what is still to come arrives later.
  std::erase_if(f.input_, [&](const Piece& p) { return p.atMs <= f.nowMs_; });
}

void FakePort::SetBreak(int, bool on) { current_->Note(on ? "break on" : "break off"); }

void FakePort::Close(int) {
  current_->open_ = false;
  current_->Note("close");
}

// Zero or negative sleeps leave the clock unchanged.
void FakePort::SleepMs(int ms) {
  if (ms > 0) current_->nowMs_ += ms;
}

// Calendar time is separate from the millisecond clock and changes only through SetCalendarTime.
std::time_t FakePort::Now() { return current_->calendar_; }

int64_t FakePort::SteadyMs() { return current_->nowMs_; }

}  // namespace zvp::testing
