// A pseudo-terminal whose slave end is mapped to COM<n> for the library, and
// whose master end a test drives as the target device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zvp::testing {

class PtyTarget {
 public:
  // Creates the pseudo-terminal and the link <config>/zvp/ports/COM<port>,
  // with XDG_CONFIG_HOME pointed at a fresh temporary folder.
  explicit PtyTarget(int port = 5);
  ~PtyTarget();
  PtyTarget(const PtyTarget&) = delete;
  PtyTarget& operator=(const PtyTarget&) = delete;

  int Port() const { return port_; }
  const std::string& SlavePath() const { return slavePath_; }
  const std::string& ConfigHome() const { return configHome_; }

  // Reads exactly n bytes that the library sent; fewer if none arrive for
  // timeoutMs or the other end went away.
  std::vector<uint8_t> Receive(std::size_t n, int timeoutMs = 5000);
  // Reads until nothing arrives for quietMs.
  std::vector<uint8_t> ReceiveUntilQuiet(int quietMs);
  // Writes the bytes; false if the library stopped taking them for a while.
  bool Send(const std::vector<uint8_t>& bytes);
  bool Send(const uint8_t* bytes, std::size_t n);
  // Closes the master end: the device vanishes for the library.
  void HangUp();
  int MasterFd() const { return master_; }

 private:
  int port_;
  int master_ = -1;
  std::string slavePath_;
  std::string configHome_;
  std::string linkPath_;
};

}  // namespace zvp::testing
