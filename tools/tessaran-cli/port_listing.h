// What the `ports` command reports: COM1 to COM9 and the serial adapters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "serial/port_diagnosis.h"
#include "serial/port_list.h"

namespace cli {

using PortAccess = serial::PortCause;

struct PortStatus {
  int32_t number = 0;        // n of COM<n>
  std::string device;        // the device COM<n> maps to
  bool mapped = false;       // through a link in the ports folder
  std::string linkTarget;    // where that link points
  PortAccess access = PortAccess::Missing;
  zvp::DeviceKind kind = zvp::DeviceKind::kTerminal;  // what it is, for NotTerminal
  serial::PortDiagnosis diagnosis;
};

// Looks at one port without changing its line settings (see
// serial::DiagnoseDevice); what the library would refuse to open is
// reported as not a terminal.
PortStatus ProbePort(int32_t number);

// One line per port, and the hint about the device's group when a port is
// denied.
std::string FormatPortListing(const std::vector<PortStatus>& ports, const std::string& portsFolder);

// The adapters, one line each with its details below, and how to map one.
std::string FormatAdapterListing(const std::vector<serial::ListedAdapter>& adapters);

// Both lists as one JSON object: {"portsFolder":..,"ports":[..],"adapters":[..]}.
std::string PortListingJson(const std::vector<PortStatus>& ports,
                            const std::vector<serial::ListedAdapter>& adapters);

}  // namespace cli
