// tessaran-cli.exe and zvp.dll as Windows runs them, under wine, against the
// stand-in target on a pseudo-terminal of this machine: wine opens COM<n> as
// the file $WINEPREFIX/dosdevices/com<n>, here a link to the target's
// pseudo-terminal. Run by the Windows build's tests (scripts/windows.sh),
// which name the programs in TESSARAN_CLI_EXE and ZVP_ATTACH_EXE.
//
// Wine does not enforce the exclusive opening of a COM port (a second
// CreateFile of the same port succeeds), so that refusal is not checked
// here; on Windows the system refuses the second opener itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "cli_process.h"
#include "pty_target.h"
#include "release_fixture.h"
#include "sha256.h"
#include "sim_session.h"
#include "target_frames.h"
#include "zvpsim/simulator.h"

namespace cli_test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using engine_test::RefusedEraseScenario;

constexpr int kPort = 9;
constexpr int kMissingPort = 99;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The same file as Windows programs under wine name it: drive Z: is the root.
std::string WindowsPath(const std::string& path) {
  std::string windows = "Z:" + path;
  std::replace(windows.begin(), windows.end(), '/', '\\');
  return windows;
}

// As a JSON string's content: backslashes doubled.
std::string JsonEscaped(const std::string& text) {
  std::string escaped;
  for (char c : text) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return escaped;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Sha256OfFile(const std::string& path) {
  const std::string bytes = ReadFile(path);
  return cli::Sha256Hex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// COM<number> of the wine prefix leads to `device` while this lives.
class WineComPort {
 public:
  WineComPort(int number, const std::string& device)
      : link_(Env("WINEPREFIX") + "/dosdevices/com" + std::to_string(number)) {
    std::error_code ec;
    std::filesystem::remove(link_, ec);
    std::filesystem::create_symlink(device, link_, ec);
    made_ = !ec;
  }
  ~WineComPort() {
    std::error_code ec;
    std::filesystem::remove(link_, ec);
  }
  WineComPort(const WineComPort&) = delete;
  WineComPort& operator=(const WineComPort&) = delete;
  bool Made() const { return made_; }

 private:
  std::string link_;
  bool made_ = false;
};

// Windows writes its text output with CR LF line ends.
std::string WithLineFeeds(std::string text) {
  for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos;) text.erase(at, 1);
  return text;
}

// The COM ports the serial drivers registered, as the system's own registry
// tool lists them: one "COM<n>   <device>" line each, as `ports` shows them.
std::vector<std::string> RegisteredPortLines() {
  const ProcessOutcome query = RunCli({"reg", "query", "HKLM\\HARDWARE\\DEVICEMAP\\SERIALCOMM"});
  std::vector<std::string> lines;
  std::istringstream in(WithLineFeeds(query.out));
  for (std::string device, type, com; in >> device;) {
    if (device.rfind("\\Device\\", 0) != 0 || !(in >> type >> com) || type != "REG_SZ") continue;
    char line[300];
    std::snprintf(line, sizeof line, "%-6s %s\n", com.c_str(), device.c_str());
    lines.push_back(line);
  }
  return lines;
}

// Runs a Windows program under wine; `interruptWhen` as for RunCli.
ProcessOutcome RunUnderWine(const std::string& program, std::vector<std::string> args,
                            std::function<bool(const std::string&)> interruptWhen = {}) {
  args.insert(args.begin(), program);
  return RunCli(args, std::move(interruptWhen));
}

class CliWineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Env("WINEPREFIX").empty()) << "run by the Windows build's tests";
    ASSERT_FALSE(cli_.empty()) << "TESSARAN_CLI_EXE names tessaran-cli.exe";
    ASSERT_TRUE(release_.Make(descriptor_, 2, 40, {500}, "ZVPSIM"));
  }
  void StartTarget(const zvpsim::Scenario& s) {
    ASSERT_EQ(sim_.Start(s), "");
    port_ = std::make_unique<WineComPort>(kPort, sim_->DevicePath());
    ASSERT_TRUE(port_->Made());
  }
  // An update of the release on COM<kPort>, unless `more` names its own port
  // (a second --port would make it a whole line's run).
  std::vector<std::string> UpdateArgs(std::vector<std::string> more = {}) const {
    std::vector<std::string> args = {"update", "--dat", WindowsPath(release_.Dir() + "/firmware.dat")};
    if (std::find(more.begin(), more.end(), "--port") == more.end()) {
      args.insert(args.end(), {"--port", std::to_string(kPort)});
    }
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  // What the program wrote with plain line feeds.
  ProcessOutcome Cli(const std::vector<std::string>& args,
                     std::function<bool(const std::string&)> interruptWhen = {}) const {
    ProcessOutcome o = RunUnderWine(cli_, args, std::move(interruptWhen));
    o.out = WithLineFeeds(o.out);
    o.err = WithLineFeeds(o.err);
    return o;
  }

  const std::string cli_ = Env("TESSARAN_CLI_EXE");
  firmware::FirmwareDescriptor descriptor_;
  engine_test::ReleaseFixture release_;
  engine_test::SimSession sim_{kPort};
  std::unique_ptr<WineComPort> port_;
};

