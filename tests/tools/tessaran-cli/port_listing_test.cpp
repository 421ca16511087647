// `ports`: what each COM<n> leads to, told truthfully: a link whose target is
// missing is a missing port (never the standard device), and a file, FIFO or
// /dev/null behind a name is not a serial port.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "port_listing.h"
#include "port_name.h"

namespace cli {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Each test gets a fresh temporary root set as XDG_CONFIG_HOME, with Map placing COM<n> links
// under its zvp/ports, plus a pseudo-terminal master whose slave serves as a real terminal.
class PortListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array rather than a
    // string literal.
    char pattern[] = "/tmp/cli-ports-XXXXXX";
    root_ = ::mkdtemp(pattern);
    fs::create_directories(root_ / "zvp/ports");
    ::setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    // grantpt and unlockpt must both succeed before the slave that ptsname names can be opened;
    // O_NOCTTY keeps it from becoming the test's controlling terminal.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(::grantpt(master_), 0);
    ASSERT_EQ(::unlockpt(master_), 0);
  }
  void TearDown() override {
    ::close(master_);
    fs::remove_all(root_);
  }
  // create_symlink throws if the link already exists, so each port can be mapped only once per
  // test.
  void Map(int port, const fs::path& to) {
    fs::create_symlink(to, root_ / "zvp/ports" / ("COM" + std::to_string(port)));
  }
  fs::path root_;
  int master_ = -1;
};

TEST_F(PortListingTest, EachNameIsReportedAsWhatItLeadsTo) {
  const fs::path notes = root_ / "notes.txt";
  std::ofstream(notes) << "my notes\n";
  const fs::path fifo = root_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // No such device exists here, so the COM1 link dangles and must read as Missing.
  const fs::path unplugged = "/dev/serial/by-id/usb-unplugged-adapter-if00-port0";
  Map(1, unplugged);
  Map(2, notes);
  Map(3, "/dev/null");
  Map(4, fifo);
  Map(5, root_);
  Map(6, ::ptsname(master_));

  const struct {
    int port;
    PortAccess access;
    const char* text;
  } cases[] = {
      {1, PortAccess::Missing, "missing"},
      {2, PortAccess::NotTerminal, "not a serial port: regular file"},
      {3, PortAccess::NotTerminal, "not a serial port: character device that is not a terminal"},
      {4, PortAccess::NotTerminal, "not a serial port: FIFO"},
      {5, PortAccess::NotTerminal, "not a serial port: directory"},
      {6, PortAccess::Available, "available"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("COM" + std::to_string(c.port));
    const PortStatus s = ProbePort(c.port);
    const std::string link = zvp::PortsFolder() + "/COM" + std::to_string(c.port);
    EXPECT_EQ(s.access, c.access);
    EXPECT_TRUE(s.mapped);
    // The reported device is the link path itself, e.g. .../COM3 rather than its target or
    // /dev/ttyS2.
    EXPECT_EQ(s.device, link) << "the link decides, never /dev/ttyS" << c.port - 1;
    const std::string line = FormatPortListing({s}, zvp::PortsFolder());
    EXPECT_THAT(line, HasSubstr(link + " -> "));
    EXPECT_THAT(line, HasSubstr(c.text));
  }
  // Even for a dangling link, the listing still shows the target path after the arrow.
  EXPECT_THAT(FormatPortListing({ProbePort(1)}, zvp::PortsFolder()),
              HasSubstr(" -> " + unplugged.string() + " "));
  std::ifstream in(notes);
  std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(content, "my notes\n") << "looking at a port never writes to it";
}

TEST_F(PortListingTest, WithoutALinkTheStandardDeviceIsListed) {
  // With no link, COM<n> falls back to /dev/ttyS<n-1>: COM9 gives /dev/ttyS8.
  const PortStatus s = ProbePort(9);
  EXPECT_FALSE(s.mapped);
  EXPECT_EQ(s.device, "/dev/ttyS8");
}

}  // namespace
}  // namespace cli
