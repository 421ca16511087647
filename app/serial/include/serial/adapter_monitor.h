// Tells when a serial adapter is plugged in or out: udev's monitor socket,
// which a program watches with its own event loop (no polling).
#pragma once

#include <memory>

namespace serial {

class AdapterMonitor {
 public:
  // Starts listening; Fd() is -1 when udev's monitor is not available.
  AdapterMonitor();
  ~AdapterMonitor();
  AdapterMonitor(const AdapterMonitor&) = delete;
  AdapterMonitor& operator=(const AdapterMonitor&) = delete;

  // Readable when something changed.
  int Fd() const;
  // Takes every waiting notice; true if a serial device came or went.
  bool TakeChanges();

 private:
  struct Handles;
  std::unique_ptr<Handles> handles_;
};

}  // namespace serial
