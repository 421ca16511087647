// One udev device as a plain record (shared by the enumeration and the monitor).
#pragma once

#include <libudev.h>

#include "serial/adapter_info.h"

namespace serial {

UdevRecord RecordOfDevice(udev_device* device);

}  // namespace serial
