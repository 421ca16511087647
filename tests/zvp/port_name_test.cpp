// COM<n> names and the devices they stand for.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "port_name.h"

namespace zvp::testing {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temporary root holding config/zvp/ports and a one-byte file named device
// to link to. XDG_CONFIG_HOME points at root/config, so the ports folder is root/config/zvp/ports
// unless a test changes the environment.
class PortNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zvp-names-XXXXXX";
    // mkdtemp replaces the XXXXXX inside the buffer itself, and root_ copies the result before the
    // buffer leaves scope.
    root_ = ::mkdtemp(pattern);
    fs::create_directories(root_ / "config/zvp/ports");
    std::ofstream(root_ / "device").put('x');
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
  }
  void TearDown() override { fs::remove_all(root_); }
  // Creates the named link inside the ports folder. The target need not exist, which is how these
  // tests stand for an unplugged adapter.
  void Map(const std::string& name, const fs::path& target) {
    fs::create_symlink(target, root_ / "config/zvp/ports" / name);
  }
  fs::path root_;
};

// Only the low byte of the port counts: 256 gives COM0, 257 gives COM1, and -255, whose low byte
// in two's complement is 0x01, also gives COM1.
TEST_F(PortNameTest, NameUsesTheLowEightBits) {
  const struct { int32_t port; const char* name; } cases[] = {
      {1, "COM1"}, {12, "COM12"}, {255, "COM255"}, {256, "COM0"}, {257, "COM1"}, {-255, "COM1"}};
  for (const auto& c : cases) EXPECT_EQ(PortName(c.port), c.name) << c.port;
}

// 260 has low byte 4, so it finds the same COM4 link. COM5 has no link and falls back to
// /dev/ttyS4, one below the port number.
TEST_F(PortNameTest, MappedLinkWinsOverTheStandardDevice) {
  Map("COM4", root_ / "device");
  EXPECT_EQ(ResolvePortDevice(4), (root_ / "config/zvp/ports/COM4").string());
  EXPECT_EQ(ResolvePortDevice(260), (root_ / "config/zvp/ports/COM4").string());
  EXPECT_EQ(ResolvePortDevice(5), "/dev/ttyS4");
}

TEST_F(PortNameTest, ExistingLinkDecidesEvenWhenItsTargetIsMissing) {
  // An unplugged adapter: the link stays the port, never /dev/ttyS1.
  Map("COM2", root_ / "unplugged");
  EXPECT_EQ(ResolvePortDevice(2), (root_ / "config/zvp/ports/COM2").string());
  Map("COM0", root_ / "unplugged");
  EXPECT_EQ(ResolvePortDevice(256), (root_ / "config/zvp/ports/COM0").string());
  // Without a link the standard device stands in.
  EXPECT_EQ(ResolvePortDevice(3), "/dev/ttyS2");
}

// Port 256 means COM0, which has no standard device one below it to fall back on, so without a
// link the result is empty.
TEST_F(PortNameTest, ComZeroHasNoStandardDevice) {
  EXPECT_EQ(ResolvePortDevice(256), "");
  Map("COM0", root_ / "device");
  EXPECT_EQ(ResolvePortDevice(0), (root_ / "config/zvp/ports/COM0").string());
}

TEST_F(PortNameTest, ConfigFolderDefaultsToHomeDotConfig) {
  const char* oldHome = std::getenv("HOME");
  // HOME is saved so the test can put it back after pointing it at the temporary root.
  const std::string saved = oldHome ? oldHome : "";
  ::unsetenv("XDG_CONFIG_HOME");
  ::setenv("HOME", root_.c_str(), 1);
  EXPECT_EQ(PortsFolder(), (root_ / ".config/zvp/ports").string());
  ::setenv("XDG_CONFIG_HOME", "relative/path", 1);
  EXPECT_EQ(PortsFolder(), (root_ / ".config/zvp/ports").string()) << "relative paths are ignored";
  ::setenv("HOME", saved.c_str(), 1);
}

TEST_F(PortNameTest, PortsDirVariableNamesTheFolderWhenAbsolute) {
  fs::create_directories(root_ / "private");
  fs::create_symlink(root_ / "device", root_ / "private/COM1");
  ::setenv("ZVP_PORTS_DIR", (root_ / "private").c_str(), 1);
  EXPECT_EQ(PortsFolder(), (root_ / "private").string());
  EXPECT_EQ(ResolvePortDevice(1), (root_ / "private/COM1").string());
  // Without a link there, the standard device, not the user's folder.
  Map("COM2", root_ / "device");
  EXPECT_EQ(ResolvePortDevice(2), "/dev/ttyS1");
  // A relative or empty variable is ignored, and the folder falls back to the XDG one that SetUp
  // configured.
  for (const char* ignored : {"relative/ports", ""}) {
    ::setenv("ZVP_PORTS_DIR", ignored, 1);
    EXPECT_EQ(PortsFolder(), (root_ / "config/zvp/ports").string()) << ignored;
  }
  ::unsetenv("ZVP_PORTS_DIR");
}

}  // namespace
}  // namespace zvp::testing
