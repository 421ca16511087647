// The command line's own pieces: options, settings checks, progress line,
// JSON text and SHA-256.
#include <gtest/gtest.h>

#include "check_command.h"
#include "cli_options.h"
#include "exit_codes.h"
#include "json_object.h"
#include "run_view.h"
#include "sha256.h"
#include "update_command.h"
#include "worker_events.h"

namespace cli {
namespace {

TEST(CliOptions, UsageAndValueErrorsHaveTheirCodes) {
  // Unknown commands, missing values, unknown options, --password on the command line and options
  // that a command does not take are usage errors; values of the wrong form or outside their range
  // are value errors.
  const struct {
    std::vector<std::string> args;
    int exitCode;
  } cases[] = {
      {{}, kExitUsage},
      {{"flash"}, kExitUsage},
      {{"update"}, kExitUsage},
      {{"update", "--dat"}, kExitUsage},
      {{"update", "--dat", "f.dat", "--bogus"}, kExitUsage},
      {{"update", "--dat", "f.dat", "--password", "x"}, kExitUsage},
      {{"check", "--dat", "f.dat", "--port", "2"}, kExitUsage},
      {{"update", "--dat", "f.dat", "--port", "0"}, kExitBadValue},
      {{"update", "--dat", "f.dat", "--port", "COM0"}, kExitBadValue},
      {{"update", "--dat", "f.dat", "--port", "COM256"}, kExitBadValue},
      {{"update", "--dat", "f.dat", "--port", "no-such-adapter-if00"}, kExitBadValue},
      {{"ports", "map", "COM2"}, kExitUsage},
      {{"ports", "map", "COM0", "/dev/ttyUSB0"}, kExitBadValue},
      {{"ports", "unmap", "COM2", "extra"}, kExitUsage},
      {{"ports", "erase"}, kExitUsage},
      {{"ports", "--dat", "f.dat"}, kExitUsage},
      {{"ports", "--json"}, 0},
      {{"update", "--dat", "f.dat", "--parity", "mark"}, kExitBadValue},
      {{"update", "--dat", "f.dat", "--stop-bits", "1.5"}, kExitBadValue},
      {{"update", "--dat", "f.dat", "--connect-baud", "fast"}, kExitBadValue},
      {{"update", "--dat", "f.dat", "--mtt", "12x"}, kExitBadValue},
      {{"update", "--dat", "f.dat", "--port", "3", "--yes", "--json"}, 0},
      {{"ports"}, 0},
  };
  // Each case is parsed into fresh Options. A failure is labelled by the last argument, and a
  // message must be present exactly when the exit code is not 0.
  for (const auto& c : cases) {
    Options o;
    const ParseOutcome outcome = ParseOptions(c.args, o);
    EXPECT_EQ(outcome.exitCode, c.exitCode) << (c.args.empty() ? "" : c.args.back());
    EXPECT_EQ(outcome.message.empty(), c.exitCode == 0);
  }
  // Parity "even" is stored as index 2, stop bits "2" as index 1, and connectBaud keeps the text
  // "auto".
  Options o;
  ASSERT_EQ(ParseOptions({"update", "--dat", "a.dat", "--port", "3", "--parity", "even",
                          "--stop-bits", "2", "--connect-baud", "auto"},
                         o).exitCode,
            0);
  EXPECT_EQ(o.port, 3);
  EXPECT_EQ(o.parityIndex, 2);
  EXPECT_EQ(o.stopBitsIndex, 1);
  EXPECT_EQ(o.connectBaud, "auto");
}

TEST(CliOptions, PortIsANumberAComNameOrADevice) {
  // A plain number or a COM name, in any case, gives the port number and no device; a path, or a
  // bare name found in /dev, gives port 1 plus the device.
  const struct {
    const char* value;
    int32_t port;
    const char* device;
  } cases[] = {
      {"7", 7, ""},
      {"COM12", 12, ""},
      {"com3", 3, ""},
      {"/dev/ttyUSB0", 1, "/dev/ttyUSB0"},
      {"/dev/serial/by-id/usb-Maker_Adapter-if00-port0", 1,
       "/dev/serial/by-id/usb-Maker_Adapter-if00-port0"},
      {"null", 1, "/dev/null"},  // a bare name found in /dev
  };
  for (const auto& c : cases) {
    Options o;
    ASSERT_EQ(ParseOptions({"update", "--dat", "a.dat", "--port", c.value}, o).exitCode, 0) << c.value;
    EXPECT_EQ(o.port, c.port) << c.value;
    EXPECT_EQ(o.portDevice, c.device) << c.value;
  }
  Options o;
  ASSERT_EQ(ParseOptions({"ports", "map", "com4", "/dev/ttyUSB1"}, o).exitCode, 0);
  EXPECT_EQ(o.portsAction, PortsAction::Map);
  EXPECT_EQ(o.mapNumber, 4);
  EXPECT_EQ(o.mapDevice, "/dev/ttyUSB1");
  // Parsing into the same Options overwrites both the action and mapNumber.
  ASSERT_EQ(ParseOptions({"ports", "unmap", "COM9"}, o).exitCode, 0);
  EXPECT_EQ(o.portsAction, PortsAction::Unmap);
  EXPECT_EQ(o.mapNumber, 9);
}

TEST(CliSettings, ValuesAreCheckedAsTheSettingsDialogChecksThem) {
  const struct {
    std::vector<std::string> args;
    const char* message;  // "" when accepted
  } cases[] = {
      {{"--mtt", "255", "--t1", "5000", "--erase-timeout", "600", "--verify-timeout", "0"}, ""},
      {{"--mtt", "256"},
       "Modem Turnaround Time should be between 0 and 255 (sec)\n"
       "--mtt takes milliseconds, 0 to 255; 256 is outside"},
      {{"--t1", "-1"}, "ZVP T1 should be between 0 and 5000 (mSec)\n--t1 takes milliseconds, 0 to 5000; -1 is outside"},
      {{"--verify-timeout", "601"},
       "Checksum Verify Timeout should be between 0 and 600 (sec)\n"
       "--verify-timeout takes seconds, 0 to 600; 601 is outside"},
      {{"--erase-timeout", "900"},
       "Flash Erase Timeout should be between 0 and 600 (sec)\n"
       "--erase-timeout takes seconds, 0 to 600; 900 is outside"},
      {{"--update-baud", "38400"}, ""},
      {{"--update-baud", "57600"},
       "--update-baud: 57600 is not offered for this release (300 to 38400 baud, the rates of the "
       "baud table)"},
      {{"--connect-baud", "14400"},
       "--connect-baud: 14400 is not offered for this release (300 to 38400 baud, the rates of the "
       "baud table)"},
  };
  // Each case is appended to a minimal update command, and parsing accepts it, because ranges are
  // checked only when ApplySettingOptions applies the values. A refusal has two lines: the
  // settings dialog's text, then the option's own.
  for (const auto& c : cases) {
    std::vector<std::string> args = {"update", "--dat", "f.dat"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Options o;
    ASSERT_EQ(ParseOptions(args, o).exitCode, 0);
    engine::ConnectionSettings s;
    s.ApplyDescriptor(0, 38400, 60, 60);
    EXPECT_EQ(ApplySettingOptions(o, s), c.message) << c.args[0];
  }
}

// A rack or slot is refused unless the release has IndirectUpgrade. After that, racks run from 0
// to MaxRacks - 1 (3 gives 0 to 2) and slots from 1 to MaxSlots.
TEST(CliSettings, ModulesOnlyForIndirectReleasesWithinTheirRacksAndSlots) {
  firmware::FirmwareDescriptor d;
  d.MaxRacks = 3;
  d.MaxSlots = 5;
  Options o;
  EXPECT_EQ(CheckModuleOptions(o, d), "");
  o.rack = 1;
  EXPECT_EQ(CheckModuleOptions(o, d), "--rack, --slot: this release does not update modules in a rack");
  d.IndirectUpgrade = true;
  EXPECT_EQ(CheckModuleOptions(o, d), "");
  o.rack = 3;
  EXPECT_EQ(CheckModuleOptions(o, d), "--rack: 0 (Main) to 2 for this release");
  o.rack = 0;
  o.slot = 6;
  EXPECT_EQ(CheckModuleOptions(o, d), "--slot: 1 to 5 for this release");
}

TEST(CliProgress, LineShowsBarCountsRateAndTimeLeft) {
  // 50 of 100 records is 50% and fills 12 of the 24 bar cells. 5120 bytes in 2.0 seconds is 2.5
  // KiB/s, so the remaining 5120 bytes take 2 seconds. With no time elapsed, the rate is 0.0 and
  // the time left cannot be given.
  EXPECT_EQ(ProgressLine(50, 5120, {100, 10240}, 2.0),
            "[############............]  50%  50/100 records  5120/10240 bytes  2.5 KiB/s  0:02 left");
  EXPECT_EQ(ProgressLine(0, 0, {100, 10240}, 0.0),
            "[........................]   0%  0/100 records  0/10240 bytes  0.0 KiB/s  --:-- left");
}

TEST(CliJson, StringsAreEscaped) {
  EXPECT_EQ(JsonString("a\"b\\c\nd\x01"), "\"a\\\"b\\\\c\\nd\\u0001\"");
  EXPECT_EQ(JsonObject().Add("n", int32_t{3}).Add("ok", true).Add("s", "x").Text(),
            "{\"n\":3,\"ok\":true,\"s\":\"x\"}");
}

TEST(CliSha256, KnownDigests) {
  const auto hex = [](const std::string& s) {
    return Sha256Hex(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  };
  // The inputs are empty, three bytes, 56 bytes whose padding needs a second block, and a million
  // bytes spread over many blocks.
  EXPECT_EQ(hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(hex(std::string(1000000, 'a')),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(CliWorkerEvents, ProgressIsMergedButNeverDroppedOrReordered) {
  WorkerEvents events;
  const auto posted = [&](engine::PostedMessage m) {
    WorkerEvent e;
    e.posted = std::move(m);
    events.Push(std::move(e));
  };
  // Progress 1 to 3 in a row must merge into the last one, 3/30. The status keeps its place
  // between them and the later progress, so a merge never reaches across another kind of message.
  for (int32_t r = 1; r <= 3; ++r) posted(engine::ProgressMessage(r, 10 * r));
  posted(engine::StatusMessage("Waiting for target to verify firmware ..."));
  posted(engine::ProgressMessage(4, 40));
  posted(engine::ProgressMessage(5, 50));
  posted(engine::FinishedMessage(engine::UpdateResult::kOk));
  std::vector<std::string> seen;
  // WaitFor(0) returns empty once the queue is drained, which ends the loop.
  while (auto e = events.WaitFor(0)) {
    const engine::PostedMessage& m = e->posted;
    // For progress, wParam is the record count and lParam the byte count; for finished, lParam is
    // the result, which is 0 for kOk.
    seen.push_back(m.message == engine::WM_UPDATE_PROGRESS ? "progress " + std::to_string(m.wParam) + "/" +
                                                                  std::to_string(m.lParam)
                   : m.message == engine::WM_UPDATE_STATUS ? "status " + m.text
                                                           : "finished " + std::to_string(m.lParam));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"progress 3/30", "status Waiting for target to verify firmware ...",
                                            "progress 5/50", "finished 0"}));
}

}  // namespace
}  // namespace cli
