// Each COM<n> with where it leads, and each adapter with its COM numbers.
#include <gtest/gtest.h>

#include <filesystem>

#include "pty_device.h"
#include "serial/port_list.h"
#include "serial/port_mapping.h"

namespace serial::testing {
namespace {

namespace fs = std::filesystem;

// COM1 is mapped to the pty, and COM2 is a link to a path that does not exist. Listing numbers 1
// to 2 gives one entry for each number.
TEST(PortListTest, ComPortsShowWhereTheyLead) {
  PtyDevice pty;
  SerialAdapter adapter;
  adapter.node = pty.Node();
  adapter.product = "FT232R USB UART";
  ASSERT_EQ(MapPort(1, pty.Node(), nullptr, pty.ByIdFolder()), MapResult::Ok);
  fs::create_directories(pty.PortsFolder());
  // The dangling link is written by hand, because MapPort refuses a missing device.
  fs::create_symlink(pty.Root() + "/unplugged", pty.PortsFolder() + "/COM2");
  const std::vector<ListedCom> ports = ListComPorts(1, 2, {adapter}, PortProbe::Open);
  ASSERT_EQ(ports.size(), 2u);
  // base is the node's last component, which DestinationText puts after the product in brackets.
  const std::string base = fs::path(pty.Node()).filename().string();
  EXPECT_EQ(DestinationText(ports[0]), "FT232R USB UART (" + base + ")");
  EXPECT_EQ(ports[0].diagnosis.cause, PortCause::Available);
  EXPECT_EQ(DestinationText(ports[1]), "not connected");
  EXPECT_EQ(ports[1].diagnosis.cause, PortCause::Missing);
  // A device that udev does not list: its node's name.
  EXPECT_EQ(DestinationText(ListComPorts(1, 1, {}, PortProbe::LookOnly)[0]), base);
  // Looking only: a held device still counts as there, the dangling link as missing.
  const int holder = HoldInChild(pty.Node(), true);
  // Both listings are taken while the child holds the lock. Looking only still reports the port as
  // available, while opening reports it busy.
  const std::vector<ListedCom> looked = ListComPorts(1, 2, {adapter}, PortProbe::LookOnly);
  const std::vector<ListedCom> opened = ListComPorts(1, 1, {adapter}, PortProbe::Open);
  EndChild(holder);
  EXPECT_EQ(looked[0].diagnosis.cause, PortCause::Available);
  EXPECT_EQ(looked[1].diagnosis.cause, PortCause::Missing);
  EXPECT_EQ(opened[0].diagnosis.cause, PortCause::Busy);
}

TEST(PortListTest, AdapterKnowsItsComNumbers) {
  PtyDevice pty;
  fs::create_symlink(pty.Node(), pty.ByIdFolder() + "/usb-Maker_Adapter-if00");
  // COM4 links the node directly and COM2 links the by-id name. Both lead to the same node, so the
  // adapter lists both numbers in ascending order.
  ASSERT_EQ(MapPort(4, pty.Node(), nullptr, pty.ByIdFolder()), MapResult::Ok);
  ASSERT_EQ(MapPort(2, pty.ByIdFolder() + "/usb-Maker_Adapter-if00", nullptr, pty.ByIdFolder()),
            MapResult::Ok);
  SerialAdapter adapter;
  adapter.node = pty.Node();
  const std::vector<ListedAdapter> listed = ListAdapterPorts({adapter});
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].comNumbers, (std::vector<int>{2, 4}));
  // Closing the master removes the node, so both links now lead nowhere.
  pty.Unplug();
  EXPECT_TRUE(ComNumbersOf(pty.Node()).empty()) << "a link to a vanished device leads nowhere";
}

}  // namespace
}  // namespace serial::testing
