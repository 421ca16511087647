// The serial port from the command line: a device named directly, a mapped
// by-id name, the cause of a port that cannot be opened, a pulled adapter,
// and the map and unmap commands, each against the stand-in target.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli_process.h"
#include "pty_device.h"
#include "exit_codes.h"
#include "release_fixture.h"
#include "sim_session.h"
#include "zvpsim/simulator.h"

namespace cli_test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Used both as the argument of SimSession and as the --port number that reaches the simulator's
// device.
constexpr int kSimPort = 6;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A process that holds the device locked until it is ended.
class Holder {
 public:
  // HoldInChild starts a child that holds the device locked; the destructor ends that child. The
  // test checks that the pid is above zero before relying on it.
  explicit Holder(const std::string& device) : pid_(serial::testing::HoldInChild(device, true)) {}
  ~Holder() { serial::testing::EndChild(pid_); }
  int Pid() const { return pid_; }

 private:
  int pid_ = -1;
};

class CliPortsTest : public ::testing::Test {
 protected:
  // Builds the release whose firmware.dat every Update uses. TMPDIR is pointed at a folder inside
  // the simulator's folder, so that the private folders made by device-path runs land there and
  // TmpIsEmpty can show they were removed.
  void SetUp() override {
    ASSERT_TRUE(release.Make(descriptor, 1, 10, {200}, "ZVPSIM"));
    // The private folders of device runs go here, to be seen removed.
    tmp_ = sim_.Dir() + "/tmp";
    fs::create_directories(tmp_);
    ::setenv("TMPDIR", tmp_.c_str(), 1);
  }
  // Unsets TMPDIR so that later tests in the process do not inherit the folder.
  void TearDown() override { ::unsetenv("TMPDIR"); }
  // Builds an update command that uses the release's DAT and the given port, with any extra
  // arguments added at the end.
  std::vector<std::string> Update(const std::string& port, std::vector<std::string> more = {}) const {
    std::vector<std::string> args = {"update", "--dat", release.Dir() + "/firmware.dat", "--port", port};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  // COMn names are links in this folder: the tests make them directly, and the map and unmap
  // commands make and remove them.
  std::string PortsFolder() const { return sim_.Dir() + "/zvp/ports"; }
  bool TmpIsEmpty() const { return fs::is_empty(tmp_); }

  firmware::FirmwareDescriptor descriptor;
  engine_test::ReleaseFixture release;
  engine_test::SimSession sim_{kSimPort};
  std::string tmp_;
};

// COM3 links to a by-id path that does not exist. The run gives result 5, and the detail shows the
// link and "missing" in the text output, in the JSON events and in the report. Zero flash erases
// shows that the target was never touched. "3" resolves the same way as "COM3".
TEST_F(CliPortsTest, DanglingLinkIsResultFiveWithTheMissingDetail) {
  ASSERT_EQ(sim_.Start(zvpsim::Scenario{}), "");
  const std::string unplugged = "/dev/serial/by-id/usb-Unplugged_Adapter-if00-port0";
  fs::create_symlink(unplugged, PortsFolder() + "/COM3");

  ProcessOutcome o = RunCli(Update("COM3"));
  EXPECT_EQ(o.exitCode, 5);
  EXPECT_THAT(o.err, HasSubstr("The selected COM port is either busy or does not exist.\nCOM3 -> " +
                               unplugged + ": missing\n"));

  const std::string report = sim_.Dir() + "/run.json";
  o = RunCli(Update("3", {"--json", "--report", report}));
  EXPECT_EQ(o.exitCode, 5);
  EXPECT_THAT(o.out, HasSubstr("{\"event\":\"port\",\"device\":\"" + unplugged +
                               "\",\"cause\":\"missing\",\"causeText\":\"missing\"}"));
  EXPECT_THAT(o.out, HasSubstr("\"detail\":\"COM3 -> " + unplugged + ": missing\"}"));
  const std::string written = ReadFile(report);
  EXPECT_THAT(written, HasSubstr("\"portName\":\"COM3 -> " + unplugged + "\""));
  EXPECT_THAT(written, HasSubstr("\"portProblem\":{\"device\":\"" + unplugged + "\",\"cause\":\"missing\""));
  EXPECT_EQ(sim_->State().cpuFlash.erases, 0);
}

// While another process holds the device, the run gives 5 with cause busy and names the holder's
// pid, both in the JSON and in the text detail.
TEST_F(CliPortsTest, HeldPortNamesItsHolder) {
  ASSERT_EQ(sim_.Start(zvpsim::Scenario{}), "");
  const Holder holder(sim_->DevicePath());
  ASSERT_GT(holder.Pid(), 0);
  const ProcessOutcome o = RunCli(Update(std::to_string(kSimPort), {"--json"}));
  EXPECT_EQ(o.exitCode, 5);
  EXPECT_THAT(o.out, HasSubstr("\"cause\":\"busy\""));
  EXPECT_THAT(o.out, HasSubstr("\"holderPid\":\"" + std::to_string(holder.Pid()) + "\""));
  EXPECT_THAT(o.out, HasSubstr(": in use by process " + std::to_string(holder.Pid()) + " ("));
}

// The simulator is started again before each of the three ways of naming the port, so each run
// begins against a fresh session.
TEST_F(CliPortsTest, DevicePathAndMappedByIdNameWorkEndToEnd) {
  ASSERT_EQ(sim_.Start(zvpsim::Scenario{}), "");
  // The device path itself, through a private folder that is gone afterwards.
  const std::string report = sim_.Dir() + "/run.json";
  ProcessOutcome o = RunCli(Update(sim_->DevicePath(), {"--report", report}));
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_TRUE(sim_->State().cpuFlash.verified);
  EXPECT_THAT(ReadFile(report), HasSubstr("\"portName\":\"" + sim_->DevicePath() + "\""));
  EXPECT_TRUE(TmpIsEmpty());

  // A stable name standing for the adapter, mapped to COM2 by the program.
  ASSERT_EQ(sim_.Start(zvpsim::Scenario{}), "");
  const std::string byId = sim_.Dir() + "/usb-Maker_Adapter_0001-if00-port0";
  fs::create_symlink(sim_->DevicePath(), byId);
  o = RunCli({"ports", "map", "COM2", byId});
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(o.out, "COM2 -> " + byId + "\n");
  o = RunCli(Update("COM2"));
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_TRUE(sim_->State().cpuFlash.verified);

  // The by-id name given directly.
  ASSERT_EQ(sim_.Start(zvpsim::Scenario{}), "");
  // The link is removed and made again so that it points at the device of the session just
  // started.
  fs::remove(byId);
  fs::create_symlink(sim_->DevicePath(), byId);
  o = RunCli(Update(byId));
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_TRUE(sim_->State().cpuFlash.verified);
  EXPECT_TRUE(TmpIsEmpty());
}

// The simulator hangs up at the store request for record 2. The run must end within 10 s with 22,
// a "device removed" detail and cause missing, and must leave no private folder behind.
TEST_F(CliPortsTest, PulledAdapterEndsTheRunAtOnceWithDeviceRemoved) {
  zvpsim::Scenario s;
  zvpsim::Fault f;
  f.kind = zvpsim::FaultKind::kHangUp;
  f.request = zvpsim::Request::kStoreRecord;
  f.record = 2;
  s.faults.push_back(f);
  ASSERT_EQ(sim_.Start(s), "");
  const std::string device = sim_->DevicePath();
  const auto start = std::chrono::steady_clock::now();
  const ProcessOutcome o = RunCli(Update(device, {"--json"}));
  // Noticed at once, not after the transfer's read time-out.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(o.exitCode, 22);
  EXPECT_THAT(o.out, HasSubstr("\"event\":\"finished\",\"result\":22"));
  EXPECT_THAT(o.out, HasSubstr("\"detail\":\"" + device + ": device removed\""));
  EXPECT_THAT(o.out, HasSubstr("\"cause\":\"missing\""));
  EXPECT_TRUE(TmpIsEmpty());
}

TEST_F(CliPortsTest, MapAndUnmapRoundTripAndRefusals) {
  ASSERT_EQ(sim_.Start(zvpsim::Scenario{}), "");
  const std::string notes = sim_.Dir() + "/notes.txt";
  std::ofstream(notes) << "notes\n";

  // A regular file and a missing path are both refused as bad values and leave no COM2 link;
  // unmapping a name that is not mapped is refused as well.
  ProcessOutcome o = RunCli({"ports", "map", "COM2", notes});
  EXPECT_EQ(o.exitCode, cli::kExitBadValue);
  EXPECT_THAT(o.err, HasSubstr("Cannot map COM2 to " + notes + ": not a character device"));
  o = RunCli({"ports", "map", "COM2", sim_.Dir() + "/absent"});
  EXPECT_EQ(o.exitCode, cli::kExitBadValue);
  EXPECT_THAT(o.err, HasSubstr("no such device"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(PortsFolder() + "/COM2")));
  o = RunCli({"ports", "unmap", "COM2"});
  EXPECT_EQ(o.exitCode, cli::kExitBadValue);
  EXPECT_THAT(o.err, HasSubstr("not mapped"));

  // A lower-case "com2" is accepted, and the link is stored as COM2. The JSON listing shows the
  // link's target and the port's state as available, and the text listing shows the same mapping.
  o = RunCli({"ports", "map", "com2", sim_->DevicePath()});
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(fs::read_symlink(PortsFolder() + "/COM2"), sim_->DevicePath());
  o = RunCli({"ports", "--json"});
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_THAT(o.out, HasSubstr("{\"com\":\"COM2\",\"mapped\":true,\"linkTarget\":\"" +
                               sim_->DevicePath() + "\",\"state\":{\"device\":\"" + PortsFolder() +
                               "/COM2\",\"cause\":\"available\""));
  EXPECT_THAT(o.out, HasSubstr("\"adapters\":["));
  o = RunCli({"ports"});
  EXPECT_THAT(o.out, HasSubstr("COM2  " + PortsFolder() + "/COM2 -> " + sim_->DevicePath()));
  EXPECT_THAT(o.out, HasSubstr("Serial adapters:"));

  o = RunCli({"ports", "unmap", "COM2"});
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_FALSE(fs::exists(fs::symlink_status(PortsFolder() + "/COM2")));
}

}  // namespace
}  // namespace cli_test