TEST_F(CliWineTest, WholeUpdateOfATwoFileRelease) {
  StartTarget(zvpsim::Scenario{});
  const std::string report = sim_.Dir() + "/run.json";
  const ProcessOutcome raw = RunUnderWine(cli_, UpdateArgs({"--json", "--report", WindowsPath(report)}));
  EXPECT_EQ(raw.exitCode, 0) << raw.err;
  // One event a line, each ended as Windows ends text lines.
  EXPECT_THAT(raw.out, HasSubstr("{\"event\":\"connected\"}\r\n"));
  const std::string out = WithLineFeeds(raw.out);
  EXPECT_THAT(out, Not(HasSubstr("\r")));
  EXPECT_THAT(out, HasSubstr("{\"event\":\"progress\",\"records\":80,\"totalRecords\":80,\"bytes\":" +
                               std::to_string(descriptor_.TotalBytes)));
  EXPECT_THAT(out, HasSubstr("{\"event\":\"finished\",\"result\":0,\"message\":\"Firmware Update "
                               "SUCCESSFUL!!"));
  EXPECT_TRUE(sim_->State().cpuFlash.verified);
  const std::string written = ReadFile(report);
  EXPECT_THAT(written, HasSubstr("\"port\":9,\"portName\":\"COM9\""));
  EXPECT_THAT(written, HasSubstr("\"recordsStored\":80"));
  EXPECT_THAT(written, HasSubstr("\"result\":0"));
  // The release as Windows names it, and the user's logon name.
  const std::string dat = WindowsPath(release_.Dir() + "/firmware.dat");
  EXPECT_THAT(written, HasSubstr("\"dat\":\"" + JsonEscaped(dat) + "\""));
  EXPECT_THAT(written, HasSubstr("\"user\":\""));
  EXPECT_THAT(written, Not(HasSubstr("\"user\":\"\"")));
  // The system's SHA-256 of each image, as this machine's libcrypto has it.
  for (int file = 1; file <= 2; ++file) {
    EXPECT_THAT(written, HasSubstr("\"sha256\":\"" + Sha256OfFile(release_.EmfPath(file)) + "\""));
  }
}

