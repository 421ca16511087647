#include "port_listing.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "port_name.h"

namespace cli {
namespace {

std::string AccessText(const PortStatus& port) {
  switch (port.access) {
    case PortAccess::Missing: return "missing";
    case PortAccess::NotTerminal:
      return std::string("not a serial port: ") + zvp::DeviceKindText(port.kind);
    case PortAccess::Denied: return "no permission";
    case PortAccess::Busy: return "in use by another process";
    case PortAccess::Available: return "available";
  }
  return "";
}

PortStatus NotTerminal(PortStatus s, zvp::DeviceKind kind) {
  s.access = PortAccess::NotTerminal;
  s.kind = kind;
  return s;
}

}  // namespace

PortStatus ProbePort(int32_t number) {
  PortStatus s;
  s.number = number;
  s.device = zvp::ResolvePortDevice(number);
  const std::string link = zvp::PortsFolder() + "/" + zvp::PortName(number);
  struct stat st {};
  s.mapped = ::lstat(link.c_str(), &st) == 0 && s.device == link;
  if (s.mapped) {
    std::error_code ec;
    s.linkTarget = std::filesystem::read_symlink(link, ec).string();
  }
  if (s.device.empty() || ::stat(s.device.c_str(), &st) != 0) return s;
  // Files, FIFOs and directories are not opened at all.
  if (const zvp::DeviceKind kind = zvp::KindOfMode(st.st_mode); kind != zvp::DeviceKind::kTerminal) {
    return NotTerminal(s, kind);
  }
  if (::access(s.device.c_str(), R_OK | W_OK) != 0) {
    s.access = PortAccess::Denied;
    return s;
  }
  const int fd = ::open(s.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // An exclusive holder makes the open itself fail with EBUSY.
    s.access = errno == EBUSY ? PortAccess::Busy : errno == EACCES ? PortAccess::Denied
                                                                   : PortAccess::Missing;
    return s;
  }
  if (const zvp::DeviceKind kind = zvp::KindOfOpenFile(fd); kind != zvp::DeviceKind::kTerminal) {
    ::close(fd);
    return NotTerminal(s, kind);
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    s.access = PortAccess::Busy;
  } else {
    ::flock(fd, LOCK_UN);
    s.access = PortAccess::Available;
  }
  ::close(fd);
  return s;
}

std::string FormatPortListing(const std::vector<PortStatus>& ports, const std::string& portsFolder) {
  std::string out;
  bool denied = false;
  for (const PortStatus& p : ports) {
    char line[512];
    const std::string device = p.mapped ? p.device + " -> " + p.linkTarget : p.device;
    std::snprintf(line, sizeof line, "COM%-2d %-50s %s\n", static_cast<int>(p.number),
                  device.c_str(), AccessText(p).c_str());
    out += line;
    denied = denied || p.access == PortAccess::Denied;
  }
  if (denied) {
    out += "\nYou may not open some ports: add yourself to the 'dialout' group\n"
           "(sudo adduser $USER dialout) and log in again.\n";
  }
  out += "\nMap a device to COM<n> with: ln -sf /dev/ttyUSB0 " + portsFolder + "/COM<n>\n";
  return out;
}

}  // namespace cli
