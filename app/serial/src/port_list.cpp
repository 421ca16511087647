/*
 * Builds the port listings. Each COM number in a range is routed, probed and matched to a detected
 * serial adapter, and each adapter is listed with the COM numbers whose links lead to it. Two
 * paths count as the same device when stat gives them equal device and inode numbers, so a link
 * and its target match. DestinationText turns a listed COM into the name of what it leads to.
 */
#include "serial/port_list.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

namespace serial {
namespace {

namespace fs = std::filesystem;

}  // namespace

bool SameDevice(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  // An empty path, or one that stat cannot follow, gives false, so a missing device never matches
  // an adapter.
  if (a.empty() || b.empty() || ::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) {
    return false;
  }
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::vector<ListedCom> ListComPorts(int first, int last, const std::vector<SerialAdapter>& adapters,
                                    PortProbe probe) {
  std::vector<ListedCom> ports;
  for (int n = first; n <= last; ++n) {
    ListedCom com;
    com.route = RouteOf(n);
    com.diagnosis = probe == PortProbe::Open ? DiagnoseDevice(com.route.device)
                                             : LookAtDevice(com.route.device);
    // The loop does not stop at the first match, so if several adapters resolve to the same node,
    // the last one is kept.
    for (const SerialAdapter& a : adapters) {
      if (SameDevice(com.route.device, a.node)) com.adapter = a;
    }
    ports.push_back(std::move(com));
  }
  return ports;
}

std::vector<int> ComNumbersOf(const std::string& device) {
  std::vector<int> numbers;
  std::error_code ec;
  // A missing or unreadable ports folder sets ec, and the loop then runs zero times, giving an
  // empty list.
  for (const fs::directory_entry& entry : fs::directory_iterator(PortsFolder(), ec)) {
    const int n = ComNumberOf(entry.path().filename().string());
    // ComNumberOf gives 0 for names that are not COM names. Only symlinks count, so a regular file
    // with a COM name is skipped.
    if (n != 0 && entry.is_symlink() && SameDevice(entry.path().string(), device)) {
      numbers.push_back(n);
    }
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

std::vector<ListedAdapter> ListAdapterPorts(const std::vector<SerialAdapter>& adapters) {
  std::vector<ListedAdapter> listed;
  for (const SerialAdapter& a : adapters) {
    listed.push_back({a, ComNumbersOf(a.node), DiagnoseDevice(a.node)});
  }
  return listed;
}

std::string DestinationText(const ListedCom& com) {
  if (com.adapter) return AdapterTitle(*com.adapter);
  if (com.diagnosis.cause == PortCause::Missing) return kNotConnectedText;
  std::error_code ec;
  const fs::path real = fs::canonical(com.route.device, ec);
  // A dangling link shows as not connected. Otherwise the result is the resolved path's last
  // component, e.g. "ttyUSB0" for "/dev/ttyUSB0".
  return ec ? kNotConnectedText : real.filename().string();
}

}  // namespace serial
