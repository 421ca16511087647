// `tessaran-cli ports` on Windows: the COM ports that the serial drivers have
// registered (HKLM\HARDWARE\DEVICEMAP\SERIALCOMM, one value a port: the
// driver's device and the COM name). No port is opened to find them: an open
// raises DTR and RTS, which resets some targets, and some drivers take
// seconds to answer. Windows numbers its ports itself (Device Manager), so
// there is nothing to map or unmap.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "exit_codes.h"
#include "json_object.h"
#include "ports_command.h"
#include "serial/com_route.h"

namespace cli {
namespace {

struct ComDevice {
  int number = 0;
  std::string device;  // the system's device behind the name
};

constexpr const char* kSerialPortsKey = "HARDWARE\\DEVICEMAP\\SERIALCOMM";

std::vector<ComDevice> ComDevices() {
  std::vector<ComDevice> ports;
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSerialPortsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return ports;
  }
  for (DWORD index = 0;; ++index) {
    char device[MAX_PATH];
    DWORD deviceLength = MAX_PATH;
    char name[MAX_PATH] = "";
    DWORD nameSize = sizeof name - 1;  // room for a terminator the value may lack
    DWORD type = 0;
    const LONG r = ::RegEnumValueA(key, index, device, &deviceLength, nullptr, &type,
                                   reinterpret_cast<BYTE*>(name), &nameSize);
    if (r == ERROR_NO_MORE_ITEMS) break;
    if (r != ERROR_SUCCESS || type != REG_SZ) continue;
    name[nameSize] = '\0';
    if (const int number = serial::ComNumberOf(name); number != 0) ports.push_back({number, device});
  }
  ::RegCloseKey(key);
  std::sort(ports.begin(), ports.end(),
            [](const ComDevice& a, const ComDevice& b) { return a.number < b.number; });
  return ports;
}

int ListPorts(bool json) {
  const std::vector<ComDevice> ports = ComDevices();
  if (json) {
    std::vector<JsonObject> list;
    for (const ComDevice& p : ports) {
      list.push_back(JsonObject().Add("com", serial::ComName(p.number)).AddPath("device", p.device));
    }
    std::printf("%s\n", JsonObject().Add("ports", list).Text().c_str());
    return kExitOk;
  }
  if (ports.empty()) std::printf("No COM ports on this system.\n");
  for (const ComDevice& p : ports) std::printf("%-6s %s\n", serial::ComName(p.number).c_str(), p.device.c_str());
  return kExitOk;
}

}  // namespace

int RunPorts(const Options& o) {
  if (o.portsAction == PortsAction::List) return ListPorts(o.json);
  std::fprintf(stderr,
               "tessaran-cli: ports map and unmap do not exist on Windows: Windows numbers its COM ports "
               "itself (Device Manager, Ports)\n");
  return kExitUsage;
}

}  // namespace cli
