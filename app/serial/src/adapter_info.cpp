#include "serial/adapter_info.h"

#include <sstream>

namespace serial {
namespace {

// The driver of the standard PC UARTs, and the UART type that means none.
constexpr const char* kBuiltInUartDriver = "serial8250";
constexpr const char* kNoUartType = "0";
constexpr const char* kByIdFolder = "/dev/serial/by-id/";

std::string Property(const UdevRecord& r, const std::string& key) {
  auto it = r.properties.find(key);
  return it == r.properties.end() ? std::string() : it->second;
}

// The encoded form when there is one (it keeps spaces), else the plain
// form, where udev has put underscores for spaces.
std::string TextProperty(const UdevRecord& r, const std::string& key) {
  if (std::string encoded = Property(r, key + "_ENC"); !encoded.empty()) {
    return DecodeUdevText(encoded);
  }
  std::string plain = Property(r, key);
  for (char& c : plain) {
    if (c == '_') c = ' ';
  }
  return plain;
}

std::string ByIdLink(const std::string& devlinks) {
  std::istringstream in(devlinks);
  for (std::string link; in >> link;) {
    if (link.rfind(kByIdFolder, 0) == 0) return link;
  }
  return {};
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string DecodeUdevText(const std::string& encoded) {
  std::string out;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] == '\\' && i + 3 < encoded.size() && encoded[i + 1] == 'x') {
      const int high = HexDigit(encoded[i + 2]);
      const int low = HexDigit(encoded[i + 3]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 3;
        continue;
      }
    }
    out += encoded[i];
  }
  // Padding that some devices report.
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

bool IsSerialAdapter(const UdevRecord& r) {
  if (r.virtualDevice || Property(r, "DEVNAME").empty()) return false;
  // A serial core port of type 0 has no UART behind it, whatever the driver;
  // the standard PC ports' driver registers such empty slots by the dozen.
  if (r.uartType == kNoUartType) return false;
  if (r.driver == kBuiltInUartDriver && r.uartType.empty()) return false;
  return !r.driver.empty();
}

SerialAdapter AdapterFromRecord(const UdevRecord& r) {
  SerialAdapter a;
  a.node = Property(r, "DEVNAME");
  a.byId = ByIdLink(Property(r, "DEVLINKS"));
  a.driver = r.driver;
  a.vendorId = Property(r, "ID_VENDOR_ID");
  a.productId = Property(r, "ID_MODEL_ID");
  a.manufacturer = TextProperty(r, "ID_VENDOR");
  if (const std::string db = Property(r, "ID_VENDOR_FROM_DATABASE"); a.manufacturer.empty()) {
    a.manufacturer = db;
  }
  a.product = TextProperty(r, "ID_MODEL");
  if (const std::string db = Property(r, "ID_MODEL_FROM_DATABASE"); a.product.empty()) a.product = db;
  a.serialNumber = Property(r, "ID_SERIAL_SHORT");
  return a;
}

std::string AdapterTitle(const SerialAdapter& a) {
  const std::string base = BaseName(a.node);
  return a.product.empty() ? base : a.product + " (" + base + ")";
}

}  // namespace serial
