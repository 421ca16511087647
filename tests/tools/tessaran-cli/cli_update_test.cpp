// tessaran-cli as a script runs it: its own process, the real library, a
// pseudo-terminal, the stand-in target in this process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cwchar>
#include <filesystem>
#include <set>
#include <fstream>
#include <iterator>
#include <sstream>

#include "cli_process.h"
#include "exit_codes.h"
#include "release_fixture.h"
#include "sha256.h"
#include "sim_session.h"
#include "zvp.h"
#include "zvpsim/simulator.h"

namespace cli_test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using engine_test::RefusedEraseScenario;

// The COM number the simulated target's session is bound to; the same number goes into --port,
// ZVP_OpenLink and the COM6 patterns.
constexpr int kPort = 6;

// Reads the whole file as text; a missing file reads as an empty string, so a comparison fails
// instead of throwing.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Hashes the file as it is on disk when called, so a report can be checked after a file has been
// replaced.
std::string Sha256OfFile(const std::string& path) {
  const std::string bytes = ReadFile(path);
  return cli::Sha256Hex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Checked by the C library, independently of the program's own writer.
bool IsUtf8(const std::string& text) {
  // Changes the C locale of the whole process so that mbrtowc decodes UTF-8.
  std::setlocale(LC_CTYPE, "C.UTF-8");
  std::mbstate_t state{};
  for (std::size_t at = 0; at < text.size();) {
    wchar_t c = 0;
    const std::size_t n = std::mbrtowc(&c, text.data() + at, text.size() - at, &state);
    // -1 means an invalid sequence and -2 a sequence cut off by the end of the text; either one
    // fails the check.
    if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2)) return false;
    // A decoded null character returns 0 but still used one byte, so the scan moves past it.
    at += n == 0 ? 1 : n;
  }
  return true;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class CliUpdateTest : public ::testing::Test {
 protected:
  // Each test gets a fresh release for target type ZVPSIM with image1.emf and image2.emf, and
  // reads totals such as TotalBytes from its descriptor.
  void SetUp() override { ASSERT_TRUE(release.Make(descriptor, 2, 40, {500}, "ZVPSIM")); }
  // Start reports a failure as a non-empty text.
  void StartTarget(const zvpsim::Scenario& s) { ASSERT_EQ(sim_.Start(s), ""); }
  // Extra options go after the base ones, so a later --port among them overrides the simulated
  // port.
  std::vector<std::string> UpdateArgs(std::vector<std::string> more = {}) const {
    std::vector<std::string> args = {"update", "--dat", release.Dir() + "/firmware.dat", "--port",
                                     std::to_string(kPort)};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  // Output files go in the simulator's directory and so stay outside the release.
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
  // The last progress event has every record stored and the release's total byte count.
  EXPECT_THAT(o.out, HasSubstr("{\"event\":\"progress\",\"records\":80,\"totalRecords\":80,\"bytes\":" +
                               std::to_string(descriptor.TotalBytes)));
  EXPECT_THAT(o.out, HasSubstr("{\"event\":\"finished\",\"result\":0,\"message\":\"Firmware Update "
                               "SUCCESSFUL!!\\n\\nIf required, please power-cycle\\nor reset the "
                               "target device.\",\"major\":null,\"minor\":null}"));
  // The simulator marks its flash as verified only at the end of a complete update.
  EXPECT_TRUE(sim_->State().cpuFlash.verified);
  const std::string report = ReadFile(File("run.json"));
  EXPECT_THAT(report, HasSubstr("\"port\":6"));
  EXPECT_THAT(report, HasSubstr("\"recordsStored\":80"));
  EXPECT_THAT(report, HasSubstr("\"result\":0"));
  EXPECT_THAT(report, HasSubstr("\"sha256\":\""));
}

TEST_F(CliUpdateTest, FailuresExitWithTheirResultAndTexts) {
  // Each case runs on a newly started target. The exit code equals the result number in the error
  // text on stderr, and the first case's --port 99 comes after the base --port and wins.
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
      {"refused erase", RefusedEraseScenario(),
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
    // Reset so that the next case's StartTarget begins from a new session.
    sim_.Reset();
  }
}

TEST_F(CliUpdateTest, JsonAndReportGiveTheCodesAsNumbers) {
  StartTarget(RefusedEraseScenario());
  const ProcessOutcome o = RunCli(UpdateArgs({"--json", "--report", File("run.json")}));
  // The major and minor that the error text shows also appear as JSON numbers, both on stdout and
  // in the report.
  EXPECT_EQ(o.exitCode, 21);
  EXPECT_THAT(o.out, HasSubstr("\"major\":19,\"minor\":254}"));
  EXPECT_THAT(ReadFile(File("run.json")), HasSubstr("\"major\":19,\"minor\":254,"));
}

// probe reads what the target says about itself and leaves it as it was:
// only reading requests on the wire, and the same state afterwards.
TEST_F(CliUpdateTest, ProbeReportsTheTargetAndChangesNothing) {
  const struct {
    const char* name;
    zvpsim::Scenario scenario;
    std::vector<std::string> fields;
  } cases[] = {
      {"running CPU with a program and a level 4 password",
       [] {
         zvpsim::Scenario s;
         s.cpuState = 0;  // RUN/ENABLED
         // These are written in hex here and read back in decimal in the JSON: 16 and 37.
         s.cpuTypeMajor = 0x10;
         s.cpuTypeMinor = 0x25;
         s.programName = "DEMO-LOGIC";
         s.passwords[4] = "S3CRET";
         return s;
       }(),
       {"\"targetType\":\"ZVPSIM\"", "\"bootMode\":false", "\"cpuTypeMajor\":16,\"cpuTypeMinor\":37",
        "\"cpuState\":0,\"cpuStateName\":\"RUN/ENABLED\"", "\"programName\":\"DEMO-LOGIC\"",
        "\"passwordNeeded\":true"}},
      {"target already in boot mode",
       [] {
         zvpsim::Scenario s;
         s.startInBootMode = true;
         return s;
       }(),
       {"\"targetType\":\"ZVPSIM\"", "\"bootMode\":true", "\"cpuState\":null"}},
  };
  // These are the only request names a probe may send.
  const std::set<std::string> reading = {"Attach", "ReturnTargetType", "SetFlashParameters",
                                         "ReturnControlInfo", "ReturnProgramName", "ChangePrivilegeLevel"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartTarget(c.scenario);
    // The state before the run, compared field by field afterwards.
    const zvpsim::TargetState before = sim_->State();
    const ProcessOutcome o = RunCli({"probe", "--port", std::to_string(kPort), "--json"});
    EXPECT_EQ(o.exitCode, 0) << o.err;
    for (const std::string& field : c.fields) EXPECT_THAT(o.out, HasSubstr(field));
    // The target is stopped before its trace is read, so that no request is still being handled.
    sim_->Stop();
    for (const zvpsim::TraceEntry& e : sim_->Trace()) {
      EXPECT_TRUE(reading.count(e.name) == 1) << "sent " << e.name;
      if (e.request == zvpsim::Request::kChangePrivilegeLevel) {
        EXPECT_EQ(e.mailbox[19], 255) << "a query only";
      }
    }
    const zvpsim::TargetState after = sim_->State();
    EXPECT_EQ(after.cpuState, before.cpuState);
    EXPECT_EQ(after.privilege, before.privilege);
    EXPECT_EQ(after.loggedOn, before.loggedOn);
    EXPECT_EQ(after.programName, before.programName);
    EXPECT_EQ(after.cpuFlash.bootMode, before.cpuFlash.bootMode);
    // erases must be 0 after a probe, whatever it was before.
    EXPECT_EQ(after.cpuFlash.erases, 0);
    EXPECT_EQ(after.line.baud, before.line.baud);
    sim_.Reset();
  }
}

TEST_F(CliUpdateTest, ProbeOfAPortThatDoesNotExistEndsWithFive) {
  // No target uses port 200; probe still reports result 5 as JSON on stdout.
  const ProcessOutcome o = RunCli({"probe", "--port", "200", "--json"});
  EXPECT_EQ(o.exitCode, 5);
  EXPECT_THAT(o.out, HasSubstr("{\"result\":5,\"message\":\"The selected COM port is either busy or does not exist.\""));
}

TEST_F(CliUpdateTest, SilentTargetExitsWithSix) {
  zvpsim::Scenario s;
  s.line.baud = 300;  // never heard at the fixed rate
  StartTarget(s);
  // --connect-baud 19200 fixes the rate, so the target at 300 baud is never reached. The run exits
  // 6 with no major or minor and a hint about the port options.
  const ProcessOutcome o = RunCli(UpdateArgs({"--connect-baud", "19200"}));
  EXPECT_EQ(o.exitCode, 6);
  EXPECT_THAT(o.err, HasSubstr("Cannot connect to the target device."));
  EXPECT_THAT(o.err, HasSubstr("Result: 6   Major: ---   Minor: ---"));
  EXPECT_THAT(o.err, HasSubstr("Here the port settings are options: check --port, and try --connect-baud auto"));
}

TEST_F(CliUpdateTest, RunningCpuIsLeftAloneWithoutYesAndStoppedWithIt) {
  zvpsim::Scenario s;
  s.cpuState = 0;  // RUN/ENABLED
  StartTarget(s);
  // With stdin on /dev/null and no --yes, the stop-CPU question is answered No: exit 3, and the
  // CPU keeps running.
  ProcessOutcome o = RunCli(UpdateArgs());
  EXPECT_EQ(o.exitCode, 3) << "no terminal and no --yes: the answer is No";
  EXPECT_THAT(o.err, HasSubstr("Current CPU State: RUN/ENABLED"));
  EXPECT_THAT(o.err, HasSubstr("-> no"));
  EXPECT_THAT(o.err, HasSubstr("No terminal to ask on, so the answer was No: answer with --yes, or run on a terminal."));
  EXPECT_EQ(sim_->State().cpuState, 0);

  // The same target, not reset: with --yes the CPU is stopped and the update completes.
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
  // The trace shows the request that carries the password, with its bytes masked.
  EXPECT_THAT(trace, HasSubstr("ProcessMessage"));
  EXPECT_THAT(trace, HasSubstr("2A 2A 2A 2A 2A 2A 2A")) << "the password bytes, hidden";
  // Neither pattern may appear on stdout, on stderr, in the trace or in the report.
  for (const std::string& written : {o.out, o.err, trace, ReadFile(File("run.json"))}) {
    EXPECT_THAT(written, Not(HasSubstr("S3CRET")));
    EXPECT_THAT(written, Not(HasSubstr("53 33 43 52 45 54")));
  }

  // Without a password the run cannot go on; a wrong one is tried once.
  StartTarget(s);
  // On a restarted target with no password file, the run ends with 3 and points to
  // --password-file.
  o = RunCli(UpdateArgs());
  EXPECT_EQ(o.exitCode, 3);
  EXPECT_THAT(o.err, HasSubstr("--password-file"));
  {
    std::ofstream(File("wrong")) << "WRONG\n";
  }
  StartTarget(s);
  // A wrong password also ends with 3; a file that does not exist fails earlier, with
  // kExitPasswordFile.
  o = RunCli(UpdateArgs({"--password-file", File("wrong")}));
  EXPECT_EQ(o.exitCode, 3);
  EXPECT_EQ(RunCli(UpdateArgs({"--password-file", File("absent")})).exitCode, cli::kExitPasswordFile);
}

TEST_F(CliUpdateTest, CtrlCDuringTheTransferAbortsThroughTheEngine) {
  zvpsim::Scenario s;
  s.replyDelayMs = 20;  // long enough to interrupt in the middle
  StartTarget(s);
  // SIGINT is sent once stdout shows the first record being stored, so the abort passes through
  // the engine mid-transfer: exit 2, and verification never done.
  const ProcessOutcome o = RunCli(UpdateArgs(), [](const std::string& out) {
    return out.find("Storing at") != std::string::npos;
  });
  EXPECT_EQ(o.exitCode, 2);
  EXPECT_THAT(o.err, HasSubstr("Aborting, please wait ..."));
  EXPECT_THAT(o.err, HasSubstr("The firmware update process has been aborted by the user."));
  EXPECT_FALSE(sim_->State().cpuFlash.verifyDone);
  // The port is free again for the next run.
  int32_t id = -1;
  // Opening the port from this process succeeds only if the child released it when it exited.
  EXPECT_EQ(ZVP_OpenLink(&id, kPort, 19200, 8, 1, 0), 0);
  ZVP_CloseLink(id);
}

TEST_F(CliUpdateTest, CheckReportsAGoodAndABadRelease) {
  // A good release prints its totals and exits 0.
  ProcessOutcome o = RunCli({"check", "--dat", release.Dir() + "/firmware.dat"});
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_THAT(o.out, HasSubstr("Total:   80 records, " + std::to_string(descriptor.TotalBytes) + " bytes"));
  // Without image2, the release fails the check on the EMF side.
  std::filesystem::remove(release.EmfPath(2));
  o = RunCli({"check", "--dat", release.Dir() + "/firmware.dat"});
  EXPECT_EQ(o.exitCode, cli::kExitCheckFailed);
  EXPECT_THAT(o.err, HasSubstr("EMF FILE ERROR"));
  // An EMF file given as --dat fails on the DAT side; with --json, the verdict is an object on
  // stdout.
  o = RunCli({"check", "--dat", release.Dir() + "/image1.emf", "--json"});
  EXPECT_EQ(o.exitCode, cli::kExitCheckFailed);
  EXPECT_THAT(o.out, HasSubstr("{\"ok\":false,\"error\":\"DAT FILE ERROR"));
}

TEST_F(CliUpdateTest, PortsShowsTheMappedPseudoTerminalAndWhoHoldsIt) {
  StartTarget(zvpsim::Scenario{});
  // ports lists COM6 pointing at the simulator's device, shown as available while nothing holds
  // it.
  ProcessOutcome o = RunCli({"ports"});
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_THAT(o.out, HasSubstr("-> " + sim_->DevicePath()));
  EXPECT_THAT(o.out, ::testing::ContainsRegex("COM6 .* available"));
  int32_t id = -1;
  // This process now holds the port, so the child's ports run must name this process's id as the
  // holder.
  ASSERT_EQ(ZVP_OpenLink(&id, kPort, 19200, 8, 1, 0), 0);
  o = RunCli({"ports"});
  // The holder is named: this test's own process.
  EXPECT_THAT(o.out, ::testing::ContainsRegex("COM6 .* in use by process " + std::to_string(::getpid()) + " "));
  ZVP_CloseLink(id);
}

// Conditions for RunSetup steps, looking at stdout or stderr so far.
bool OutContains(const ProcessOutcome& o, const char* text) { return Has(o.out, text); }
bool ErrContains(const ProcessOutcome& o, const char* text) { return Has(o.err, text); }

TEST_F(CliUpdateTest, OutputFilesNeverLandOnTheReleaseAndNothingIsSentThen) {
  StartTarget(zvpsim::Scenario{});
  const std::string dat = release.Dir() + "/firmware.dat";
  const std::string image1 = ReadFile(release.EmfPath(1)), image2 = ReadFile(release.EmfPath(2));
  const std::string datText = ReadFile(dat);
  // A link to image2, and the DAT path written through "/./", must still be recognised as the
  // release's files.
  std::filesystem::create_symlink(release.EmfPath(2), File("link-to-image2"));
  std::filesystem::create_directory(File("folder"));
  {
    std::ofstream(File("pw")) << "S3CRET\n";
  }
  ::chmod(File("pw").c_str(), 0600);
  // Each case aims an output file at something it must not overwrite: a release file, the password
  // file, the other output file, a directory or a non-regular file. Every case must exit with
  // kExitOutputFile.
  const struct {
    std::vector<std::string> args;
    const char* text;
  } cases[] = {
      {{"--report", release.EmfPath(1)},
       "Cannot write the report file " /* path */},
      {{"--report", release.Dir() + "/./firmware.dat"}, "it is the release's DAT file"},
      {{"--trace", File("link-to-image2")}, "it is the release's EMF file image2.emf"},
      {{"--report", File("folder")}, "it is a directory"},
      {{"--report", "/dev/null"}, "it is not a regular file"},
      {{"--password-file", File("pw"), "--report", File("pw")}, "it is the password file"},
      {{"--trace", File("t.txt"), "--report", File("t.txt")}, "it is the report file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    const ProcessOutcome o = RunCli(UpdateArgs(c.args));
    EXPECT_EQ(o.exitCode, cli::kExitOutputFile);
    EXPECT_THAT(o.err, HasSubstr(c.text));
  }
  EXPECT_THAT(RunCli(UpdateArgs({"--report", release.EmfPath(1)})).err,
              HasSubstr("it is the release's EMF file image1.emf"));
  // The images, the DAT file and the password file are unchanged, byte for byte.
  EXPECT_EQ(ReadFile(release.EmfPath(1)), image1);
  EXPECT_EQ(ReadFile(release.EmfPath(2)), image2);
  EXPECT_EQ(ReadFile(dat), datText);
  EXPECT_EQ(ReadFile(File("pw")), "S3CRET\n");
  EXPECT_EQ(sim_->State().attaches, 0) << "refused before anything was sent";
}

TEST_F(CliUpdateTest, ReportNamesTheImageThatWentOnTheWire) {
  zvpsim::Scenario s;
  s.replyDelayMs = 15;  // the first file takes a while: time to replace the second
  StartTarget(s);
  engine_test::ReleaseFixture other;
  firmware::FirmwareDescriptor otherDescriptor;
  // A second release, whose image2 the first run will be switched to.
  ASSERT_TRUE(other.Make(otherDescriptor, 2, 12, {300}, "ZVPSIM"));
  const std::string newImage = ReadFile(other.EmfPath(2));
  // The records of the new image, for comparison with what the target stored.
  const std::vector<engine_test::Record> sent =
      engine_test::SplitRecords(std::vector<uint8_t>(newImage.begin(), newImage.end()));
  const std::string oldHash = Sha256OfFile(release.EmfPath(2));
  RunSetup setup;
  // When storing begins, the test moves the other release's image2 over this one, while the
  // program is still on the first file.
  setup.steps.push_back(DoWhen([](const ProcessOutcome& o) { return OutContains(o, "Storing at"); },
                              [&] { std::filesystem::rename(other.EmfPath(2), release.EmfPath(2)); }));
  const ProcessOutcome o = RunCli(UpdateArgs({"--report", File("run.json")}), setup);
  EXPECT_EQ(o.exitCode, 0) << o.err;
  ASSERT_TRUE(sim_->State().cpuFlash.verified);
  // The target got the new file's records after its identification record.
  const auto& stored = sim_->State().cpuFlash.records;
  // At least the new file's record count less one must be stored, and the last stored record must
  // be the new file's last.
  ASSERT_GE(stored.size(), sent.size() - 1);
  EXPECT_EQ(stored.back(), sent.back());
  const std::string report = ReadFile(File("run.json"));
  // The report's hash and byte count for image2 describe the file that was sent, not the one
  // present at the start, while image1's hash is unchanged.
  EXPECT_THAT(report, HasSubstr("\"sha256\":\"" + Sha256OfFile(release.EmfPath(2)) + "\",\"bytesRead\":" +
                                std::to_string(newImage.size())));
  EXPECT_THAT(report, Not(HasSubstr(oldHash)));
  EXPECT_THAT(report, HasSubstr("\"sha256\":\"" + Sha256OfFile(release.EmfPath(1)) + "\""));
}

TEST_F(CliUpdateTest, JsonStaysValidUtf8WithForeignPathsAndTexts) {
  StartTarget(zvpsim::Scenario{});
  // A directory whose name ends in bytes outside ASCII, holding copies of both images.
  const std::string dir = release.Dir() + "/rel\xFF\xFE";
  std::filesystem::create_directory(dir);
  for (const char* name : {"image1.emf", "image2.emf"}) {
    std::filesystem::copy_file(release.Dir() + "/" + name, dir + "/" + name);
  }
  // The DAT file is copied, and a CompletionMsg line with bytes outside ASCII is appended to it.
  std::ofstream(dir + "/firmware.dat") << ReadFile(release.Dir() + "/firmware.dat")
                                       << "CompletionMsg=Mise \xE0 jour r\xE9ussie\n";
  ProcessOutcome o = RunCli({"check", "--dat", dir + "/firmware.dat", "--json"});
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_TRUE(IsUtf8(o.out)) << o.out;
  // Each stray byte of the path must come out as the same three-byte sequence, followed by an
  // emfDirHex field.
  EXPECT_THAT(o.out, HasSubstr("/rel\xEF\xBF\xBD\xEF\xBF\xBD\",\"emfDirHex\":\""));

  o = RunCli({"update", "--dat", dir + "/firmware.dat", "--port", std::to_string(kPort), "--json",
              "--report", File("run.json")});
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_TRUE(IsUtf8(o.out)) << o.out;
  // The completion message is expected with the same substitution in the finished event.
  EXPECT_THAT(o.out, HasSubstr("Mise \xEF\xBF\xBD jour r\xEF\xBF\xBDussie"));
  const std::string report = ReadFile(File("run.json"));
  EXPECT_TRUE(IsUtf8(report)) << report;
  EXPECT_THAT(report, HasSubstr("\"datHex\":\""));
}

TEST_F(CliUpdateTest, OutputClosedByItsReaderDoesNotStopTheUpdate) {
  StartTarget(zvpsim::Scenario{});
  for (const std::vector<std::string>& more : {std::vector<std::string>{}, {"--json"}}) {
    RunSetup setup;
    // After "Erasing FLASH", the test stops reading stdout and closes its end of the pipe.
    setup.steps.push_back(CloseOutputWhen([](const ProcessOutcome& o) { return OutContains(o, "Erasing FLASH"); }));
    const ProcessOutcome o = RunCli(UpdateArgs(more), setup);
    EXPECT_EQ(o.exitCode, 0) << "as `| head -n 3` does; " << o.err;
    // Checked for plain output and for --json alike.
    EXPECT_TRUE(sim_->State().cpuFlash.verified);
  }
}

TEST_F(CliUpdateTest, LostTerminalBeforeTheEraseStopsAsAnAbortAndAnswersNo) {
  zvpsim::Scenario s;
  s.cpuState = 0;  // RUN/ENABLED: the question comes on the terminal
  StartTarget(s);
  RunSetup setup;
  setup.onTerminal = true;
  // Closing the master while the question waits hangs up the program's terminal.
  setup.steps.push_back(CloseOutputWhen([](const ProcessOutcome& o) { return OutContains(o, "Answer yes or no"); }));
  const ProcessOutcome o = RunCli(UpdateArgs({"--report", File("run.json")}), setup);
  // Exit 2: the question was answered No, nothing was erased, and the report gives result 2.
  EXPECT_EQ(o.exitCode, 2);
  EXPECT_EQ(sim_->State().cpuState, 0) << "the question was answered No";
  EXPECT_EQ(sim_->State().cpuFlash.erases, 0);
  const std::string report = ReadFile(File("run.json"));
  EXPECT_THAT(report, HasSubstr("\"result\":2"));
  EXPECT_THAT(report, HasSubstr("Stopped before the FLASH memory was erased"));
}

TEST_F(CliUpdateTest, AQuestionOnTheTerminalIsShownOnceAndTheTypedAnswerCounts) {
  zvpsim::Scenario s;
  s.cpuState = 0;  // RUN/ENABLED
  StartTarget(s);
  RunSetup setup;
  setup.onTerminal = true;
  // Typing n and Enter when the prompt appears answers No: exit 3, and the CPU is left running.
  setup.steps.push_back(TypeWhen([](const ProcessOutcome& o) { return OutContains(o, "Answer yes or no"); }, "n\n"));
  const ProcessOutcome o = RunCli(UpdateArgs(), setup);
  EXPECT_EQ(o.exitCode, 3);
  // Counts how often the question text appears on the terminal; it must appear once.
  std::size_t shown = 0;
  for (std::size_t at = o.out.find("Current CPU State"); at != std::string::npos;
       at = o.out.find("Current CPU State", at + 1)) {
    ++shown;
  }
  EXPECT_EQ(shown, 1u) << o.out;
  // A terminal was present, so the text for the no-terminal case must not appear.
  EXPECT_THAT(o.out, Not(HasSubstr("No terminal to ask on")));
  EXPECT_EQ(sim_->State().cpuState, 0);
}

TEST_F(CliUpdateTest, LostTerminalAfterTheEraseLetsTheUpdateEnd) {
  zvpsim::Scenario s;
  s.replyDelayMs = 10;
  StartTarget(s);
  RunSetup setup;
  setup.onTerminal = true;
  // The terminal is closed once storing has begun; the update still ends with 0, and the report
  // mentions the closed terminal.
  setup.steps.push_back(CloseOutputWhen([](const ProcessOutcome& o) { return OutContains(o, "Storing at"); }));
  const ProcessOutcome o = RunCli(UpdateArgs({"--report", File("run.json")}), setup);
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_TRUE(sim_->State().cpuFlash.verified);
  const std::string report = ReadFile(File("run.json"));
  EXPECT_THAT(report, HasSubstr("\"result\":0"));
  EXPECT_THAT(report, HasSubstr("The terminal was closed during the update"));
}

TEST_F(CliUpdateTest, HangUpSignalBeforeAndAfterTheEraseStarted) {
  zvpsim::Scenario s;
  s.replyDelayMs = 10;
  // A long erase leaves time for SIGHUP to arrive after "Erasing FLASH" is shown.
  s.eraseMs = 300;
  StartTarget(s);
  RunSetup before;
  // SIGHUP while connecting gives exit 2, with nothing erased.
  before.steps.push_back(SignalWhen([](const ProcessOutcome& o) { return OutContains(o, "Trying to connect"); }, SIGHUP));
  ProcessOutcome o = RunCli(UpdateArgs(), before);
  EXPECT_EQ(o.exitCode, 2);
  EXPECT_THAT(o.err, HasSubstr("The terminal was closed before the FLASH memory was erased: aborting."));
  EXPECT_EQ(sim_->State().cpuFlash.erases, 0);

  RunSetup during;
  // SIGHUP during the erase: the update goes on, and the target ends verified.
  during.steps.push_back(SignalWhen([](const ProcessOutcome& o) { return OutContains(o, "Erasing FLASH"); }, SIGHUP));
  o = RunCli(UpdateArgs(), during);
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_THAT(o.err, HasSubstr("the update goes on to its end"));
  EXPECT_TRUE(sim_->State().cpuFlash.verified);
}

TEST_F(CliUpdateTest, CtrlCWhileSearchingAbortsAndASecondOneEndsAtOnce) {
  zvpsim::Scenario s;
  s.line.baud = 300;  // never heard at the fixed rate
  StartTarget(s);
  RunSetup once;
  // One SIGTERM while the target is being searched for ends as a user abort, exit 2.
  once.steps.push_back(SignalWhen([](const ProcessOutcome& o) { return OutContains(o, "Trying to connect"); }, SIGTERM));
  ProcessOutcome o = RunCli(UpdateArgs({"--connect-baud", "19200"}), once);
  EXPECT_EQ(o.exitCode, 2);
  EXPECT_THAT(o.err, HasSubstr("The firmware update process has been aborted by the user."));

  RunSetup twice;
  // The second SIGINT waits for the abort notice on stderr, so it reaches a run that is already
  // aborting.
  twice.steps.push_back(SignalWhen([](const ProcessOutcome& o) { return OutContains(o, "Trying to connect"); }, SIGINT));
  twice.steps.push_back(SignalWhen([](const ProcessOutcome& o) { return ErrContains(o, "Aborting, please wait"); }, SIGINT));
  o = RunCli(UpdateArgs({"--connect-baud", "19200", "--report", File("run.json"), "--trace", File("t.txt")}),
             twice);
  EXPECT_EQ(o.exitCode, 2);
  // Even a run that is left at once prints its reason and writes its report with result 2.
  EXPECT_THAT(o.err, HasSubstr("Stopped before the FLASH memory was erased"));
  const std::string report = ReadFile(File("run.json"));
  EXPECT_THAT(report, HasSubstr("\"result\":2"));
  EXPECT_THAT(report, HasSubstr("aborted by the user"));
  // The port was closed with the process.
  int32_t id = -1;
  // Opening succeeds only if the port was released when the child exited.
  EXPECT_EQ(ZVP_OpenLink(&id, kPort, 19200, 8, 1, 0), 0);
  ZVP_CloseLink(id);
}

TEST_F(CliUpdateTest, PasswordFileChecksAndARefusedPasswordSaysSo) {
  zvpsim::Scenario s;
  s.passwords[4] = "S3CRET";
  StartTarget(s);
  {
    // The first file has one character more than the limit the message names; the second holds a
    // wrong password.
    std::ofstream(File("long")) << "S3CRETXX\n";
    std::ofstream(File("wrong")) << "WRONG\n";
  }
  ::chmod(File("long").c_str(), 0600);
  ::chmod(File("wrong").c_str(), 0644);
  // A password file that is too long fails before any attach, and the error does not repeat its
  // content.
  ProcessOutcome o = RunCli(UpdateArgs({"--password-file", File("long")}));
  EXPECT_EQ(o.exitCode, cli::kExitPasswordFile);
  EXPECT_THAT(o.err, HasSubstr("longer than the 7 characters"));
  EXPECT_THAT(o.err, Not(HasSubstr("S3CRET")));
  EXPECT_EQ(sim_->State().attaches, 0);

  // The 0644 file draws a warning that others can read it, yet the run goes on until the target
  // refuses the password: exit 3, with the reason on stderr and in the report.
  o = RunCli(UpdateArgs({"--password-file", File("wrong"), "--report", File("run.json")}));
  EXPECT_EQ(o.exitCode, 3);
  EXPECT_THAT(o.err, HasSubstr("Warning: the password file " + File("wrong") + " can be read by other users"));
  EXPECT_THAT(o.err, HasSubstr("The firmware update process has been cancelled by the user.\n"
                               "The target refused the password from the password file.\n"
                               "Result: 3"));
  EXPECT_THAT(ReadFile(File("run.json")),
              HasSubstr("\"detail\":\"The target refused the password from the password file.\""));

  // A password given on the command line is a usage error, and its value is not echoed.
  o = RunCli(UpdateArgs({"--password=S3CRET"}));
  EXPECT_EQ(o.exitCode, cli::kExitUsage);
  EXPECT_THAT(o.err, Not(HasSubstr("S3CRET")));
}

}  // namespace
}  // namespace cli_test

