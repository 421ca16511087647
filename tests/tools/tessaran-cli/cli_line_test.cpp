// tessaran-cli updating a whole line as a script or a user at a terminal
// runs it: its own process and one process per port, the real library, the
// stand-in target on several pseudo-terminals served from this process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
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

// Whole file as text. A file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Counts overlapping hits too, since each search restarts one past the last hit: "aaa" holds "aa"
// twice.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

using engine_test::RecordError;

// Targets on several COM ports of a private ports folder.
class CliLineTest : public ::testing::Test {
 protected:
  // Points XDG_CONFIG_HOME at a fresh folder, giving each test its own ports folder. If mkdtemp
  // fails, dir_ stays empty and the variable is set to an empty value.
  CliLineTest() {
    char pattern[] = "/tmp/tessaran-line-XXXXXX";
    if (::mkdtemp(pattern) != nullptr) dir_ = pattern;
    ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  }
  // Simulators are destroyed before their folder goes. The error_code overload keeps a failed
  // removal from throwing in a destructor.
  ~CliLineTest() override {
    sims_.clear();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // Builds the release all tests use, for target ZVPSIM, with the 40 records the tests expect
  // stored.
  void SetUp() override { ASSERT_TRUE(release.Make(descriptor, 1, 40, {300}, "ZVPSIM")) << "release"; }

  // Starts a simulator on COM<port> and keeps it until the fixture ends. An ASSERT in this void
  // helper only leaves Serve, so the test itself goes on after a failed start.
  void Serve(int port, const zvpsim::Scenario& s) {
    auto sim = std::make_unique<zvpsim::Simulator>(s);
    std::string error;
    ASSERT_EQ(sim->Start(port, &error), 0) << error;
    sims_[port] = std::move(sim);
  }
  // at() throws for a port that was never served.
  zvpsim::Simulator& Sim(int port) { return *sims_.at(port); }
  std::string Dat() const { return release.Dir() + "/firmware.dat"; }
  std::string File(const std::string& name) const { return dir_ + "/" + name; }

  firmware::FirmwareDescriptor descriptor;
  engine_test::ReleaseFixture release;
  std::string dir_;
  std::map<int, std::unique_ptr<zvpsim::Simulator>> sims_;
};

// --json output is one JSON object per line. parse throws on any line that is not one.
std::vector<nlohmann::json> JsonLines(const std::string& out) {
  std::vector<nlohmann::json> events;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) events.push_back(nlohmann::json::parse(line));
  return events;
}

// Four simulators with a 5 ms reply delay are updated through --ports 1-4. The test checks the
// events, each simulator's flash, the per-target reports and summary.json, and that the stores
// overlapped in time.
TEST_F(CliLineTest, FourTargetsInParallelAreAllVerifiedWithTheirReports) {
  zvpsim::Scenario s;
  s.replyDelayMs = 5;  // a transfer long enough to overlap with the others
  for (int port = 1; port <= 4; ++port) Serve(port, s);
  const ProcessOutcome o =
      RunCli({"update", "--dat", Dat(), "--ports", "1-4", "--report", File("reports"), "--json"});
  ASSERT_EQ(o.exitCode, 0) << o.err;

  // Counts finished events with result 0 for each target. The summary event carries no target, so
  // it is skipped first.
  std::map<std::string, int> finishedWithZero;
  for (const nlohmann::json& e : JsonLines(o.out)) {
    ASSERT_TRUE(e.contains("event")) << e.dump();
    if (e["event"] == "summary") continue;
    ASSERT_TRUE(e.contains("target")) << e.dump();
    if (e["event"] == "finished" && e["result"] == 0) ++finishedWithZero[e["target"]];
  }
  // Each of COM1..COM4 finished exactly once with result 0.
  EXPECT_EQ(finishedWithZero, (std::map<std::string, int>{{"COM1", 1}, {"COM2", 1}, {"COM3", 1}, {"COM4", 1}}));
  EXPECT_THAT(o.out, HasSubstr("{\"event\":\"summary\",\"exitStatus\":0,\"firstFailed\":\"\",\"stopReason\":\"\""));

  // Overlap check: the latest first store must come before the earliest last store. For example,
  // first stores at 100..130 ms and last stores from 900 ms on pass.
  double lastFirstStore = 0;
  double firstLastStore = 1e9;
  for (int port = 1; port <= 4; ++port) {
    SCOPED_TRACE(port);
    // Stopped first, so State and Trace no longer change while read.
    Sim(port).Stop();
    EXPECT_TRUE(Sim(port).State().cpuFlash.verified);
    EXPECT_EQ(Sim(port).State().cpuFlash.recordsStored, 40);
    std::vector<double> stores;
    for (const zvpsim::TraceEntry& e : Sim(port).Trace()) {
      if (e.request == zvpsim::Request::kStoreRecord) stores.push_back(e.timeMs);
    }
    ASSERT_EQ(stores.size(), 40u);
    lastFirstStore = std::max(lastFirstStore, stores.front());
    firstLastStore = std::min(firstLastStore, stores.back());
    // Per-target reports are named COM<n>.json in the --report folder, beside summary.json.
    const std::string report = ReadFile(File("reports/COM" + std::to_string(port) + ".json"));
    EXPECT_THAT(report, HasSubstr("\"port\":" + std::to_string(port) + ","));
    EXPECT_THAT(report, HasSubstr("\"recordsStored\":40"));
    EXPECT_THAT(report, HasSubstr("\"result\":0,"));
  }
  EXPECT_LT(lastFirstStore, firstLastStore) << "every target was being stored at one moment";
  const nlohmann::json summary = nlohmann::json::parse(ReadFile(File("reports/summary.json")));
  EXPECT_EQ(summary["exitStatus"], 0);
  ASSERT_EQ(summary["targets"].size(), 4u);
  // Summary targets are listed in port order, each with its report's file name.
  for (int i = 0; i < 4; ++i) {
    const nlohmann::json& t = summary["targets"][i];
    EXPECT_EQ(t["target"], "COM" + std::to_string(i + 1));
    EXPECT_EQ(t["state"], "done");
    EXPECT_EQ(t["result"], 0);
    EXPECT_EQ(t["report"], "COM" + std::to_string(i + 1) + ".json");
  }
}

