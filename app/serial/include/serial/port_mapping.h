// Mapping a serial device to COM<n>: the symbolic link in the ports folder
// that the zvp library follows, written and removed in one step each.
#pragma once

#include <string>

#include "serial/device_names.h"

namespace serial {

enum class MapResult {
  Ok,
  BadNumber,       // not COM1 to COM255
  Missing,         // the device does not exist
  NotCharDevice,   // the name leads to something that is not a device
  NotMapped,       // unmap: there is no such link
  NotALink,        // unmap: COM<n> in the folder is not a link, left alone
  CannotWrite,     // the folder or link could not be written
};

// Links COM<number> to `device`, through its stable by-id name when it has
// one; the link is made beside the old one and renamed over it, so COM<n>
// never leads nowhere in between. `linkedTo` receives what the link names.
MapResult MapPort(int number, const std::string& device, std::string* linkedTo = nullptr,
                  const std::string& byIdFolder = kByIdFolder);

// Removes the link COM<number>.
MapResult UnmapPort(int number);

// What went wrong, in a few words, for people ("not a character device").
std::string MapResultText(MapResult result);

}  // namespace serial
