// The one link of the process and the library's load counting.
#pragma once

#include <cstdint>

#include "port_io.h"

namespace zvp {

inline constexpr int32_t kNoLink = -1;
inline constexpr int kNoHandle = -1;
inline constexpr int32_t kOpenReadTimeoutMs = 3000;  // read time-out set by every open

struct LinkState {
  int32_t linkId = kNoLink;
  int handle = kNoHandle;
  LineSettings line;               // survives closing; the next open overwrites part of it
  int32_t t1DelayMs = 0;           // pause before each transmission inside an exchange
  int32_t readTimeoutMs = kOpenReadTimeoutMs;
  int32_t loadCount = 0;
  int lastError = 0;               // errno of the last transfer failure, for diagnostics
  bool IsOpen() const { return linkId != kNoLink; }
};

LinkState& Link();

// True when an open link matches id, -1 meaning whichever link is open.
bool MatchesOpenLink(int32_t id);

// Closes whatever link is open.
void CloseOpenLink();

// Load and unload notifications: the shared object's constructor and
// destructor stand for process attach and detach.
enum class Notification { kProcessAttach, kThreadAttach, kThreadDetach, kProcessDetach };
void OnLibraryNotification(Notification reason);

}  // namespace zvp
