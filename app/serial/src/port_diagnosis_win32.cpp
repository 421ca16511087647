// Why a COM port cannot be opened on Windows: the port is opened as the
// library opens it, without sharing, and the system's answer read. Windows
// refuses a port that another program holds with "access denied" and does
// not say which program that is.
#include <windows.h>

#include "serial/port_diagnosis.h"

namespace serial {
namespace {

constexpr const wchar_t kDeviceNamespace[] = L"\\\\.\\";

PortDiagnosis With(PortDiagnosis d, PortCause cause) {
  d.cause = cause;
  return d;
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// "COM3" of "\\.\COM3".
std::wstring DosName(const std::string& device) {
  std::wstring name = Wide(device);
  const std::wstring prefix = kDeviceNamespace;
  if (name.compare(0, prefix.size(), prefix) == 0) name.erase(0, prefix.size());
  return name;
}

}  // namespace

PortDiagnosis DiagnoseDevice(const std::string& device) {
  PortDiagnosis d;
  d.device = device;
  if (device.empty()) return d;
  const HANDLE port = ::CreateFileW(Wide(device).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  if (port == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) return With(d, PortCause::Busy);
    return d;
  }
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  const bool serial = ::GetFileType(port) == FILE_TYPE_CHAR && ::GetCommState(port, &dcb);
  ::CloseHandle(port);
  if (serial) return With(d, PortCause::Available);
  d.kind = zvp::DeviceKind::kOtherCharDevice;
  return With(d, PortCause::NotTerminal);
}

PortDiagnosis LookAtDevice(const std::string& device) {
  PortDiagnosis d;
  d.device = device;
  wchar_t target[MAX_PATH];
  if (device.empty() || ::QueryDosDeviceW(DosName(device).c_str(), target, MAX_PATH) == 0) return d;
  return With(d, PortCause::Available);
}

}  // namespace serial
