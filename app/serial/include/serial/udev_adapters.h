// The serial adapters of this machine, from udev's device database.
#pragma once

#include <vector>

#include "serial/adapter_info.h"

namespace serial {

// What udev records for every device of the tty subsystem; empty when udev
// cannot be asked.
std::vector<UdevRecord> ReadUdevRecords();

// The serial adapters among them, by device node.
std::vector<SerialAdapter> SelectAdapters(const std::vector<UdevRecord>& records);

// ReadUdevRecords, then SelectAdapters.
std::vector<SerialAdapter> ListAdapters();

}  // namespace serial
