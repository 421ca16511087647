// The serial ports as the front ends show them: each COM<n> with where it
// leads, and each adapter with the COM numbers mapped to it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "serial/adapter_info.h"
#include "serial/com_route.h"
#include "serial/port_diagnosis.h"

namespace serial {

// How closely a listing looks at each device. Opening a serial device
// raises its modem lines, which resets some boards: a list refreshed on
// its own only looks at the device's name.
enum class PortProbe {
  LookOnly,  // missing, not a serial port, or (for any device) available
  Open,      // opened and probed for a lock: busy and no permission too
};

struct ListedCom {
  ComRoute route;
  PortDiagnosis diagnosis;                // of route.device
  std::optional<SerialAdapter> adapter;   // the adapter it leads to, if one is plugged in
};

struct ListedAdapter {
  SerialAdapter adapter;
  std::vector<int> comNumbers;  // the COM<n> links that lead to it
  PortDiagnosis diagnosis;
};

// Whether two names lead to the same device node.
bool SameDevice(const std::string& a, const std::string& b);

// COM<first> to COM<last>, each matched with the adapters.
std::vector<ListedCom> ListComPorts(int first, int last, const std::vector<SerialAdapter>& adapters,
                                    PortProbe probe);

// The COM numbers (1 to 255) whose link leads to the device.
std::vector<int> ComNumbersOf(const std::string& device);

std::vector<ListedAdapter> ListAdapterPorts(const std::vector<SerialAdapter>& adapters);

// What COM<n> leads to, for a list of ports: the adapter's title, the
// device's base name for another device, or "not connected" when the
// device is missing.
std::string DestinationText(const ListedCom& com);

inline constexpr const char* kNotConnectedText = "not connected";

}  // namespace serial