// COM2 fails storing record 30 and COM4 fails on record 1 with another code. The exit status comes
// from the first failure in plan order, not the first in time.
TEST_F(CliLineTest, FailingPortsAreReportedWithoutHidingTheOthers) {
  zvpsim::Scenario good;
  zvpsim::Scenario late = good;
  late.faults.push_back(RecordError(30, 19, 0xFD));
  zvpsim::Scenario early = good;
  early.faults.push_back(RecordError(1, 19, 0xFE));
  Serve(1, good);
  Serve(2, late);
  Serve(3, good);
  Serve(4, early);
  const ProcessOutcome o = RunCli({"update", "--dat", Dat(), "--ports", "1-4"});
  EXPECT_EQ(o.exitCode, 22) << "COM2 is before COM4 in the plan, though COM4 failed first";
  for (int port : {1, 3}) EXPECT_TRUE(Sim(port).State().cpuFlash.verified) << port;
  for (int port : {2, 4}) EXPECT_FALSE(Sim(port).State().cpuFlash.verified) << port;
  // Lane lines on stderr carry a [COMn] prefix. The fault code 0xFD shows as Minor 253, and the
  // store failure gives Result 22.
  EXPECT_THAT(o.err, HasSubstr("[COM2] Unable to store firmware to target.\n[COM2]\n"
                               "[COM2] Update error: FLASH rd/wr/ver failed\n"
                               "[COM2] Result: 22   Major: 19   Minor: 253\n"));
  // COM4's failure is reported as an erase failure, Result 21, with 0xFE as Minor 254.
  EXPECT_THAT(o.err, HasSubstr("[COM4] Unable to erase FLASH memory on target.\n[COM4]\n"
                               "[COM4] Update error: Address outside FLASH memory\n"
                               "[COM4] Result: 21   Major: 19   Minor: 254\n"));
  EXPECT_THAT(o.out, HasSubstr("[COM1] Firmware Update SUCCESSFUL!!\n"));
  // The table's time column is matched only up to "0:0", so the exact duration need not be known.
  EXPECT_THAT(o.out, HasSubstr("\nTarget  Result        Major  Minor  Time\n"
                               "COM1    0 succeeded   ---    ---    0:0"));
  EXPECT_THAT(o.out, HasSubstr("\nCOM2    22 failed     19     253    0:0"));
  EXPECT_THAT(o.out, HasSubstr("\nCOM3    0 succeeded   ---    ---    0:0"));
  EXPECT_THAT(o.out, HasSubstr("\nCOM4    21 failed     19     254    0:0"));
  EXPECT_THAT(o.out, HasSubstr(
                         "\nExit status 22: from COM2 (--ports COM2), the first target in plan order that failed.\n"));
}

