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

#include "serial/com_route.h"

namespace serial {
namespace {

PortDiagnosis With(PortDiagnosis d, PortCause cause) {
  d.cause = cause;
  return d;
}

bool SessionHasGroup(gid_t group) {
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
  if (const group* g = ::getgrgid(st.st_gid); g != nullptr && st.st_gid != 0) {
    d.group = g->gr_name;
    const passwd* pw = ::getpwuid(::getuid());
    d.groupJoinedLater = pw != nullptr && !SessionHasGroup(st.st_gid) &&
                         (DatabaseHasMember(*g, pw->pw_name) || pw->pw_gid == st.st_gid);
  }
  return d;
}

PortDiagnosis Busy(PortDiagnosis d) {
  d.cause = PortCause::Busy;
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

const char* CauseKey(PortCause cause) {
  switch (cause) {
    case PortCause::Missing: return "missing";
    case PortCause::NotTerminal: return "not-a-serial-port";
    case PortCause::Denied: return "no-permission";
    case PortCause::Busy: return "busy";
    case PortCause::Available: return "available";
  }
  return "";
}

std::string CauseText(const PortDiagnosis& d) {
  switch (d.cause) {
    case PortCause::Missing: return "missing";
    case PortCause::NotTerminal: return std::string("not a serial port: ") + zvp::DeviceKindText(d.kind);
    case PortCause::Denied: return "no permission";
    case PortCause::Busy:
      return d.holder ? "in use by " + HolderText(*d.holder) : "in use by another process";
    case PortCause::Available: return "available";
  }
  return "";
}

std::string RemedyText(const PortDiagnosis& d) {
  if (d.cause != PortCause::Denied || d.group.empty()) return {};
  if (d.groupJoinedLater) {
    return "you are in the group '" + d.group + "' since this session began: log out and in again";
  }
  return "add yourself to the group '" + d.group + "' (sudo adduser $USER " + d.group +
         ") and log in again";
}

std::string DetailText(const PortDiagnosis& d) {
  std::string text = (d.device.empty() ? std::string("no device") : d.device) + ": " + CauseText(d);
  if (const std::string remedy = RemedyText(d); !remedy.empty()) text += "; " + remedy;
  return text;
}

std::optional<PortDiagnosis> DiagnoseAfterFailure(int number, bool openFailed) {
  const ComRoute route = RouteOf(number);
  PortDiagnosis d = DiagnoseDevice(route.device);
  d.device = route.mapped ? route.linkTarget : route.device;
  if (openFailed || d.cause == PortCause::Missing) return d;
  return std::nullopt;
}

std::string FailureDetail(const std::string& portLabel, const PortDiagnosis& d, bool openFailed) {
  if (!openFailed) return portLabel + ": " + kDeviceRemovedText;
  std::string text = portLabel + ": " + CauseText(d);
  if (const std::string remedy = RemedyText(d); !remedy.empty()) text += "; " + remedy;
  return text;
}

std::vector<std::pair<std::string, std::string>> DiagnosisFields(const PortDiagnosis& d) {
  std::vector<std::pair<std::string, std::string>> fields = {
      {"device", d.device}, {"cause", CauseKey(d.cause)}, {"causeText", CauseText(d)}};
  if (d.holder) {
    fields.push_back({"holderPid", std::to_string(d.holder->pid)});
    fields.push_back({"holderName", d.holder->name});
  }
  if (const std::string remedy = RemedyText(d); !remedy.empty()) fields.push_back({"remedy", remedy});
  return fields;
}

}  // namespace serial
