// Mapping a device to COM<n>: the link the library follows, written in one
// step, through the stable by-id name where there is one; refusals leave
// the folder as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "pty_device.h"
#include "serial/com_route.h"
#include "serial/port_mapping.h"

namespace serial::testing {
namespace {

namespace fs = std::filesystem;

// read_symlink fails for a missing path or a non-link, and then an empty string is returned
// instead of an exception being thrown.
std::string LinkTarget(const std::string& link) {
  std::error_code ec;
  return fs::read_symlink(link, ec).string();
}

TEST(PortMappingTest, MapAndUnmapRoundTrip) {
  PtyDevice pty;
  std::string linkedTo;
  // No by-id link points at the node, so the link target is the node itself.
  ASSERT_EQ(MapPort(3, pty.Node(), &linkedTo, pty.ByIdFolder()), MapResult::Ok);
  EXPECT_EQ(linkedTo, pty.Node()) << "no by-id name: the node itself";
  const ComRoute route = RouteOf(3);
  EXPECT_TRUE(route.mapped);
  // The COM link lies in the ports folder that PtyDevice set through ZVP_PORTS_DIR.
  EXPECT_EQ(route.device, pty.PortsFolder() + "/COM3");
  EXPECT_EQ(LinkTarget(route.linkPath), pty.Node());
  // Mapping again replaces the link; nothing is left beside it.
  ASSERT_EQ(MapPort(3, pty.Node(), nullptr, pty.ByIdFolder()), MapResult::Ok);
  // After the remap the folder holds exactly one entry, so the replacement leaves nothing behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(pty.PortsFolder()), fs::directory_iterator{}), 1);

  EXPECT_EQ(UnmapPort(3), MapResult::Ok);
  EXPECT_FALSE(RouteOf(3).mapped);
  // Removing an unmapped number is reported rather than ignored.
  EXPECT_EQ(UnmapPort(3), MapResult::NotMapped);
}

TEST(PortMappingTest, StableByIdNameIsPreferred) {
  PtyDevice pty;
  const std::string byId = pty.ByIdFolder() + "/usb-Maker_Adapter_0001-if00-port0";
  // A link in the by-id folder that leads to the node is what MapPort prefers as the target.
  fs::create_symlink(pty.Node(), byId);
  std::string linkedTo;
  ASSERT_EQ(MapPort(1, pty.Node(), &linkedTo, pty.ByIdFolder()), MapResult::Ok);
  EXPECT_EQ(linkedTo, byId);
  EXPECT_EQ(LinkTarget(pty.PortsFolder() + "/COM1"), byId);
  // Given the by-id name itself, it stays.
  ASSERT_EQ(MapPort(2, byId, &linkedTo, pty.ByIdFolder()), MapResult::Ok);
  EXPECT_EQ(linkedTo, byId);
}

// COM4 is mapped first, and each refusal is then checked to leave it pointing at the node. A
// regular file and a directory are not character devices, a nonexistent path and the empty name
// are missing, and 0 and 256 fall outside the accepted numbers.
TEST(PortMappingTest, RefusalsLeaveTheFolderAsItWas) {
  PtyDevice pty;
  ASSERT_EQ(MapPort(4, pty.Node(), nullptr, pty.ByIdFolder()), MapResult::Ok);
  const std::string notes = pty.Root() + "/notes.txt";
  std::ofstream(notes) << "notes\n";
  const struct {
    int number;
    std::string device;
    MapResult result;
  } cases[] = {
      {4, notes, MapResult::NotCharDevice},
      {4, pty.Root(), MapResult::NotCharDevice},
      {4, pty.Root() + "/unplugged", MapResult::Missing},
      {4, "", MapResult::Missing},
      {0, pty.Node(), MapResult::BadNumber},
      {256, pty.Node(), MapResult::BadNumber},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MapPort(c.number, c.device, nullptr, pty.ByIdFolder()), c.result) << c.device;
    EXPECT_EQ(LinkTarget(pty.PortsFolder() + "/COM4"), pty.Node()) << c.device;
  }
  EXPECT_EQ(MapResultText(MapResult::NotCharDevice), "not a character device");
  // A file named COM5 is not the program's to remove.
  std::ofstream(pty.PortsFolder() + "/COM5") << "kept\n";
  // A regular file named COM5 is refused as not a link and stays in place.
  EXPECT_EQ(UnmapPort(5), MapResult::NotALink);
  EXPECT_TRUE(fs::exists(pty.PortsFolder() + "/COM5"));
  EXPECT_EQ(UnmapPort(0), MapResult::BadNumber);
}

TEST(PortMappingTest, RelativeDeviceNameIsLinkedAbsolute) {
  PtyDevice pty;
  const fs::path before = fs::current_path();
  // The working directory moves to /dev so that relative names resolve there. It is restored
  // before any check, so a failure cannot leave later tests in /dev.
  fs::current_path("/dev");
  std::string linkedTo;
  const MapResult result = MapPort(2, "null", &linkedTo, pty.ByIdFolder());
  // The pty node relative to /dev, such as pts/N, still gives its absolute path as the target.
  const MapResult pts = MapPort(2, fs::relative(pty.Node(), "/dev").string(), &linkedTo, pty.ByIdFolder());
  fs::current_path(before);
  EXPECT_EQ(result, MapResult::Ok) << "/dev/null is a character device; opening refuses it later";
  EXPECT_EQ(pts, MapResult::Ok);
  EXPECT_EQ(linkedTo, pty.Node());
}

TEST(PortMappingTest, ComNumbersAreReadInAnyCase) {
  // Any letter case is accepted, for numbers 1 to 255. Leading zeros, trailing characters, signs
  // and other prefixes give 0, meaning not a COM name.
  const struct { const char* text; int number; } cases[] = {
      {"COM1", 1}, {"com12", 12}, {"Com255", 255}, {"COM256", 0}, {"COM0", 0},
      {"COM01", 0}, {"COM", 0}, {"COM1x", 0}, {"LPT1", 0}, {"COM-1", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ComNumberOf(c.text), c.number) << c.text;
}

// A bare name is looked for in the by-id folder first, then in /dev. ".." is rejected, and an
// absolute path is returned unchanged without any check.
TEST(PortMappingTest, BareNamesAreFoundInTheByIdFolderThenDev) {
  PtyDevice pty;
  fs::create_symlink(pty.Node(), pty.ByIdFolder() + "/usb-Maker_Adapter-if00");
  EXPECT_EQ(DevicePathOf("usb-Maker_Adapter-if00", pty.ByIdFolder()),
            pty.ByIdFolder() + "/usb-Maker_Adapter-if00");
  EXPECT_EQ(DevicePathOf("null", pty.ByIdFolder()), "/dev/null");
  EXPECT_EQ(DevicePathOf("no-such-adapter", pty.ByIdFolder()), "");
  EXPECT_EQ(DevicePathOf("..", pty.ByIdFolder()), "");
  EXPECT_EQ(DevicePathOf("/any/path", pty.ByIdFolder()), "/any/path");
}

}  // namespace
}  // namespace serial::testing