// Port 5 has two IOM-16 modules, rack 0 slots 3 and 4, which a plan file updates one after the
// other. Port 6 gets the CPU release.
TEST_F(CliLineTest, TwoModulesBehindOnePortRunOneAfterTheOther) {
  engine_test::ReleaseFixture moduleRelease;
  firmware::FirmwareDescriptor moduleDescriptor;
  // The module release carries IndirectUpgrade = YES and targets IOM-16.
  moduleRelease.AddDatKey("IndirectUpgrade", "YES");
  ASSERT_TRUE(moduleRelease.Make(moduleDescriptor, 1, 12, {200}, "IOM-16"));
  zvpsim::Scenario rack;
  rack.modules.push_back({0, 3, "IOM-16", {0}});
  rack.modules.push_back({0, 4, "IOM-16", {0}});
  Serve(5, rack);
  Serve(6, zvpsim::Scenario{});
  // The top-level dat serves the targets that name none. The third target names the CPU release
  // instead.
  std::ofstream(File("line.toml")) << "dat = \"" << moduleRelease.Dir() << "/firmware.dat\"\n"
                                   << "[[target]]\nport = 5\nrack = 0\nslot = 3\n"
                                   << "[[target]]\nport = 5\nrack = 0\nslot = 4\n"
                                   << "[[target]]\nport = 6\ndat = \"" << Dat() << "\"\n";
  const ProcessOutcome o = RunCli({"update", "--plan", File("line.toml")});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  Sim(5).Stop();
  const zvpsim::TargetState state = Sim(5).State();
  ASSERT_EQ(state.modules.size(), 2u);
  for (const zvpsim::ModuleState& m : state.modules) {
    EXPECT_TRUE(m.flash.verified) << "slot " << int(m.slot);
    EXPECT_EQ(m.flash.recordsStored, 12);
  }
  EXPECT_FALSE(state.cpuFlash.erased) << "only the modules were updated";
  // Every request for slot 3 came before the first for slot 4.
  int lastSlot = 0;
  std::vector<int> slotsInTurn;
  for (const zvpsim::TraceEntry& e : Sim(5).Trace()) {
    // Entries with a negative slot are skipped, and repeats of the current slot collapse. A return
    // to slot 3 after slot 4 would therefore show as 3, 4, 3 and fail.
    if (e.slot < 0 || e.slot == lastSlot) continue;
    lastSlot = e.slot;
    slotsInTurn.push_back(e.slot);
  }
  EXPECT_EQ(slotsInTurn, (std::vector<int>{3, 4}));
  EXPECT_TRUE(Sim(6).State().cpuFlash.verified);
  // Module rows name rack and slot, and COM6's label is padded to the same width.
  EXPECT_THAT(o.out, HasSubstr("\nCOM5 rack 0 slot 3  0 succeeded"));
  EXPECT_THAT(o.out, HasSubstr("\nCOM5 rack 0 slot 4  0 succeeded"));
  EXPECT_THAT(o.out, HasSubstr("\nCOM6                0 succeeded"));
}

// The predicate passed to RunCli is true once every port has printed "Storing at". That is the
// point where the run is interrupted, with all four lanes mid-transfer.
TEST_F(CliLineTest, CtrlCAbortsEveryLaneThroughItsEngine) {
  zvpsim::Scenario s;
  s.replyDelayMs = 20;  // long enough to interrupt in the middle
  for (int port = 1; port <= 4; ++port) Serve(port, s);
  const ProcessOutcome o = RunCli({"update", "--dat", Dat(), "--ports", "1-4"}, [](const std::string& out) {
    for (int port = 1; port <= 4; ++port) {
      if (out.find("[COM" + std::to_string(port) + "] Storing at") == std::string::npos) return false;
    }
    return true;
  });
  // Status 2 marks the user's abort, both for the program and in each lane's row.
  EXPECT_EQ(o.exitCode, 2);
  EXPECT_THAT(o.err, HasSubstr("Aborting every target, please wait ...\n"));
  for (int port = 1; port <= 4; ++port) {
    SCOPED_TRACE(port);
    const std::string p = "[COM" + std::to_string(port) + "] ";
    EXPECT_THAT(o.err, HasSubstr(p + "The firmware update process has been aborted by the user.\n"));
    EXPECT_THAT(o.out, HasSubstr("\nCOM" + std::to_string(port) + "    2 failed      ---    ---    0:0"));
    // No lane reached the end of its verify.
    EXPECT_FALSE(Sim(port).State().cpuFlash.verifyDone);
    // Each port is free again.
    int32_t id = -1;
    // Opening each port again with the library shows the aborted lane let it go.
    EXPECT_EQ(ZVP_OpenLink(&id, port, 19200, 8, 1, 0), 0);
    ZVP_CloseLink(id);
  }
}

