// Which tty devices are offered as serial ports, and how they are described.
#include <gtest/gtest.h>

#include "serial/udev_adapters.h"
#include "udev_fixture.h"

namespace serial::testing {
namespace {

std::vector<SerialAdapter> RecordedAdapters() {
  return SelectAdapters(ReadRecordedDevices(SERIAL_FIXTURES "/udev_tty.txt"));
}

TEST(AdapterInfoTest, VirtualTerminalsAndEmptyUartSlotsAreLeftOut) {
  const std::vector<SerialAdapter> adapters = RecordedAdapters();
  std::vector<std::string> nodes;
  for (const SerialAdapter& a : adapters) nodes.push_back(a.node);
  EXPECT_EQ(nodes, (std::vector<std::string>{"/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyS1",
                                             "/dev/ttyUSB0"}));
}

TEST(AdapterInfoTest, UsbAdapterIsDescribedFromItsProperties) {
  const std::vector<SerialAdapter> adapters = RecordedAdapters();
  ASSERT_EQ(adapters.size(), 4u);
  const SerialAdapter& ftdi = adapters[3];
  EXPECT_EQ(ftdi.byId, "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
  EXPECT_EQ(ftdi.driver, "ftdi_sio");
  EXPECT_EQ(ftdi.vendorId, "0403");
  EXPECT_EQ(ftdi.productId, "6001");
  EXPECT_EQ(ftdi.manufacturer, "FTDI");
  EXPECT_EQ(ftdi.product, "FT232R USB UART") << "the encoded form keeps the spaces";
  EXPECT_EQ(ftdi.serialNumber, "A50285BI");
  EXPECT_EQ(AdapterTitle(ftdi), "FT232R USB UART (ttyUSB0)");

  // No encoded model: underscores stand for spaces; no by-id name.
  const SerialAdapter& acm = adapters[0];
  EXPECT_EQ(acm.byId, "");
  EXPECT_EQ(acm.product, "Uno");
  EXPECT_EQ(acm.manufacturer, "Arduino  www.arduino.cc ");
  EXPECT_EQ(AdapterTitle(acm), "Uno (ttyACM0)");

  // A built-in UART has no product: its node's name alone.
  EXPECT_EQ(AdapterTitle(adapters[1]), "ttyS0");
  EXPECT_EQ(adapters[1].vendorId, "");
}

TEST(AdapterInfoTest, DecodesUdevEscapes) {
  const struct { const char* in; const char* out; } cases[] = {
      {"FT232R\\x20USB\\x20UART", "FT232R USB UART"},
      {"Prolific\\x20", "Prolific"},
      {"a\\x2fb", "a/b"},
      {"broken\\x2", "broken\\x2"},
      {"not\\xzzhex", "not\\xzzhex"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeUdevText(c.in), c.out) << c.in;
}

TEST(AdapterInfoTest, RealEnumerationListsOnlyDeviceNodes) {
  // The machine may have no adapter at all: then none, and no failure.
  for (const SerialAdapter& a : ListAdapters()) {
    EXPECT_EQ(a.node.rfind("/dev/", 0), 0u) << a.node;
    EXPECT_FALSE(a.driver.empty()) << a.node;
  }
}

}  // namespace
}  // namespace serial::testing
