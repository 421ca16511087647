// Bytes in and out of the line, as the target hears and sends them: only
// while the PC's port has the target's settings, every wait bounded or ended
// by the stop signal, and optionally at the pace of the wire.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "pty_line.h"
#include "zvpsim/scenario.h"

namespace zvpsim {

enum class IoStatus {
  kOk,
  kTimedOut,
  kFlushed,  // the PC discarded what it had sent and the target had not read
  kStopped,
};

class WireIo {
 public:
  // Told of bytes that arrived while the PC's settings differed; `peer` is
  // what the PC used, if it could be read.
  using UnheardHook = std::function<void(std::size_t count, const std::optional<LineSettings>& peer)>;

  WireIo(int stopFd, UnheardHook unheard);

  void SetLine(PtyLine* line) { line_ = line; input_.clear(); }
  void SetSettings(const LineSettings& own) { own_ = own; }
  void SetPacing(bool on) { pacing_ = on; }

  // Waits up to timeoutMs (negative: until stopped) for a byte. Bytes already
  // on the line are still read after the stop signal.
  IoStatus ReadByte(uint8_t& b, int timeoutMs);
  // The same, but leaves the byte to be read again.
  IoStatus PeekByte(uint8_t& b, int timeoutMs);
  // n bytes: the first within firstMs, each further one within gapMs.
  IoStatus ReadExact(uint8_t* out, std::size_t n, int firstMs, int gapMs);
  // Puts bytes back in front of what is still to be read.
  void Unread(const uint8_t* bytes, std::size_t n);

  // False if the PC stops taking bytes for a while, or on stop.
  bool Write(const uint8_t* data, std::size_t n);
  // Sleeps, cut short by the stop signal.
  IoStatus Sleep(int ms);

 private:
  IoStatus Fill(int timeoutMs);
  // One read of the line: kOk with bytes added, kFlushed, kStopped, or
  // kTimedOut when nothing usable came.
  IoStatus TakeFromLine();
  IoStatus WaitWireTime(std::size_t n);
  bool StopGraceOver();

  int stopFd_;
  UnheardHook unheard_;
  PtyLine* line_ = nullptr;
  LineSettings own_;
  bool pacing_ = false;
  std::deque<uint8_t> input_;
  std::optional<std::chrono::steady_clock::time_point> stopSeenAt_;
};

}  // namespace zvpsim
