// Maps the numbered COM ports that the protocol's users speak of onto the
// serial devices of this system.
#pragma once

#include <cstdint>
#include <string>

namespace zvp {

// "COM<n>" with n the low 8 bits of the port number.
std::string PortName(int32_t port);

// The device to open for COM<n>: the link $XDG_CONFIG_HOME/zvp/ports/COM<n>
// (XDG_CONFIG_HOME defaulting to $HOME/.config) whenever it exists, even if
// its target is missing; only when there is no such link, /dev/ttyS<n-1>.
// Empty when there is no candidate (COM0 without a link).
std::string ResolvePortDevice(int32_t port);

// The folder that holds the COM<n> links.
std::string PortsFolder();

}  // namespace zvp
