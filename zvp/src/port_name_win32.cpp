// COM<n> on Windows is the system's own device name; \\.\ reaches every
// number, COM10 and above included.
#include "port_name.h"

namespace zvp {

namespace {
constexpr char kDeviceNamespace[] = "\\\\.\\";
}

std::string PortName(int32_t port) {
  return "COM" + std::to_string(static_cast<uint32_t>(port) & 0xFFu);
}

// COM0 does not exist.
std::string ResolvePortDevice(int32_t port) {
  if ((static_cast<uint32_t>(port) & 0xFFu) == 0) return {};
  return kDeviceNamespace + PortName(port);
}

}  // namespace zvp
