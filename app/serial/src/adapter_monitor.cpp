/*
 * Wraps a libudev monitor that receives udev's tty events over netlink: the constructor sets up
 * the context and the monitor, Fd exposes the socket for an outside poll loop, and TakeChanges
 * drains it. When any setup step fails, the monitor handle stays null, so Fd returns -1 and
 * TakeChanges reports nothing, while the destructor releases whichever handles were made.
 */
#include "serial/adapter_monitor.h"

#include <libudev.h>

#include <cstring>

namespace serial {
namespace {

constexpr const char* kTtySubsystem = "tty";
constexpr const char* kUdevEvents = "udev";

bool IsPlugAction(const char* action) {
  return action != nullptr && (std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0);
}

}  // namespace

struct AdapterMonitor::Handles {
  udev* context = nullptr;
  udev_monitor* monitor = nullptr;
};

AdapterMonitor::AdapterMonitor() : handles_(std::make_unique<Handles>()) {
  handles_->context = udev_new();
  if (handles_->context == nullptr) return;
  udev_monitor* m = udev_monitor_new_from_netlink(handles_->context, kUdevEvents);
  if (m == nullptr) return;
  if (udev_monitor_filter_add_match_subsystem_devtype(m, kTtySubsystem, nullptr) < 0 ||
      udev_monitor_enable_receiving(m) < 0) {
    udev_monitor_unref(m);
    return;
  }
  handles_->monitor = m;
}

AdapterMonitor::~AdapterMonitor() {
  if (handles_->monitor != nullptr) udev_monitor_unref(handles_->monitor);
  if (handles_->context != nullptr) udev_unref(handles_->context);
}

int AdapterMonitor::Fd() const {
  return handles_->monitor != nullptr ? udev_monitor_get_fd(handles_->monitor) : -1;
}

bool AdapterMonitor::TakeChanges() {
  if (handles_->monitor == nullptr) return false;
  bool changed = false;
  // The socket is non-blocking: receiving ends when nothing is left.
  while (udev_device* device = udev_monitor_receive_device(handles_->monitor)) {
    // Other actions, such as change or bind, are consumed but do not count as a change.
    changed = changed || IsPlugAction(udev_device_get_action(device));
    udev_device_unref(device);
  }
  return changed;
}

}  // namespace serial
