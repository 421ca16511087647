/*
 * Diagnoses a serial device step by step and stops at the first cause found: stat for existence,
 * the file type for things that are not terminals, access for permission, then a non-blocking open
 * and a trial flock for busy. The helpers Denied and Busy fill in the group or holder details only
 * on those paths, while LookAtDevice stops after stat.
 */
#include "serial/port_diagnosis.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace serial {
namespace {

PortDiagnosis With(PortDiagnosis d, PortCause cause) {
  d.cause = cause;
  return d;
}

bool SessionHasGroup(gid_t group) {
  // The effective group is checked separately because the supplementary list need not include it.
  if (::getegid() == group) return true;
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  const int got = ::getgroups(count, groups.data());
  for (int i = 0; i < got; ++i) {
    if (groups[static_cast<std::size_t>(i)] == group) return true;
  }
  return false;
}

// Whether the group database lists the user in the group.
bool DatabaseHasMember(const group& g, const char* user) {
  for (char** member = g.gr_mem; member != nullptr && *member != nullptr; ++member) {
    if (std::strcmp(*member, user) == 0) return true;
  }
  return false;
}

PortDiagnosis Denied(PortDiagnosis d, const struct stat& st) {
  d.cause = PortCause::Denied;
  // Group 0 is never named, so the diagnosis then carries no group to suggest joining.
  if (const group* g = ::getgrgid(st.st_gid); g != nullptr && st.st_gid != 0) {
    d.group = g->gr_name;
    const passwd* pw = ::getpwuid(::getuid());
    // True when the user is a listed member of the group or has it as primary group, yet this
    // process lacks it, as after joining without logging in again.
    d.groupJoinedLater = pw != nullptr && !SessionHasGroup(st.st_gid) &&
                         (DatabaseHasMember(*g, pw->pw_name) || pw->pw_gid == st.st_gid);
  }
  return d;
}

PortDiagnosis Busy(PortDiagnosis d) {
  d.cause = PortCause::Busy;
  // This process's own pid is excluded, so it is never reported as the holder.
  d.holder = FindLockHolder(d.device, static_cast<int>(::getpid()));
  return d;
}

}  // namespace

PortDiagnosis DiagnoseDevice(const std::string& device) {
  PortDiagnosis d;
  d.device = device;
  struct stat st {};
  if (device.empty() || ::stat(device.c_str(), &st) != 0) return d;
  // Files, FIFOs and directories are not opened at all.
  if (const zvp::DeviceKind kind = zvp::KindOfMode(st.st_mode); kind != zvp::DeviceKind::kTerminal) {
    d.kind = kind;
    return With(d, PortCause::NotTerminal);
  }
  if (::access(device.c_str(), R_OK | W_OK) != 0) return Denied(d, st);
  // O_NOCTTY keeps the device from becoming the controlling terminal, and O_NONBLOCK keeps the
  // open from waiting on modem lines.
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // An exclusive holder makes the open itself fail with EBUSY.
    if (errno == EBUSY) return Busy(d);
    if (errno == EACCES || errno == EPERM) return Denied(d, st);
    return d;
  }
  if (const zvp::DeviceKind kind = zvp::KindOfOpenFile(fd); kind != zvp::DeviceKind::kTerminal) {
    ::close(fd);
    d.kind = kind;
    return With(d, PortCause::NotTerminal);
  }
  const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  if (!locked) ::flock(fd, LOCK_UN);
  ::close(fd);
  return locked ? Busy(d) : With(d, PortCause::Available);
}

PortDiagnosis LookAtDevice(const std::string& device) {
  PortDiagnosis d;
  d.device = device;
  struct stat st {};
  if (device.empty() || ::stat(device.c_str(), &st) != 0) return d;
  d.kind = zvp::KindOfMode(st.st_mode);
  return With(d, d.kind == zvp::DeviceKind::kTerminal ? PortCause::Available : PortCause::NotTerminal);
}

}  // namespace serial
