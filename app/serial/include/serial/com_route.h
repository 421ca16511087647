// Where COM<n> leads: the link in the ports folder that the zvp library
// follows, or the standard device when there is no link.
#pragma once

#include <string>

namespace serial {

// The COM numbers that the windows program offers and the map command takes.
inline constexpr int kFirstComNumber = 1;
inline constexpr int kLastComNumber = 255;

struct ComRoute {
  int number = 0;          // n of COM<n>
  std::string linkPath;    // <ports folder>/COM<n>
  bool mapped = false;     // the link exists (it then decides, even dangling)
  std::string linkTarget;  // what the link names, as written
  std::string device;      // what the library opens: the link, or /dev/ttyS<n-1>
};

// The ports folder: the same rule as the library's (ZVP_PORTS_DIR when it is
// absolute, else $XDG_CONFIG_HOME/zvp/ports).
std::string PortsFolder();

ComRoute RouteOf(int number);

// COM<n> with where it leads, for messages: "COM3 -> /dev/serial/by-id/...",
// or "COM1 (/dev/ttyS0)" without a link.
std::string ComLabel(int number);

// "COM<n>".
std::string ComName(int number);

// The number of a "COM<n>" text (letters in any case), or 0.
int ComNumberOf(const std::string& text);

}  // namespace serial
