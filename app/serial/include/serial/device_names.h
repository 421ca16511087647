// The names a user may give a serial device: a path (/dev/ttyUSB0, a
// /dev/serial/by-id/... link) or a bare by-id or device name.
#pragma once

#include <string>

namespace serial {

// The folder where udev names USB serial adapters by maker, product and
// serial number; these names stay the same across plugging and reboots.
inline constexpr const char* kByIdFolder = "/dev/serial/by-id";

// The path that `name` stands for: a path as it is; a bare name that exists
// in `byIdFolder`, or else in /dev. Empty when a bare name is found nowhere.
std::string DevicePathOf(const std::string& name, const std::string& byIdFolder = kByIdFolder);

// The stable name of `device`: the entry of `byIdFolder` that leads to the
// same device node, or `device` itself when there is none.
std::string StableNameOf(const std::string& device, const std::string& byIdFolder = kByIdFolder);

// Why `name` is not a port the user can give, after the option's name.
std::string UnknownPortText(const std::string& name);

// Whether `path` (followed through links) is a character device.
bool IsCharacterDevice(const std::string& path);

}  // namespace serial
