// A serial device as udev describes it, and what of that the user is shown.
// The conversion works on a plain record of udev's values, so that it can be
// checked on recorded devices.
#pragma once

#include <map>
#include <string>

namespace serial {

// What udev says about one device of the tty subsystem.
struct UdevRecord {
  std::map<std::string, std::string> properties;  // DEVNAME, DEVLINKS, ID_VENDOR_ID, ...
  std::string driver;    // of the parent device: "ftdi_sio", "cdc_acm", "serial8250"
  std::string uartType;  // the "type" attribute of a built-in UART ("0" when none is fitted)
  bool virtualDevice = false;  // under /devices/virtual: consoles, ptmx
};

struct SerialAdapter {
  std::string node;          // /dev/ttyUSB0
  std::string byId;          // /dev/serial/by-id/usb-..., when udev made one
  std::string driver;
  std::string vendorId;      // USB ids, four hex digits
  std::string productId;
  std::string manufacturer;
  std::string product;
  std::string serialNumber;
};

// Whether the device is a serial port to offer: not a virtual terminal, and
// not a built-in ttyS port with no UART behind it.
bool IsSerialAdapter(const UdevRecord& record);

SerialAdapter AdapterFromRecord(const UdevRecord& record);

// The device's name for people: "FT232R USB UART (ttyUSB0)", or the node's
// base name alone when udev knows no product.
std::string AdapterTitle(const SerialAdapter& adapter);

// The value of a udev "_ENC" property ("FT232R\x20USB\x20UART") as text.
std::string DecodeUdevText(const std::string& encoded);

}  // namespace serial
