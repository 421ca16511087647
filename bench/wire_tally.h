// What one update run asked of the serial line, counted from the calls the
// engine makes to libzvp and the wire format, and the line's limit for it:
// the bytes that must cross the wire at the line's byte time, plus the waits
// the protocol and the engine prescribe.
//
// The counting table forwards every call to the real library. It keeps its
// counts in one process-wide tally (the library itself serves one link per
// process), so one run at a time.
#pragma once

#include <cstdint>

#include "engine/zvp_api.h"

namespace bench {

// The waits the limit allows, as the protocol and the engine prescribe them.
// They are written here rather than taken from the code under measurement,
// so that a wrong wait in the code shows up in the ratio instead of moving
// the limit with it.
inline constexpr double kBreakMs = 350;           // break condition before an attach
inline constexpr double kIdleAfterBreakMs = 100;  // idle line after each break
inline constexpr int kBreaksPerAttach = 1;
inline constexpr int kBreaksPerReset = 2;
inline constexpr double kBootSettleMs = 2000;     // after each accepted boot request

struct WireTally {
  // Set before the run: the largest text chunk the target sends.
  uint16_t targetChunk = 0;

  // Counted during the run.
  uint64_t bytes = 0;         // bytes on the wire, both directions
  double wireMs = 0;          // those bytes at the byte time of their line rate
  int attaches = 0;
  int resets = 0;
  int exchanges = 0;          // mailbox exchanges
  int stores = 0;             // of them, requests with text from the PC
  uint64_t textBytesOut = 0;  // text the PC sent
  int chunksOut = 0;
  int chunksIn = 0;
  int t1Waits = 0;
  double t1WaitMs = 0;        // each T1 wait at the delay then in force
  int bootEntries = 0;        // accepted boot requests
  // Calls whose time the limit cannot model (a failed attach or exchange, a
  // busy answer): the run is then no measure of the line.
  int unmodelled = 0;

  double BreakWaitMs() const;
  double BootWaitMs() const { return bootEntries * kBootSettleMs; }
  // Wire time plus every prescribed wait.
  double LimitMs() const { return wireMs + BreakWaitMs() + t1WaitMs + BootWaitMs(); }
};

// Bits one byte takes on the line: start bit, 8 data bits, the parity bit
// unless parity is none, the stop bits (codes of ZVP_OpenLink).
int BitsPerByte(uint8_t parityCode, uint8_t stopBitsCode);

// A libzvp table that counts into `tally` and forwards every call to the
// real library. Counts go to the tally of the latest call.
const engine::ZvpApi& CountingZvpApi(WireTally& tally);

}  // namespace bench
