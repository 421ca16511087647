// tessaran-cli as a script runs it: its own process, the real library, a
// pseudo-terminal, the stand-in target in this process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli_process.h"
#include "exit_codes.h"
#include "release_fixture.h"
#include "sim_session.h"
#include "zvp.h"
#include "zvpsim/simulator.h"

namespace cli_test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr int kPort = 6;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class CliUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(release.Make(descriptor, 2, 40, {500}, "ZVPSIM")); }
  void StartTarget(const zvpsim::Scenario& s) { ASSERT_EQ(sim_.Start(s), ""); }
  std::vector<std::string> UpdateArgs(std::vector<std::string> more = {}) const {
    std::vector<std::string> args = {"update", "--dat", release.Dir() + "/firmware.dat", "--port",
                                     std::to_string(kPort)};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  std::string File(const std::string& name) const { return sim_.Dir() + "/" + name; }

  firmware::FirmwareDescriptor descriptor;
  engine_test::ReleaseFixture release;
  engine_test::SimSession sim_{kPort};
};

TEST_F(CliUpdateTest, SuccessfulUpdateWithJsonEventsAndAReport) {
  StartTarget(zvpsim::Scenario{});
  const ProcessOutcome o = RunCli(UpdateArgs({"--json", "--report", File("run.json")}));
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_THAT(o.out, HasSubstr("{\"event\":\"status\",\"text\":\"Trying to connect at 19200 baud ...\"}"));
  EXPECT_THAT(o.out, HasSubstr("{\"event\":\"connected\"}"));
  EXPECT_THAT(o.out, HasSubstr("{\"event\":\"progress\",\"records\":80,\"totalRecords\":80,\"bytes\":" +
                               std::to_string(descriptor.TotalBytes)));
  EXPECT_THAT(o.out, HasSubstr("{\"event\":\"finished\",\"result\":0,\"message\":\"Firmware Update "
                               "SUCCESSFUL!!\\n\\nIf required, please power-cycle\\nor reset the "
                               "target device.\",\"major\":\"\",\"minor\":\"\"}"));
  EXPECT_TRUE(sim_->State().cpuFlash.verified);
  const std::string report = ReadFile(File("run.json"));
  EXPECT_THAT(report, HasSubstr("\"port\":6"));
  EXPECT_THAT(report, HasSubstr("\"recordsStored\":80"));
  EXPECT_THAT(report, HasSubstr("\"result\":0"));
  EXPECT_THAT(report, HasSubstr("\"sha256\":\""));
}

