// On Windows a port is COM<n> and nothing else: the library opens the
// system's own device of that name.
#include "run_port.h"

namespace cli {

RunPort::~RunPort() { Release(); }

std::string RunPort::Prepare(int32_t number, const std::string& device) {
  number_ = number;
  device_.clear();
  if (!device.empty()) return "A device path is not a port on Windows: give COM1 to COM255";
  return {};
}

void RunPort::Release() {}

}  // namespace cli
