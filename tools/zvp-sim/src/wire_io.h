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

#include "line_pacer.h"
#include "pty_line.h"
#include "zvpsim/scenario.h"

namespace zvpsim {

enum class IoStatus {
  kOk,
  kTimedOut,
  kFlushed,  // the PC discarded what it had sent and the target had not read,
             // or closed the line: whatever exchange was going on is over
  kStopped,
};

class WireIo {
 public:
  // Told of bytes that arrived while the PC's settings differed; `peer` is
  // what the PC used, if it could be read.
  using UnheardHook = std::function<void(std::size_t count, const std::optional<LineSettings>& peer)>;

  WireIo(int stopFd, UnheardHook unheard, PaceClock& clock = SystemPaceClock());

  void SetLine(PtyLine* line) { line_ = line; input_.clear(); }
  void SetSettings(const LineSettings& own) { own_ = own; pacer_.SetLine(own); }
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

  // False if the PC stops taking bytes for a while, resets or leaves the
  // line meanwhile, or on stop.
  bool Write(const uint8_t* data, std::size_t n);
  // The target's work on a request: kOk, or kStopped / kFlushed when the
  // stop signal or the PC resetting or leaving the line cuts it short. Paced,
  // it starts once the request has crossed the line.
  IoStatus Sleep(int ms);

 private:
  IoStatus Fill(int timeoutMs);
  // One read of the line: kOk with bytes added, kFlushed, kStopped, or
  // kTimedOut when nothing usable came.
  IoStatus TakeFromLine();
  // Until deadlineNs, watching the stop signal and the line.
  IoStatus WaitLine(int64_t deadlineNs);
  // Up to ms for the stop signal, a flush or a hang-up; false when one came.
  bool Watch(int ms, IoStatus& status);
  // Takes the PC's opens and closes of its end; true, with what it left
  // unread dropped, when the last one has closed it.
  bool PeerLeft();
  // Sleeps, cut short by the stop signal only.
  IoStatus Pause(int ms);
  bool StopGraceOver();

  int stopFd_;
  UnheardHook unheard_;
  PtyLine* line_ = nullptr;
  LineSettings own_;
  bool pacing_ = false;
  PaceClock& clock_;
  LinePacer pacer_;
  std::deque<uint8_t> input_;
  std::optional<std::chrono::steady_clock::time_point> stopSeenAt_;
};

}  // namespace zvpsim