TEST_F(CliWineTest, FailuresExitWithTheirResultAndTexts) {
  enum class Line { Target, SilentLine, NoPort };
  const struct {
    const char* name;
    Line line;
    zvpsim::Scenario scenario;
    std::vector<std::string> args;
    int exitCode;
    std::vector<std::string> texts;
  } cases[] = {
      {"no such port", Line::NoPort, {}, {"--port", std::to_string(kMissingPort)}, 5,
       {"The selected COM port is either busy or does not exist.", "COM99: missing"}},
      {"target at another rate", Line::Target,
       [] {
         zvpsim::Scenario s;
         s.line.baud = 300;  // never heard at the fixed rate
         return s;
       }(),
       {"--connect-baud", "19200"}, 6,
       {"Cannot connect to the target device.", "Result: 6   Major: ---   Minor: ---"}},
      {"nothing on the line", Line::SilentLine, {}, {"--connect-baud", "19200"}, 6,
       {"Cannot connect to the target device.", "Result: 6   Major: ---   Minor: ---"}},
      {"refused erase", Line::Target, RefusedEraseScenario(), {}, 21,
       {"Unable to erase FLASH memory on target.\n\nUpdate error: Address outside FLASH memory\n"
        "Result: 21   Major: 19   Minor: 254"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<zvp::testing::PtyTarget> silent;
    if (c.line == Line::Target) StartTarget(c.scenario);
    if (c.line == Line::SilentLine) {
      silent = std::make_unique<zvp::testing::PtyTarget>(kPort);
      port_ = std::make_unique<WineComPort>(kPort, silent->SlavePath());
    }
    const ProcessOutcome o = Cli(UpdateArgs(c.args));
    EXPECT_EQ(o.exitCode, c.exitCode);
    for (const std::string& text : c.texts) EXPECT_THAT(o.err, HasSubstr(text));
    if (c.line == Line::Target) {
      EXPECT_FALSE(sim_->State().cpuFlash.verified);
    }
    port_.reset();
    sim_.Reset();
  }
}

TEST_F(CliWineTest, CtrlCDuringTheTransferAbortsThroughTheEngine) {
  zvpsim::Scenario s;
  s.replyDelayMs = 20;  // long enough to interrupt in the middle
  StartTarget(s);
  // Wine hands SIGINT to the program as the console's Ctrl+C.
  const ProcessOutcome o = Cli(UpdateArgs(), [](const std::string& out) {
    return out.find("Storing at") != std::string::npos;
  });
  EXPECT_EQ(o.exitCode, 2);
  EXPECT_THAT(o.err, HasSubstr("Aborting, please wait ..."));
  EXPECT_THAT(o.err, HasSubstr("The firmware update process has been aborted by the user."));
  EXPECT_FALSE(sim_->State().cpuFlash.verifyDone);
}

// Wine gives a file the access list that its mode stands for: others'
// read permission becomes Everyone's.
TEST_F(CliWineTest, APasswordFileOthersMayReadIsWarnedAbout) {
  const std::string file = sim_.Dir() + "/password.txt";
  std::ofstream(file) << "SECRET\n";
  const std::string warning = "Warning: the password file " + WindowsPath(file) +
                              " can be read by other users (Everyone); make it private with: icacls \"" +
                              WindowsPath(file) + "\" /inheritance:r /grant:r \"%USERNAME%\":F\n";
  const struct {
    std::filesystem::perms mode;
    bool warned;
  } cases[] = {{std::filesystem::perms(0644), true}, {std::filesystem::perms(0600), false}};
  for (const auto& c : cases) {
    std::filesystem::permissions(file, c.mode);
    // A port that does not exist ends the run before anything is sent.
    const ProcessOutcome o = Cli(UpdateArgs({"--port", std::to_string(kMissingPort), "--password-file",
                                             WindowsPath(file)}));
    EXPECT_EQ(o.exitCode, 5);
    EXPECT_EQ(o.err.find(warning) != std::string::npos, c.warned) << o.err;
    EXPECT_THAT(o.err, HasSubstr("The selected COM port is either busy or does not exist."));
  }
}

// Wine registers its own COM ports afresh whenever its system processes
// start, so the listing is compared with what the registry holds.
TEST_F(CliWineTest, PortsListsTheRegisteredComPortsAndCannotMap) {
  const std::vector<std::string> registered = RegisteredPortLines();
  const ProcessOutcome list = Cli({"ports"});
  EXPECT_EQ(list.exitCode, 0) << list.err;
  std::string expected;
  for (const std::string& line : registered) expected += line;
  EXPECT_EQ(list.out, registered.empty() ? "No COM ports on this system.\n" : expected);
  const ProcessOutcome json = Cli({"ports", "--json"});
  EXPECT_EQ(json.out.rfind("{\"ports\":[", 0), 0u) << json.out;
  EXPECT_EQ(static_cast<std::size_t>(std::count(json.out.begin(), json.out.end(), '{')), registered.size() + 1);
  const ProcessOutcome map = Cli({"ports", "map", "COM9", "COM3"});
  EXPECT_EQ(map.exitCode, 65);
  EXPECT_THAT(map.err, HasSubstr("do not exist on Windows"));
}

// The Win32 backend on a real line: the attach frame byte for byte, and the
// ids of the reply.
TEST(ZvpWineTest, AttachFrameOnTheWireAndTheIdsOfTheReply) {
  const std::string program = Env("ZVP_ATTACH_EXE");
  ASSERT_FALSE(program.empty()) << "ZVP_ATTACH_EXE names zvp_attach.exe";
  zvp::testing::PtyTarget target(kPort);
  const WineComPort port(kPort, target.SlavePath());
  ASSERT_TRUE(port.Made());
  auto frame = std::async(std::launch::async, [&target] {
    std::vector<uint8_t> received = target.Receive(24, 20000);
    target.Send(zvp::testing::AttachReply({0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18}));
    return received;
  });
  const ProcessOutcome o = RunUnderWine(program, {std::to_string(kPort)});
  EXPECT_EQ(zvp::testing::ToHex(frame.get()),
            "1B 41 00 00 00 00 00 00 00 00 30 41 30 30 30 20 20 20 17 00 00 00 31 41");
  EXPECT_EQ(o.exitCode, 0) << o.out << o.err;
  EXPECT_THAT(o.out, HasSubstr("attach 0 ids 14131211 18171615"));
}

}  // namespace
}  // namespace cli_test
