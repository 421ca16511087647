// The operating-system services the link needs, as one small table, so that
// tests can replace the real serial port with a recording fake port and a
// fake clock. Every call the library makes to the system goes through here.
#pragma once

#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <ctime>

namespace zvp {

// Line settings applied when the port is opened.
struct LineSettings {
  uint32_t baudRate = 19200;
  uint8_t dataBits = 8;
  uint8_t parity = 1;    // odd
  uint8_t stopBits = 0;  // one
  bool dtrOn = true;
  bool rtsOn = true;
};

// Outcome of waiting for input.
enum class WaitResult { kReadable, kTimedOut, kFailed };

// Which buffered data a purge throws away.
enum class Purge { kInput, kInputAndOutput };

struct PortIo {
  // Opens the device exclusively for reading and writing; returns a handle
  // (>= 0) or -1 if it is absent, busy, not permitted or not a terminal
  // device (nothing is then written to it).
  int (*open)(const char* devicePath);
  // Applies the line settings; failures are not reported.
  void (*configure)(int handle, const LineSettings& settings);
  // Waits up to timeoutMs for input. kFailed when the device reports an
  // error or has hung up.
  WaitResult (*waitReadable)(int handle, int timeoutMs);
  // Reads what is buffered into the parts in turn, up to their total size;
  // the number of bytes read, -1 on error, 0 if the device has vanished.
  long (*read)(int handle, const iovec* parts, int count);
  // Writes the parts in turn with one call; the number of bytes handed to
  // the driver, or -1.
  long (*write)(int handle, const iovec* parts, int count);
  // Waits until written bytes have left the driver.
  void (*drain)(int handle);
  void (*purge)(int handle, Purge what);
  void (*setBreak)(int handle, bool on);
  void (*close)(int handle);
  void (*sleepMs)(int milliseconds);
  // Calendar time in seconds, or (time_t)-1 if it cannot be read.
  std::time_t (*now)();
  // A steady clock in milliseconds, for deadlines that span several reads.
  int64_t (*steadyMs)();
  // The system's code for the last failed call, kept for diagnostics; also
  // clears the port's error state where the system holds one.
  int (*takeError)(int handle);
};

// The table in use; the operating system's own unless a test installed another.
const PortIo& Io();

// Installs a replacement table (tests) or, with nullptr, the system's own.
void SetPortIoForTesting(const PortIo* io);

// The operating system's table, from the backend built for this platform.
const PortIo& SystemPortIo();

}  // namespace zvp
