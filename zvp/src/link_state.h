// The one link of the process and the library's load counting.
#pragma once

#include <cstddef>
#include <cstdint>

#include "port_io.h"

namespace zvp {

inline constexpr int32_t kNoLink = -1;
inline constexpr int kNoHandle = -1;
inline constexpr int32_t kOpenReadTimeoutMs = 3000;  // read time-out set by every open

// Bytes the system had already received beyond what a read asked for, taken
// with the same call. To the rest of the library they count as still
// buffered in the driver: every purge, reset and close throws them away.
// As large as a terminal's receive buffer, which no read exceeds.
class ReadAhead {
 public:
  static constexpr std::size_t kCapacity = 4096;
  std::size_t Available() const { return end_ - start_; }
  // Moves up to size held bytes to buffer; the number moved.
  std::size_t Take(uint8_t* buffer, std::size_t size);
  // Room for the next read, which refills the emptied buffer.
  uint8_t* Room() { return data_; }
  void Filled(std::size_t n) { start_ = 0; end_ = n; }
  void Clear() { start_ = end_ = 0; }

 private:
  uint8_t data_[kCapacity] = {};
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

struct LinkState {
  int32_t linkId = kNoLink;
  int handle = kNoHandle;
  LineSettings line;               // survives closing; the next open overwrites part of it
  int32_t t1DelayMs = 0;           // pause before each transmission inside an exchange
  int32_t readTimeoutMs = kOpenReadTimeoutMs;
  int32_t loadCount = 0;
  int lastError = 0;               // system error code of the last transfer failure, for diagnostics
  ReadAhead readAhead;             // received, not yet taken
  bool IsOpen() const { return linkId != kNoLink; }
};

LinkState& Link();

// True when an open link matches id, -1 meaning whichever link is open.
bool MatchesOpenLink(int32_t id);

// Closes whatever link is open.
void CloseOpenLink();

// Discards buffered data of the open port, the read-ahead included.
void PurgeOpenPort(Purge what);

// Load and unload notifications: the DLL entry point on Windows; elsewhere
// the shared object's constructor and destructor stand for process attach
// and detach.
enum class Notification { kProcessAttach, kThreadAttach, kThreadDetach, kProcessDetach };
void OnLibraryNotification(Notification reason);

}  // namespace zvp
