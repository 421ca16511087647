// The pseudo-terminal that stands for the target's serial line. The target
// holds the master end; the PC's port is the slave end.
#pragma once

#include <optional>
#include <string>

#include "zvpsim/scenario.h"

namespace zvpsim {

class PtyLine {
 public:
  PtyLine() = default;
  ~PtyLine() { Close(); }
  PtyLine(const PtyLine&) = delete;
  PtyLine& operator=(const PtyLine&) = delete;

  // Creates a new pseudo-terminal. The master end is non-blocking and in
  // packet mode (TIOCPKT: each read of it starts with a status byte). The
  // slave end is also held open here so that the line does not read as hung
  // up while no PC has it open, and its settings stay as the PC left them.
  bool Open(std::string& error);
  // Closes both ends: a PC that has the port open sees the device vanish.
  void Close();

  bool IsOpen() const { return master_ >= 0; }
  int Master() const { return master_; }
  const std::string& DevicePath() const { return devicePath_; }

  // Readable when the PC has opened or closed its end (inotify on the
  // device: the held end keeps the master from ever seeing a hang-up).
  int PeerWatch() const { return peerWatch_; }
  // Takes those events; true when the last PC that had the end open has
  // closed it, whether it closed the port or died.
  bool TakePeerCloses();

  // Clears the exclusive-use flag (TIOCEXCL) that the PC's port keeps while
  // the held end is open, even after the PC's process has died.
  void ClearExclusive() const;

  // The line settings of the PC's port, or none if they cannot be read.
  std::optional<LineSettings> PeerSettings() const;

 private:
  int master_ = -1;
  int heldSlave_ = -1;
  int peerWatch_ = -1;
  int peerOpens_ = 0;  // the PC's open descriptors of its end
  std::string devicePath_;
};

// Whether the PC's port settings are those of the target. The pseudo-terminal
// driver always clears PARENB, so no parity and even parity look alike; they
// count as equal here. Baud rate, stop bits and the odd and mark/space bits
// (PARODD, CMSPAR), which the driver keeps, must match.
bool SameLine(const LineSettings& target, const LineSettings& peer);

}  // namespace zvpsim
