// Which process holds a serial device: a lock on it in /proc/locks, or an
// open descriptor on it under /proc/<pid>/fd (readable only for the user's
// own processes, or all of them for root).
#pragma once

#include <optional>
#include <string>

namespace serial {

struct LockHolder {
  int pid = 0;
  std::string name;  // the process's command name; empty if unreadable
};

// The first process other than `excludedPid` that locks or has opened
// `device`, looked up in the process folder `procRoot`.
std::optional<LockHolder> FindLockHolder(const std::string& device, int excludedPid,
                                         const std::string& procRoot = "/proc");

// "process 1234 (minicom)", or "process 1234".
std::string HolderText(const LockHolder& holder);

}  // namespace serial