TEST_F(CliUpdateTest, FailuresExitWithTheirResultAndTexts) {
  const struct {
    const char* name;
    zvpsim::Scenario scenario;
    std::vector<std::string> args;
    int exitCode;
    const char* text;
  } cases[] = {
      {"no such port", {}, {"--port", "99"}, 5,
       "The selected COM port is either busy or does not exist."},
      {"target of another type",
       [] {
         zvpsim::Scenario s;
         s.targetType = "OTHER-CPU";
         return s;
       }(),
       {}, 11,
       "The selected firmware files are not meant for this target device.\n\n   EXPECTED: "
       "ZVPSIM\n        ACTUAL: OTHER-CPU"},
      {"refused erase",
       [] {
         zvpsim::Scenario s;
         zvpsim::Fault f;
         f.kind = zvpsim::FaultKind::kErrorReply;
         f.request = zvpsim::Request::kStoreRecord;
         f.record = 1;
         f.major = 19;
         f.minor = 0xFE;
         s.faults.push_back(f);
         return s;
       }(),
       {}, 21,
       "Unable to erase FLASH memory on target.\n\nUpdate error: Address outside FLASH memory\n"
       "Result: 21   Major: 19   Minor: 254"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartTarget(c.scenario);
    std::vector<std::string> args = UpdateArgs();
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProcessOutcome o = RunCli(args);
    EXPECT_EQ(o.exitCode, c.exitCode);
    EXPECT_THAT(o.err, HasSubstr(c.text));
    sim_.Reset();
  }
}

TEST_F(CliUpdateTest, SilentTargetExitsWithSix) {
  zvpsim::Scenario s;
  s.line.baud = 300;  // never heard at the fixed rate
  StartTarget(s);
  const ProcessOutcome o = RunCli(UpdateArgs({"--connect-baud", "19200"}));
  EXPECT_EQ(o.exitCode, 6);
  EXPECT_THAT(o.err, HasSubstr("Cannot connect to the target device."));
  EXPECT_THAT(o.err, HasSubstr("Result: 6   Major: ---   Minor: ---"));
}

TEST_F(CliUpdateTest, RunningCpuIsLeftAloneWithoutYesAndStoppedWithIt) {
  zvpsim::Scenario s;
  s.cpuState = 0;  // RUN/ENABLED
  StartTarget(s);
  ProcessOutcome o = RunCli(UpdateArgs());
  EXPECT_EQ(o.exitCode, 3) << "no terminal and no --yes: the answer is No";
  EXPECT_THAT(o.err, HasSubstr("Current CPU State: RUN/ENABLED"));
  EXPECT_THAT(o.err, HasSubstr("-> no"));
  EXPECT_EQ(sim_->State().cpuState, 0);

  o = RunCli(UpdateArgs({"--yes"}));
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_TRUE(sim_->State().cpuFlash.verified);
}

TEST_F(CliUpdateTest, PasswordComesFromAFileAndIsNeverWrittenAnywhere) {
  zvpsim::Scenario s;
  s.passwords[4] = "S3CRET";
  StartTarget(s);
  {
    std::ofstream(File("pw")) << "S3CRET\n";
  }
  ProcessOutcome o = RunCli(UpdateArgs({"--password-file", File("pw"), "--trace", File("trace.txt"),
                                        "--report", File("run.json"), "--json"}));
  EXPECT_EQ(o.exitCode, 0) << o.err;
  const std::string trace = ReadFile(File("trace.txt"));
  EXPECT_THAT(trace, HasSubstr("ProcessMessage"));
  EXPECT_THAT(trace, HasSubstr("2A 2A 2A 2A 2A 2A 2A")) << "the password bytes, hidden";
  for (const std::string& written : {o.out, o.err, trace, ReadFile(File("run.json"))}) {
    EXPECT_THAT(written, Not(HasSubstr("S3CRET")));
    EXPECT_THAT(written, Not(HasSubstr("53 33 43 52 45 54")));
  }

  // Without a password the run cannot go on; a wrong one is tried once.
  StartTarget(s);
  o = RunCli(UpdateArgs());
  EXPECT_EQ(o.exitCode, 3);
  EXPECT_THAT(o.err, HasSubstr("--password-file"));
  {
    std::ofstream(File("wrong")) << "WRONG\n";
  }
  StartTarget(s);
  o = RunCli(UpdateArgs({"--password-file", File("wrong")}));
  EXPECT_EQ(o.exitCode, 3);
  EXPECT_EQ(RunCli(UpdateArgs({"--password-file", File("absent")})).exitCode, cli::kExitPasswordFile);
}

TEST_F(CliUpdateTest, CtrlCDuringTheTransferAbortsThroughTheEngine) {
  zvpsim::Scenario s;
  s.replyDelayMs = 20;  // long enough to interrupt in the middle
  StartTarget(s);
  const ProcessOutcome o = RunCli(UpdateArgs(), [](const std::string& out) {
    return out.find("Storing at") != std::string::npos;
  });
  EXPECT_EQ(o.exitCode, 2);
  EXPECT_THAT(o.err, HasSubstr("Aborting, please wait ..."));
  EXPECT_THAT(o.err, HasSubstr("The firmware update process has been aborted by the user."));
  EXPECT_FALSE(sim_->State().cpuFlash.verifyDone);
  // The port is free again for the next run.
  int32_t id = -1;
  EXPECT_EQ(ZVP_OpenLink(&id, kPort, 19200, 8, 1, 0), 0);
  ZVP_CloseLink(id);
}

TEST_F(CliUpdateTest, CheckReportsAGoodAndABadRelease) {
  ProcessOutcome o = RunCli({"check", "--dat", release.Dir() + "/firmware.dat"});
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_THAT(o.out, HasSubstr("Total:   80 records, " + std::to_string(descriptor.TotalBytes) + " bytes"));
  std::filesystem::remove(release.EmfPath(2));
  o = RunCli({"check", "--dat", release.Dir() + "/firmware.dat"});
  EXPECT_EQ(o.exitCode, cli::kExitCheckFailed);
  EXPECT_THAT(o.err, HasSubstr("EMF FILE ERROR"));
  o = RunCli({"check", "--dat", release.Dir() + "/image1.emf", "--json"});
  EXPECT_EQ(o.exitCode, cli::kExitCheckFailed);
  EXPECT_THAT(o.out, HasSubstr("{\"ok\":false,\"error\":\"DAT FILE ERROR"));
}

TEST_F(CliUpdateTest, PortsShowsTheMappedPseudoTerminalAndWhoHoldsIt) {
  StartTarget(zvpsim::Scenario{});
  ProcessOutcome o = RunCli({"ports"});
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_THAT(o.out, HasSubstr("-> " + sim_->DevicePath()));
  EXPECT_THAT(o.out, ::testing::ContainsRegex("COM6 .* available"));
  int32_t id = -1;
  ASSERT_EQ(ZVP_OpenLink(&id, kPort, 19200, 8, 1, 0), 0);
  o = RunCli({"ports"});
  EXPECT_THAT(o.out, ::testing::ContainsRegex("COM6 .* in use by another process"));
  ZVP_CloseLink(id);
}

}  // namespace
}  // namespace cli_test
