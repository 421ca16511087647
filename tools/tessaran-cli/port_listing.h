// What the `ports` command reports about COM1 to COM9.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device_kind.h"

namespace cli {

enum class PortAccess {
  Missing,      // no such device (also a link whose target is missing)
  NotTerminal,  // something that is not a serial port: a file, FIFO, /dev/null
  Denied,       // exists, but this user may not open it
  Busy,         // another process holds it
  Available,    // can be opened now
};

struct PortStatus {
  int32_t number = 0;        // n of COM<n>
  std::string device;        // the device COM<n> maps to
  bool mapped = false;       // through a link in the ports folder
  std::string linkTarget;    // where that link points
  PortAccess access = PortAccess::Missing;
  zvp::DeviceKind kind = zvp::DeviceKind::kTerminal;  // what it is, for NotTerminal
};

// Looks at one port without changing its line settings: the device is
// opened without becoming the controlling terminal, probed for a lock held
// elsewhere, and closed again. Anything but a character device is only
// looked at, never opened; what the library would refuse to open is
// reported as not a terminal.
PortStatus ProbePort(int32_t number);

// One line per port, and the hint about the dialout group when a port is
// denied.
std::string FormatPortListing(const std::vector<PortStatus>& ports, const std::string& portsFolder);

}  // namespace cli
