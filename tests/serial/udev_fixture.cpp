/*
 * Parses a recorded udev dump into UdevRecord entries. A line starting with "P: " begins a new
 * record. Lines before the first record are skipped. "E: ", "DRIVER: " and "TYPE: " lines fill in
 * the latest record.
 */
#include "udev_fixture.h"

#include <fstream>

namespace serial::testing {

constexpr const char* kVirtualDevices = "/devices/virtual/";

std::vector<UdevRecord> ReadRecordedDevices(const std::string& path) {
  std::vector<UdevRecord> records;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("P: ", 0) == 0) {
      records.emplace_back();
      // A match at index 3 means the device path right after "P: " begins with /devices/virtual/.
      records.back().virtualDevice = line.find(kVirtualDevices) == 3;
    } else if (records.empty()) {
      continue;
    } else if (line.rfind("E: ", 0) == 0) {
      const std::size_t equals = line.find('=');
      // The key runs from after "E: " up to the first '=', and the value is the rest; "E:
      // ID_VENDOR=FTDI" gives key ID_VENDOR and value FTDI.
      records.back().properties[line.substr(3, equals - 3)] = line.substr(equals + 1);
    } else if (line.rfind("DRIVER: ", 0) == 0) {
      records.back().driver = line.substr(8);
    } else if (line.rfind("TYPE: ", 0) == 0) {
      records.back().uartType = line.substr(6);
    }
  }
  return records;
}

}  // namespace serial::testing
