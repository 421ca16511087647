/*
 * Classifies a file as terminal, other character device, regular file, FIFO, directory or other.
 * Mode bits alone cannot tell a terminal apart. So for an open descriptor, only a character device
 * that accepts tcgetattr counts as a terminal. An fstat failure gives kOther.
 */
#include "device_kind.h"

#include <sys/stat.h>
#include <termios.h>

namespace zvp {

DeviceKind KindOfMode(unsigned mode) {
  if (S_ISCHR(mode)) return DeviceKind::kTerminal;
  if (S_ISREG(mode)) return DeviceKind::kRegularFile;
  if (S_ISFIFO(mode)) return DeviceKind::kFifo;
  if (S_ISDIR(mode)) return DeviceKind::kDirectory;
  return DeviceKind::kOther;
}

DeviceKind KindOfOpenFile(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return DeviceKind::kOther;
  const DeviceKind kind = KindOfMode(st.st_mode);
  if (kind != DeviceKind::kTerminal) return kind;
  // tcgetattr is what isatty asks; /dev/null and its like refuse it.
  termios tio{};
  return ::tcgetattr(fd, &tio) == 0 ? DeviceKind::kTerminal : DeviceKind::kOtherCharDevice;
}

}  // namespace zvp
