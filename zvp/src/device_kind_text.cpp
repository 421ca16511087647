/*
 * Gives each DeviceKind a short phrase for messages. The empty string after the switch is returned
 * only for a value outside the listed enumerators.
 */
#include "device_kind.h"

namespace zvp {

const char* DeviceKindText(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::kTerminal: return "terminal device";
    case DeviceKind::kOtherCharDevice: return "character device that is not a terminal";
    case DeviceKind::kRegularFile: return "regular file";
    case DeviceKind::kFifo: return "FIFO";
    case DeviceKind::kDirectory: return "directory";
    case DeviceKind::kOther: return "neither a file nor a terminal";
  }
  return "";
}

}  // namespace zvp
