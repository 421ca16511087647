/*
 * Carries out the `ports` command chosen in Options. Listing probes COM1 to COM9 and the adapters,
 * then prints either one JSON object or the port and adapter text listings. Map and unmap add or
 * remove one COM<n> link through serial and print the result. Failures go to standard error with
 * kExitBadValue.
 */
#include "ports_command.h"

#include <cstdio>
#include <vector>

#include "exit_codes.h"
#include "port_listing.h"
#include "serial/port_mapping.h"
#include "serial/udev_adapters.h"

namespace cli {
namespace {

constexpr int32_t kFirstListedPort = 1;
constexpr int32_t kLastListedPort = 9;

int ListPorts(bool json) {
  std::vector<PortStatus> ports;
  // Every number from 1 to 9 gets an entry, so the listing always has nine port lines, whatever
  // each probe finds.
  for (int32_t n = kFirstListedPort; n <= kLastListedPort; ++n) ports.push_back(ProbePort(n));
  const std::vector<serial::ListedAdapter> adapters = serial::ListAdapterPorts(serial::ListAdapters());
  const std::string text = json ? PortListingJson(ports, adapters) + "\n"
                                : FormatPortListing(ports, serial::PortsFolder()) +
                                      FormatAdapterListing(adapters);
  std::printf("%s", text.c_str());
  return kExitOk;
}

int Map(int32_t number, const std::string& name) {
  const std::string device = serial::DevicePathOf(name);
  std::string linkedTo;
  // When DevicePathOf gives no path, the name is passed to MapPort as typed. linkedTo is filled by
  // MapPort and printed only on success.
  const serial::MapResult result = serial::MapPort(number, device.empty() ? name : device, &linkedTo);
  if (result != serial::MapResult::Ok) {
    std::fprintf(stderr, "Cannot map COM%d to %s: %s\n", static_cast<int>(number), name.c_str(),
                 serial::MapResultText(result).c_str());
    return kExitBadValue;
  }
  std::printf("COM%d -> %s\n", static_cast<int>(number), linkedTo.c_str());
  return kExitOk;
}

int Unmap(int32_t number) {
  const serial::MapResult result = serial::UnmapPort(number);
  if (result != serial::MapResult::Ok) {
    std::fprintf(stderr, "Cannot unmap COM%d: %s\n", static_cast<int>(number),
                 serial::MapResultText(result).c_str());
    return kExitBadValue;
  }
  std::printf("COM%d unmapped\n", static_cast<int>(number));
  return kExitOk;
}

}  // namespace

int RunPorts(const Options& o) {
  switch (o.portsAction) {
    case PortsAction::List: return ListPorts(o.json);
    case PortsAction::Map: return Map(o.mapNumber, o.mapDevice);
    case PortsAction::Unmap: return Unmap(o.mapNumber);
  }
  // Reached only when portsAction matches none of the three cases; this is reported as a usage
  // error.
  return kExitUsage;
}

}  // namespace cli
