// The serial port of one update run: COM<n> as the ports folder maps it, or
// a device the user named, which the run reaches as COM1 of a private ports
// folder made for it (ZVP_PORTS_DIR) and removed at the end. On Windows
// only COM<n>.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/update_result.h"
#include "serial/port_diagnosis.h"

namespace cli {

class RunPort {
 public:
  RunPort() = default;
  ~RunPort();
  RunPort(const RunPort&) = delete;
  RunPort& operator=(const RunPort&) = delete;

  // COM<number>, or `device` when it is not empty. Empty, or what went wrong.
  std::string Prepare(int32_t number, const std::string& device);
  // Removes the private folder, if there is one (also before a quick exit).
  void Release();

  // The number to hand the engine.
  int32_t Number() const { return number_; }
  // How the user named the port, with where it leads:
  // "COM3 -> /dev/serial/by-id/usb-...", "COM1 (/dev/ttyS0)", "/dev/ttyUSB0".
  std::string Label() const;

  // After a failed run, what is wrong with the port: why it could not be
  // opened (result 5), or that it vanished during the run. Nothing when the
  // port is not the cause.
  std::optional<serial::PortDiagnosis> Diagnose(engine::UpdateResult result) const;
  // The detail line for that diagnosis.
  std::string DetailFor(const serial::PortDiagnosis& diagnosis, engine::UpdateResult result) const;

 private:
  int32_t number_ = 1;
  std::string device_;         // named by the user; empty for COM<n>
  std::string privateFolder_;  // made for this run
};

}  // namespace cli
