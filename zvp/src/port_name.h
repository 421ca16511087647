// Maps the numbered COM ports that the protocol's users speak of onto the
// serial devices of this system.
#pragma once

#include <cstdint>
#include <string>

namespace zvp {

// "COM<n>" with n the low 8 bits of the port number.
std::string PortName(int32_t port);

// The device to open for COM<n>: the link COM<n> in PortsFolder() whenever
// it exists, even if
// its target is missing; only when there is no such link, /dev/ttyS<n-1>.
// Empty when there is no candidate (COM0 without a link).
std::string ResolvePortDevice(int32_t port);

// The environment variable that names the folder of COM<n> links instead.
inline constexpr const char* kPortsDirVariable = "ZVP_PORTS_DIR";

// The folder that holds the COM<n> links: $ZVP_PORTS_DIR when it is an
// absolute path, else $XDG_CONFIG_HOME/zvp/ports.
std::string PortsFolder();

}  // namespace zvp
