// Recorded udev devices, read from a fixture file (format in the file).
#pragma once

#include <string>
#include <vector>

#include "serial/adapter_info.h"

namespace serial::testing {

std::vector<UdevRecord> ReadRecordedDevices(const std::string& path);

}  // namespace serial::testing
