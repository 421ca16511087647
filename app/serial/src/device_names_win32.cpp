// Windows has no device paths for serial ports that a user would type: a
// port is named COM<n> and nothing else.
#include "serial/device_names.h"

namespace serial {

std::string DevicePathOf(const std::string&, const std::string&) { return {}; }

std::string StableNameOf(const std::string& device, const std::string&) { return device; }

std::string UnknownPortText(const std::string& name) {
  return "a COM port, COM1 to COM255 or its number alone: " + name;
}

}  // namespace serial
