/*
 * Reads the tty devices from udev and picks the serial adapters among them. ReadUdevRecords
 * enumerates the tty subsystem and turns each device into a UdevRecord through RecordOfDevice.
 * That function copies the device's properties, marks virtual devices and finds the hardware's
 * driver. SelectAdapters keeps the records that IsSerialAdapter accepts and sorts them by node,
 * and ListAdapters chains the two. The udev context, enumeration and devices are held by
 * unique_ptrs with UdevDeleter, so each is unreferenced when its scope ends.
 */
#include "serial/udev_adapters.h"

#include <libudev.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "udev_record.h"

namespace serial {
namespace {

constexpr const char* kTtySubsystem = "tty";
constexpr const char* kVirtualDevices = "/devices/virtual/";
constexpr const char* kUartTypeAttribute = "type";
constexpr const char* kSerialCoreSubsystem = "serial-base";

// One functor with an overload per libudev type, so a single deleter type serves every unique_ptr
// here.
struct UdevDeleter {
  void operator()(udev* u) const { udev_unref(u); }
  void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
  void operator()(udev_device* d) const { udev_device_unref(d); }
};

}  // namespace

UdevRecord RecordOfDevice(udev_device* device) {
  UdevRecord r;
  udev_list_entry* entry = nullptr;
  udev_list_entry_foreach(entry, udev_device_get_properties_list_entry(device)) {
    const char* value = udev_list_entry_get_value(entry);
    // A property with a null value is kept with an empty value rather than dropped.
    r.properties[udev_list_entry_get_name(entry)] = value != nullptr ? value : "";
  }
  // The uevent file names the node relative to /dev; libudev gives it whole.
  if (const char* node = udev_device_get_devnode(device)) r.properties["DEVNAME"] = node;
  const char* devpath = udev_device_get_devpath(device);
  // A device with no devpath counts as virtual, as does any whose devpath starts with the virtual
  // prefix; strstr returning devpath itself means a prefix match.
  r.virtualDevice = devpath == nullptr || std::strstr(devpath, kVirtualDevices) == devpath;
  // The hardware's driver, on a parent (not owned here). Newer kernels put
  // the serial core's own port and controller devices in between, whose
  // drivers say nothing about the hardware.
  for (udev_device* parent = udev_device_get_parent(device); parent != nullptr;
       parent = udev_device_get_parent(parent)) {
    const char* subsystem = udev_device_get_subsystem(parent);
    // serial-base parents are skipped. The first other parent ends the walk even when it has no
    // driver, which leaves driver empty.
    if (subsystem != nullptr && std::strcmp(subsystem, kSerialCoreSubsystem) == 0) continue;
    const char* driver = udev_device_get_driver(parent);
    if (driver != nullptr) r.driver = driver;
    break;
  }
  const char* type = udev_device_get_sysattr_value(device, kUartTypeAttribute);
  // A missing type attribute gives an empty uartType.
  r.uartType = type != nullptr ? type : "";
  return r;
}

std::vector<UdevRecord> ReadUdevRecords() {
  std::vector<UdevRecord> records;
  std::unique_ptr<udev, UdevDeleter> context(udev_new());
  // Without a udev context, or when the scan fails, the result is an empty list, the same as when
  // no tty device exists.
  if (!context) return records;
  std::unique_ptr<udev_enumerate, UdevDeleter> scan(udev_enumerate_new(context.get()));
  if (!scan || udev_enumerate_add_match_subsystem(scan.get(), kTtySubsystem) < 0 ||
      udev_enumerate_scan_devices(scan.get()) < 0) {
    return records;
  }
  udev_list_entry* entry = nullptr;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(scan.get())) {
    // A device that vanished between the scan and this lookup gives null and is skipped.
    std::unique_ptr<udev_device, UdevDeleter> device(
        udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
    if (device) records.push_back(RecordOfDevice(device.get()));
  }
  return records;
}

std::vector<SerialAdapter> SelectAdapters(const std::vector<UdevRecord>& records) {
  std::vector<SerialAdapter> adapters;
  for (const UdevRecord& r : records) {
    if (IsSerialAdapter(r)) adapters.push_back(AdapterFromRecord(r));
  }
  // Sorting by node makes the order independent of udev's enumeration order.
  std::sort(adapters.begin(), adapters.end(),
            [](const SerialAdapter& a, const SerialAdapter& b) { return a.node < b.node; });
  return adapters;
}

std::vector<SerialAdapter> ListAdapters() { return SelectAdapters(ReadUdevRecords()); }

}  // namespace serial