TEST_F(CliLineTest, StopOnFailureStartsNothingMoreAndStopsOnlyWhatHasNotBegunErasing) {
  // COM1 fails after its erase; COM2 is still connecting then (slow
  // attach answers); COM3 is erasing (a long erase) and goes on; COM4's
  // lane has not started (--jobs 3).
  zvpsim::Scenario failing;
  // COM1 erases for 800 ms, then fails on record 3, so the other lanes are in their intended
  // states when it fails.
  failing.eraseMs = 800;
  failing.faults.push_back(RecordError(3, 19, 0xFD));
  zvpsim::Scenario slowAttach;
  zvpsim::Fault delay;
  delay.kind = zvpsim::FaultKind::kDelay;
  delay.request = zvpsim::Request::kAttach;
  // Each attach on COM2 is delayed 2500 ms, so COM2 is still connecting when COM1 fails.
  delay.delayMs = 2500;
  delay.times = 0;  // every attach
  slowAttach.faults.push_back(delay);
  zvpsim::Scenario longErase;
  // A 4000 ms erase keeps COM3 erasing when COM1 fails, so it must run to its end.
  longErase.eraseMs = 4000;
  Serve(1, failing);
  Serve(2, slowAttach);
  Serve(3, longErase);
  Serve(4, zvpsim::Scenario{});
  const ProcessOutcome o =
      RunCli({"update", "--dat", Dat(), "--ports", "1-4", "--jobs", "3", "--stop-on-failure"});
  EXPECT_EQ(o.exitCode, 22);
  EXPECT_THAT(o.err, HasSubstr("--stop-on-failure: COM1 failed, so the targets not yet started were not started"));
  EXPECT_THAT(o.err, HasSubstr("[COM2] Another target of the line failed (--stop-on-failure): stopping before the "
                               "FLASH memory is erased.\n"));
  EXPECT_THAT(o.err, HasSubstr("[COM2] Stopped before the FLASH memory was erased, because another target of the "
                               "line failed: the firmware on the target is unchanged.\n"));
  EXPECT_THAT(o.err, HasSubstr("[COM3] Another target of the line failed (--stop-on-failure): this update has "
                               "begun erasing, so it goes on to its end"));
  // COM2 never erased, COM3 completed, and COM4 was never attached.
  EXPECT_EQ(Sim(2).State().cpuFlash.erases, 0);
  EXPECT_TRUE(Sim(3).State().cpuFlash.verified);
  EXPECT_EQ(Sim(4).State().attaches, 0);
  EXPECT_THAT(o.out, HasSubstr("\nCOM2    2 failed      ---    ---    0:0"));
  EXPECT_THAT(o.out, HasSubstr("\nCOM3    0 succeeded   ---    ---    0:0"));
  // A lane that never started shows "not started" and "-" for its time.
  EXPECT_THAT(o.out, HasSubstr("\nCOM4    not started   ---    ---    -\n"));
}

TEST_F(CliLineTest, QuestionsAreAskedOnTheTerminalOneAtATime) {
  zvpsim::Scenario running;
  running.cpuState = 0;  // RUN/ENABLED: each asks to stop its CPU
  Serve(1, running);
  Serve(2, running);
  // asked(n) builds a predicate that is true once the prompt has appeared n times. Each TypeWhen
  // types its answer only then, so the second answer waits for the second question.
  const auto asked = [](std::size_t n) {
    return [n](const ProcessOutcome& so) { return Count(so.out, "Answer yes or no [y/N]: ") >= n; };
  };
  RunSetup setup;
  // Runs the program on a terminal, where its output lines end in \r\n.
  setup.onTerminal = true;
  setup.steps = {TypeWhen(asked(1), "y\n"), TypeWhen(asked(2), "y\n")};
  const ProcessOutcome o = RunCli({"update", "--dat", Dat(), "--ports", "1-2"}, setup);
  EXPECT_EQ(o.exitCode, 0) << o.out;
  for (int port : {1, 2}) {
    EXPECT_EQ(Sim(port).State().cpuState, 2) << "stopped as answered";
    EXPECT_TRUE(Sim(port).State().cpuFlash.verified);
    // Each port shows its CPU STATE MISMATCH error exactly once.
    EXPECT_EQ(Count(o.out, "[COM" + std::to_string(port) + " - Error]\r\nCPU STATE MISMATCH"), 1u);
  }
  // Each answer is typed right after its own question: the other waited.
  EXPECT_EQ(Count(o.out, "Answer yes or no [y/N]: y\r\n"), 2u);
  // On a terminal, each target gets a progress bar line.
  EXPECT_THAT(o.out, HasSubstr("COM1  done        [####################] 100%"));
  EXPECT_THAT(o.out, HasSubstr("COM2  done        [####################] 100%"));
  EXPECT_THAT(o.out, HasSubstr("All 2 targets succeeded.\r\n"));
}