namespace cli_test {
namespace {

// The names -v prints ("> Name" lines), "attach" as the target's trace names it.
std::vector<std::string> EchoedRequests(const std::string& err) {
  std::vector<std::string> names;
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);) {
    // Only lines starting with "> " count; the rest of stderr is skipped.
    if (line.rfind("> ", 0) != 0) continue;
    names.push_back(line == "> attach" ? "Attach" : line.substr(2));
  }
  return names;
}

std::vector<std::string> HeardRequests(const std::vector<zvpsim::TraceEntry>& trace) {
  std::vector<std::string> names;
  for (const zvpsim::TraceEntry& e : trace) {
    // Entries named Unheard or Garbage are dropped, so the list can be compared with the requests
    // -v echoed.
    if (e.name != "Unheard" && e.name != "Garbage") names.push_back(e.name);
  }
  return names;
}

TEST_F(CliUpdateTest, VerboseNamesEachRequestAsTheTargetHearsItAndQuietShowsOnlyTheResult) {
  zvpsim::Scenario running;
  running.cpuState = 0;
  StartTarget(running);
  // -v with probe against a running CPU names each request on stderr.
  ProcessOutcome o = RunCli({"probe", "--port", std::to_string(kPort), "-v"});
  EXPECT_EQ(o.exitCode, 0) << o.err;
  sim_->Stop();
  EXPECT_EQ(EchoedRequests(o.err),
            (std::vector<std::string>{"Attach", "ReturnTargetType", "SetFlashParameters", "ReturnControlInfo",
                                      "ReturnProgramName", "ChangePrivilegeLevel"}));
  // The echo must equal the trace, so a request echoed but never heard, or heard but not echoed,
  // fails the test.
  EXPECT_EQ(EchoedRequests(o.err), HeardRequests(sim_->Trace()));
  EXPECT_THAT(o.err, HasSubstr("Trying to connect at"));
  sim_.Reset();

  StartTarget(zvpsim::Scenario{});
  // -q leaves stderr empty and only the probe's summary on stdout.
  o = RunCli({"probe", "--port", std::to_string(kPort), "-q"});
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_THAT(o.out, HasSubstr("Target type:    ZVPSIM"));
  sim_->Stop();
  sim_.Reset();

  StartTarget(zvpsim::Scenario{});
  // With --verbose on an update, the echo still matches the trace and includes the record stores,
  // and the status text still goes to stdout.
  o = RunCli(UpdateArgs({"--verbose"}));
  EXPECT_EQ(o.exitCode, 0) << o.err;
  sim_->Stop();
  const std::vector<std::string> echoed = EchoedRequests(o.err);
  EXPECT_EQ(echoed, HeardRequests(sim_->Trace()));
  EXPECT_NE(std::find(echoed.begin(), echoed.end(), "StoreRecord"), echoed.end());
  EXPECT_THAT(o.out, HasSubstr("Trying to connect at 19200 baud ..."));
  sim_.Reset();

  StartTarget(zvpsim::Scenario{});
  o = RunCli(UpdateArgs({"-q"}));
  EXPECT_EQ(o.exitCode, 0) << o.err;
  // -q on a successful update leaves only the completion message on stdout.
  EXPECT_EQ(o.out, "Firmware Update SUCCESSFUL!!\n\nIf required, please power-cycle\nor reset the target device.\n");
  EXPECT_EQ(o.err, "");
  EXPECT_TRUE(sim_->State().cpuFlash.verified);

  // A failure is the result too: shown in full.
  o = RunCli(UpdateArgs({"-q", "--connect-baud", "300"}));
  // A failing run under -q still shows its full result on stderr, and stdout shows no connection
  // attempts.
  EXPECT_NE(o.exitCode, 0);
  EXPECT_THAT(o.err, HasSubstr("Result: "));
  EXPECT_THAT(o.out, Not(HasSubstr("Trying to connect")));
}

}  // namespace
}  // namespace cli_test
