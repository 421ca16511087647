// What the port diagnosis tells the user, and when a failed run is the
// port's fault: the same on every system.
#include "serial/com_route.h"
#include "serial/port_diagnosis.h"

namespace serial {

// CauseKey gives a fixed, machine-readable key for each cause, used as the "cause" field in
// DiagnosisFields. A value outside the listed cases falls through to an empty string.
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
  // A remedy is offered only for a permission refusal whose device group is known. Every other
  // cause, and Denied with an empty group, gives an empty string, which the callers below take as
  // "no remedy".
  if (d.cause != PortCause::Denied || d.group.empty()) return {};
  // A group joined after login takes effect only in a new session, so the advice is to log in
  // again rather than to join.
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

// Returns a diagnosis when the open failed. When the port did open, it returns one only if the
// device is now missing; otherwise it returns nullopt, so the failure is not put down to the port.
std::optional<PortDiagnosis> DiagnoseAfterFailure(int number, bool openFailed) {
  const ComRoute route = RouteOf(number);
  PortDiagnosis d = DiagnoseDevice(route.device);
  // For a mapped COM number the reported device is the link's target, so the user sees the real
  // node rather than the link.
  d.device = route.mapped ? route.linkTarget : route.device;
  if (openFailed || d.cause == PortCause::Missing) return d;
  return std::nullopt;
}

std::string FailureDetail(const std::string& portLabel, const PortDiagnosis& d, bool openFailed) {
  // A port that opened and then failed is reported with kDeviceRemovedText, whatever the diagnosis
  // says. This matches DiagnoseAfterFailure, which returns a diagnosis for that case only when the
  // device is Missing.
  if (!openFailed) return portLabel + ": " + kDeviceRemovedText;
  std::string text = portLabel + ": " + CauseText(d);
  if (const std::string remedy = RemedyText(d); !remedy.empty()) text += "; " + remedy;
  return text;
}

std::vector<std::pair<std::string, std::string>> DiagnosisFields(const PortDiagnosis& d) {
  std::vector<std::pair<std::string, std::string>> fields = {
      {"device", d.device}, {"cause", CauseKey(d.cause)}, {"causeText", CauseText(d)}};
  // The holder fields appear only when the Busy diagnosis named the holding process.
  if (d.holder) {
    fields.push_back({"holderPid", std::to_string(d.holder->pid)});
    fields.push_back({"holderName", d.holder->name});
  }
  if (const std::string remedy = RemedyText(d); !remedy.empty()) fields.push_back({"remedy", remedy});
  return fields;
}

}  // namespace serial
