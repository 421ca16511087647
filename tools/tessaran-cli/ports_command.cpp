#include "ports_command.h"

#include <cstdio>
#include <vector>

#include "exit_codes.h"
#include "port_listing.h"
#include "port_name.h"

namespace cli {

constexpr int32_t kFirstListedPort = 1;
constexpr int32_t kLastListedPort = 9;

int RunPorts() {
  std::vector<PortStatus> ports;
  for (int32_t n = kFirstListedPort; n <= kLastListedPort; ++n) ports.push_back(ProbePort(n));
  std::printf("%s", FormatPortListing(ports, zvp::PortsFolder()).c_str());
  return kExitOk;
}

}  // namespace cli