TEST_F(CliLineTest, ThePasswordFileServesEveryTargetAndIsNeverPassedOn) {
  zvpsim::Scenario locked;
  // Both simulators are locked with the same password under key 4, so one file must serve both.
  locked.passwords[4] = "S3CRET";
  Serve(1, locked);
  Serve(2, locked);
  std::ofstream(File("pw")) << "S3CRET\n";
  // Only the owner may read or write the password file.
  std::filesystem::permissions(File("pw"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const ProcessOutcome o = RunCli({"update", "--dat", Dat(), "--ports", "1-2", "--password-file", File("pw"),
                                   "--report", File("reports"), "--json"});
  EXPECT_EQ(o.exitCode, 0) << o.err;
  for (int port : {1, 2}) EXPECT_TRUE(Sim(port).State().cpuFlash.verified) << port;
  // Stdout, stderr, COM1's report and the summary must not contain the password, nor the hex form
  // the message names.
  for (const std::string& written :
       {o.out, o.err, ReadFile(File("reports/COM1.json")), ReadFile(File("reports/summary.json"))}) {
    EXPECT_THAT(written, Not(HasSubstr("S3CRET")));
    EXPECT_THAT(written, Not(HasSubstr("533343524554"))) << "nor its bytes in hex";
  }
}

TEST_F(CliLineTest, NothingIsSentWhenAnyTargetCannotStart) {
  // Saved to show afterwards that no case wrote over the release.
  const std::string datBefore = ReadFile(Dat());
  Serve(1, zvpsim::Scenario{});
  Serve(2, zvpsim::Scenario{});
  std::ofstream(File("bad.toml")) << "dat = \"" << Dat() << "\"\n[[target]]\nport = 1\n[[target]]\nport = 2\n"
                                  << "parity = \"sideways\"\n";
  std::ofstream(File("badrack.toml")) << "dat = \"" << Dat() << "\"\n[[target]]\nport = 1\n[[target]]\nport = 2\n"
                                      << "rack = 1\n";
  // planted is a symbolic link to the test folder, and is refused as the report folder.
  std::filesystem::create_symlink(dir_, File("planted"));
  std::filesystem::create_directory(File("reports"));
  // reports/COM2.json links to the DAT file, so writing COM2's report would overwrite the release.
  std::filesystem::create_symlink(Dat(), File("reports/COM2.json"));
  const struct {
    std::vector<std::string> args;
    int exitCode;
    std::string err;
  } cases[] = {
      {{"update", "--plan", File("bad.toml")}, cli::kExitBadValue,
       File("bad.toml") + ":6: parity: not one of the choices: sideways\n"},
      {{"update", "--plan", File("badrack.toml")}, cli::kExitBadValue,
       "COM2 rack 1 slot 1 (" + File("badrack.toml") + ":4): --rack, --slot: this release does not update modules "
       "in a rack\n"},
      {{"update", "--dat", Dat(), "--ports", "1-2", "--report", File("planted")}, cli::kExitOutputFile,
       "Cannot write the reports in " + File("planted") + ": it is a symbolic link; name the folder it leads to\n"},
      {{"update", "--dat", Dat(), "--ports", "1-2", "--report", File("reports")}, cli::kExitOutputFile,
       "Cannot write the reports in " + File("reports") + ": COM2.json: it is the release's DAT file\n"},
      {{"update", "--dat", Dat(), "--ports", "1-2", "--trace", File("t")}, cli::kExitUsage,
       "--trace: for one update only, not for a line\n"},
  };
  // Each case must fail with exactly the given stderr.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    const ProcessOutcome o = RunCli(c.args);
    EXPECT_EQ(o.exitCode, c.exitCode) << o.err;
    EXPECT_EQ(o.err, c.err);
  }
  // No simulator saw an attach in any case.
  for (int port : {1, 2}) EXPECT_EQ(Sim(port).State().attaches, 0) << port;
  EXPECT_EQ(ReadFile(Dat()), datBefore) << "the release is as it was";
  // The planted link is left in place, not replaced.
  EXPECT_TRUE(std::filesystem::is_symlink(File("reports/COM2.json")));
}

}  // namespace
}  // namespace cli_test
