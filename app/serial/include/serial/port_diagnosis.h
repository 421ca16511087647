// Why a serial device can or cannot be opened now: missing, not a serial
// port, no permission, held by another process (and by which), or free.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "device_kind.h"
#include "serial/lock_holder.h"

namespace serial {

enum class PortCause {
  Missing,      // no such device (also a link whose target is missing)
  NotTerminal,  // something that is not a serial port: a file, FIFO, /dev/null
  Denied,       // exists, but this user may not open it
  Busy,         // another process holds it
  Available,    // can be opened now
};

struct PortDiagnosis {
  PortCause cause = PortCause::Missing;
  std::string device;                              // the name that was looked at
  zvp::DeviceKind kind = zvp::DeviceKind::kTerminal;  // what it is, for NotTerminal
  std::optional<LockHolder> holder;                // for Busy, when it can be found
  std::string group;                               // the device's group, for Denied
  bool groupJoinedLater = false;  // the user is in that group, but not this session
};

// Looks at the device without changing its line settings: it is opened
// without becoming the controlling terminal, probed for a lock held
// elsewhere, and closed again. Anything but a character device is only
// looked at, never opened.
PortDiagnosis DiagnoseDevice(const std::string& device);

// Short word for the cause, the same in every output: "missing",
// "not-a-serial-port", "no-permission", "busy", "available".
const char* CauseKey(PortCause cause);

// As DiagnoseDevice, without opening the device: a character device counts
// as available.
PortDiagnosis LookAtDevice(const std::string& device);

// The cause in a few words: "missing", "not a serial port: FIFO",
// "no permission", "in use by process 1234 (minicom)", "available".
std::string CauseText(const PortDiagnosis& diagnosis);

// What the user can do about it, or empty: how to join the device's group.
std::string RemedyText(const PortDiagnosis& diagnosis);

// The cause with the device, for a failure's detail line:
// "/dev/ttyUSB0: in use by process 1234 (minicom)".
std::string DetailText(const PortDiagnosis& diagnosis);

// After a failed run on COM<number>: why the port could not be opened
// (`openFailed`), or, for a run that had it open, that its device has
// vanished since (an adapter pulled). Nothing when the port is not the
// cause. The diagnosis names the device as the user chose it: the link's
// target, or the standard device.
std::optional<PortDiagnosis> DiagnoseAfterFailure(int number, bool openFailed);

// The detail line for such a diagnosis, after the port's label:
// "COM3 -> /dev/serial/by-id/...: in use by process 1234 (minicom)", or
// "...: device removed".
std::string FailureDetail(const std::string& portLabel, const PortDiagnosis& diagnosis,
                          bool openFailed);

inline constexpr const char* kDeviceRemovedText = "device removed";

// The diagnosis as named text fields, for machine-readable output:
// device, cause, causeText, and holderPid/holderName or remedy when known.
std::vector<std::pair<std::string, std::string>> DiagnosisFields(const PortDiagnosis& diagnosis);

}  // namespace serial
