// A pseudo-terminal standing for a serial adapter, and a private ports
// folder (ZVP_PORTS_DIR) with a stand-in by-id folder beside it.
#pragma once

#include <string>

namespace serial::testing {

class PtyDevice {
 public:
  PtyDevice();
  ~PtyDevice();
  PtyDevice(const PtyDevice&) = delete;
  PtyDevice& operator=(const PtyDevice&) = delete;

  const std::string& Node() const { return node_; }
  const std::string& Root() const { return root_; }
  std::string PortsFolder() const { return root_ + "/ports"; }
  std::string ByIdFolder() const { return root_ + "/by-id"; }
  // Closes the master end: the node vanishes, as a pulled adapter's does.
  void Unplug();

 private:
  int master_ = -1;
  std::string node_;
  std::string root_;
};

// A child process that opens `device` and holds it (with flock when
// `lock`, else only open) until it is ended; its pid, once it holds it.
int HoldInChild(const std::string& device, bool lock);
void EndChild(int pid);

}  // namespace serial::testing
