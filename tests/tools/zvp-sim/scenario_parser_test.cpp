// The scenario text format and the command line that carries the same keys.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cli_options.h"
#include "zvpsim/scenario.h"

namespace zvpsim::testing {
namespace {

// Each case parses one text and hands the result to its own check, so a case asserts only the
// fields its text sets. Together they cover an empty text (default LineSettings), comments and
// blank lines, CRLF line ends, hex and decimal numbers, a last line with no newline, and a
// repeated key, where the later line wins.
TEST(ScenarioParser, GoodTexts) {
  const struct {
    const char* text;
    std::function<void(const Scenario&)> check;
  } cases[] = {
      {"", [](const Scenario& s) { EXPECT_EQ(s.line, LineSettings{}); }},
      {"# only a comment\n\n   \n", [](const Scenario& s) { EXPECT_TRUE(s.faults.empty()); }},
      {"baud = 9600\nparity = EVEN\nstop_bits = 2\n",
       [](const Scenario& s) { EXPECT_EQ(s.line, (LineSettings{9600, Parity::kEven, 2})); }},
      {"cpu_state = 3   # STOP/FAULT\r\ncpu_type = 0x10 37\r\n",
       [](const Scenario& s) {
         // The trailing # comment and the \r are both dropped before the number is read, so
         // cpu_state comes back as 3.
         EXPECT_EQ(s.cpuState, 3);
         // cpu_type takes two numbers on one line, and each may use its own base: 0x10 is hex and
         // 37 is decimal.
         EXPECT_EQ(s.cpuTypeMajor, 0x10);
         EXPECT_EQ(s.cpuTypeMinor, 37);
       }},
      {"id = CPU-7\nprogram = MY LOGIC\ntarget_type = 47QMX618\ntarget_type_form = mailbox",
       [](const Scenario& s) {
         EXPECT_EQ(s.id, "CPU-7");
         // The value keeps its inner space, so "MY LOGIC" is stored whole rather than split at the
         // blank.
         EXPECT_EQ(s.programName, "MY LOGIC");
         EXPECT_EQ(s.targetType, "47QMX618");
         EXPECT_EQ(s.targetTypeForm, TargetTypeForm::kMailbox);
       }},
      {"program = LOGIC\nprogram =\n", [](const Scenario& s) { EXPECT_EQ(s.programName, ""); }},
      {"password = 4 SECRET\npassword = 2 abc\npassword = 2\n",
       [](const Scenario& s) {
         // Levels are stored separately. "password = 2" with no text replaces the earlier "abc",
         // which leaves level 2 empty.
         EXPECT_EQ(s.passwords[4], "SECRET");
         EXPECT_EQ(s.passwords[2], "");
       }},
      {"boot_mode = yes\nverify = fail\npacing = on\nplc_faults = 4\nio_faults = 0x10",
       [](const Scenario& s) {
         // The booleans take words: yes and on set a flag, and verify = fail clears verifyPasses.
         EXPECT_TRUE(s.startInBootMode);
         EXPECT_FALSE(s.verifyPasses);
         EXPECT_TRUE(s.pacing);
         EXPECT_EQ(s.plcFaults, 4);
         // io_faults = 0x10 reads as 16, so the fault counts accept hex too.
         EXPECT_EQ(s.ioFaults, 16);
       }},
      {"erase_ms = 2000\nverify_ms = 0\nclear_logic_ms = 5\nreply_delay_ms = 7\nreply_chunk = 3\n"
       "byte_timeout_ms = 50\npeer_timeout_ms = 60\ntrace = /tmp/t.jsonl",
       [](const Scenario& s) {
         EXPECT_EQ(s.eraseMs, 2000);
         // Zero is an accepted value for a millisecond key.
         EXPECT_EQ(s.verifyMs, 0);
         EXPECT_EQ(s.clearLogicMs, 5);
         EXPECT_EQ(s.replyDelayMs, 7);
         EXPECT_EQ(s.replyChunk, 3);
         EXPECT_EQ(s.byteTimeoutMs, 50);
         EXPECT_EQ(s.peerTimeoutMs, 60);
         EXPECT_EQ(s.traceFile, "/tmp/t.jsonl");
       }},
      {"module = 0 3 IOM-16\nmodule = 15 31 PS-2 boot 1 1 0",
       [](const Scenario& s) {
         // A module line is rack, slot and target type, with an optional "boot" followed by its
         // statuses. Without that part the module gets the single status 0, as modules[0] shows.
         ASSERT_EQ(s.modules.size(), 2u);
         EXPECT_EQ(s.modules[0].slot, 3);
         EXPECT_EQ(s.modules[0].bootStatuses, std::vector<uint8_t>{0});
         EXPECT_EQ(s.modules[1].rack, 15);
         EXPECT_EQ(s.modules[1].targetType, "PS-2");
         EXPECT_EQ(s.modules[1].bootStatuses, (std::vector<uint8_t>{1, 1, 0}));
       }},
      {"fault = record 3 error 19 0xFA\nfault = returntargettype busy 2\n"
       "fault = any delay 100 first 4 times all\nfault = attach lower_case_check\n"
       "fault = StoreRecord nak_chunk 2 times 3\nfault = record 9 hangup",
       [](const Scenario& s) {
         // A fault line names what it hits first, then the kind and the kind's arguments, then the
         // optional "first N" and "times N|all". Request names match in lower case
         // ("returntargettype", "attach") as well as mixed case ("StoreRecord"), and "record N" is
         // read as StoreRecord with record N.
         ASSERT_EQ(s.faults.size(), 6u);
         const Fault& f0 = s.faults[0];
         EXPECT_EQ(f0.kind, FaultKind::kErrorReply);
         EXPECT_EQ(f0.request, Request::kStoreRecord);
         EXPECT_EQ(f0.record, 3);
         EXPECT_EQ(f0.major, 19);
         EXPECT_EQ(f0.minor, 0xFA);
         // With no "times" given, a fault fires once.
         EXPECT_EQ(f0.times, 1);
         EXPECT_EQ(s.faults[1].kind, FaultKind::kBusy);
         EXPECT_EQ(s.faults[1].request, Request::kReturnTargetType);
         EXPECT_EQ(s.faults[1].times, 2);
         // "busy 2" gives times 2 and leaves the minor status at 0xFF, because busy takes no
         // status of its own.
         EXPECT_EQ(s.faults[1].minor, 0xFF);
         EXPECT_TRUE(s.faults[2].anyRequest);
         EXPECT_EQ(s.faults[2].delayMs, 100);
         EXPECT_EQ(s.faults[2].first, 4);
         // "times all" is stored as 0.
         EXPECT_EQ(s.faults[2].times, 0);
         EXPECT_EQ(s.faults[3].request, Request::kAttach);
         // The 2 after nak_chunk is the chunk number, and "times 3" is parsed separately into
         // times.
         EXPECT_EQ(s.faults[4].chunk, 2);
         EXPECT_EQ(s.faults[4].times, 3);
         EXPECT_EQ(s.faults[5].kind, FaultKind::kHangUp);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Scenario s;
    std::string error;
    // ASSERT ends the whole test at the first text that fails to parse and prints the parser's own
    // error.
    ASSERT_TRUE(ParseScenario(c.text, s, error)) << error;
    c.check(s);
  }
}

TEST(ScenarioParser, BadTextsNameTheLineAndTheFault) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"baud 9600", "line 1: expected key = value"},
      {"\n\nspeed = 9600", "line 3: unknown key 'speed'"},
      {"baud = 12345", "line 1: baud: expected a rate from 300 to 115200"},
      {"baud = fast", "line 1: baud:"},
      {"parity = odd\nparity = sometimes", "line 2: parity: expected none, odd, even, mark or space"},
      {"stop_bits = 3", "stop_bits: expected 1 or 2"},
      {"cpu_state = 16", "cpu_state: expected a state code from 0 to 15"},
      {"cpu_type = 0x10", "cpu_type: expected two bytes"},
      {"cpu_type = 1 256", "cpu_type: expected two bytes"},
      {"id = NINECHARS", "id: longer than 8"},
      {"password = 5 X", "password: expected a level from 1 to 4"},
      {"password = 4 EIGHTCHR", "password: a password has at most 7 characters"},
      {"target_type_form = shout", "target_type_form: expected text, mailbox or error"},
      {"boot_mode = maybe", "boot_mode: expected yes or no"},
      {"erase_ms = -1", "erase_ms: expected a number from 0 to 600000"},
      {"reply_chunk = 0", "reply_chunk: expected a number from 1 to 65527"},
      {"verify = perhaps", "verify: expected pass or fail"},
      {"module = 0", "module: expected rack, slot and target type"},
      {"module = 16 1 X", "module: rack: expected 0 to 15"},
      {"module = 0 32 X", "module: slot: expected 0 to 31"},
      {"module = 0 1 X boot", "module: expected boot and the boot statuses"},
      {"module = 0 1 X boot 256", "module: boot status: expected 0 to 255"},
      {"module = 0 1 X\nmodule = 0 1 Y", "line 2: module: two modules in the same rack and slot"},
      {"fault =", "fault: expected what the fault hits"},
      {"fault = Reboot silence", "fault: unknown request 'Reboot'"},
      {"fault = record silence", "fault: record: expected a record number from 1"},
      {"fault = record 0 silence", "fault: record: expected a record number from 1"},
      {"fault = attach", "fault: expected a fault kind"},
      {"fault = attach explode", "fault: unknown fault kind 'explode'"},
      {"fault = attach busy 2", "fault: this fault does not apply to attach"},
      {"fault = StoreRecord lower_case_check", "fault: lower_case_check applies to attach only"},
      {"fault = any error 19", "fault: error: expected a major and a minor status"},
      {"fault = any busy", "fault: busy: expected how many times"},
      {"fault = any nak_chunk", "fault: nak_chunk: expected a chunk number from 1"},
      {"fault = any delay soon", "fault: delay: expected milliseconds"},
      {"fault = any noise 0", "fault: noise: expected a byte count from 1 to 4096"},
      {"fault = any silence times never", "fault: times: expected a count from 1, or all"},
      {"fault = any silence first 0", "fault: first: expected an occurrence from 1"},
      {"fault = any silence later", "fault: unexpected 'later'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Scenario s;
    std::string error;
    EXPECT_FALSE(ParseScenario(c.text, s, error));
    // find() on the fragment keeps each case independent of any wording the parser adds after it.
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

// When the file cannot be read, the error text names the path that was tried.
TEST(ScenarioParser, MissingFileIsReported) {
  Scenario s;
  std::string error;
  EXPECT_FALSE(LoadScenarioFile("/nonexistent/scenario.txt", s, error));
  EXPECT_NE(error.find("/nonexistent/scenario.txt"), std::string::npos);
}

// Every scenario key doubles as a flag, written with hyphens for underscores (--erase-ms sets
// eraseMs). --fault may repeat, and each use adds one fault.
TEST(CommandLine, FlagsAreScenarioKeys) {
  const char* argv[] = {"zvp-sim", "--port", "3", "--erase-ms", "1500", "--fault",
                        "record 2 error 19 0xFA", "--fault", "attach silence", "--baud", "38400"};
  CliOptions options;
  std::string error;
  // std::size(argv) gives 11 here, which is passed as argc.
  ASSERT_TRUE(ParseCommandLine(std::size(argv), argv, options, error)) << error;
  EXPECT_EQ(options.port, 3);
  EXPECT_EQ(options.scenario.eraseMs, 1500);
  EXPECT_EQ(options.scenario.faults.size(), 2u);
  EXPECT_EQ(options.scenario.line.baud, 38400u);
}

// A value may be joined to its flag with '=', and joined and separate forms can be mixed on one
// command line. -h or --help sets help even after other keys, and --version sets version.
TEST(CommandLine, ValuesJoinedWithEqualsHelpAndVersion) {
  const char* argv[] = {"zvp-sim", "--port=3", "--erase-ms=1500", "--fault=attach silence", "--baud", "38400"};
  CliOptions options;
  std::string error;
  ASSERT_TRUE(ParseCommandLine(std::size(argv), argv, options, error)) << error;
  EXPECT_EQ(options.port, 3);
  EXPECT_EQ(options.scenario.eraseMs, 1500);
  EXPECT_EQ(options.scenario.faults.size(), 1u);
  EXPECT_EQ(options.scenario.line.baud, 38400u);

  const struct {
    std::vector<const char*> argv;
    bool help;
    bool version;
  } cases[] = {
      {{"zvp-sim", "--help"}, true, false},
      {{"zvp-sim", "-h"}, true, false},
      {{"zvp-sim", "--port", "1", "--erase-ms", "5", "-h"}, true, false},
      {{"zvp-sim", "--version"}, false, true},
  };
  for (const auto& c : cases) {
    CliOptions parsed;
    // One error string is reused across cases, which is harmless because each parse is expected to
    // succeed.
    ASSERT_TRUE(ParseCommandLine(static_cast<int>(c.argv.size()), c.argv.data(), parsed, error)) << error;
    EXPECT_EQ(parsed.help, c.help) << c.argv.back();
    EXPECT_EQ(parsed.version, c.version) << c.argv.back();
  }
  EXPECT_NE(UsageText().find("--port N"), std::string::npos);
  EXPECT_NE(UsageText().find("--scenario FILE"), std::string::npos);
  // rfind with position 0 checks that VersionText starts with "zvp-sim ".
  EXPECT_EQ(VersionText().rfind("zvp-sim ", 0), 0u);
}

// "1-3,7" expands in order to ports 1, 2, 3 and 7, and options.port is set to the first of them.
// Keys before any --on apply to every port. "--on 2" narrows the keys that follow to port 2 until
// "--on all" widens them again, so --baud 9600 reaches all four ports.
TEST(CommandLine, SeveralPortsEachWithItsOwnKeys) {
  const char* argv[] = {"zvp-sim", "--port", "1-3,7", "--erase-ms", "5", "--on", "2", "--fault",
                        "record 5 error 19 0xFD", "--cpu-state", "0", "--on", "all", "--baud", "9600"};
  CliOptions options;
  std::string error;
  ASSERT_TRUE(ParseCommandLine(std::size(argv), argv, options, error)) << error;
  EXPECT_EQ(options.port, 1);
  ASSERT_EQ(options.targets.size(), 4u);
  const int ports[] = {1, 2, 3, 7};
  for (std::size_t i = 0; i < options.targets.size(); ++i) {
    const PortTarget& t = options.targets[i];
    SCOPED_TRACE(t.port);
    EXPECT_EQ(t.port, ports[i]);
    EXPECT_EQ(t.scenario.eraseMs, 5);
    EXPECT_EQ(t.scenario.line.baud, 9600u);
    EXPECT_EQ(t.scenario.faults.size(), t.port == 2 ? 1u : 0u);
    // Ports with no --cpu-state expect cpuState 2, the value they start with.
    EXPECT_EQ(t.scenario.cpuState, t.port == 2 ? 0 : 2);
  }
}

// Port numbers must lie from 1 to 255, a range must not run downward and a list must not repeat a
// port. --on must name a port given to --port. An unknown key is reported the same way whether or
// not it is joined with '='. An out-of-range --cpu-state is reported under the key's scenario
// spelling, --cpu_state.
TEST(CommandLine, BadCommandLines) {
  const struct {
    std::vector<const char*> argv;
    const char* error;
  } cases[] = {
      {{"zvp-sim"}, "--port is required"},
      {{"zvp-sim", "--port", "0"}, "--port: expected a COM port number from 1 to 255"},
      {{"zvp-sim", "--port", "256"}, "--port: expected a COM port number"},
      {{"zvp-sim", "--port"}, "--port needs a value"},
      {{"zvp-sim", "--port", "1", "extra"}, "unexpected argument 'extra'"},
      {{"zvp-sim", "--port", "1", "--colour", "red"}, "--unknown key 'colour'"},
      {{"zvp-sim", "--port=1", "--colour=red"}, "--unknown key 'colour'"},
      {{"zvp-sim", "--port=x1"}, "--port: expected a COM port number"},
      {{"zvp-sim", "--port", "1", "--erase-ms"}, "--erase-ms needs a value"},
      {{"zvp-sim", "--port", "1", "--cpu-state", "99"}, "--cpu_state: expected a state code"},
      {{"zvp-sim", "--port", "1", "--scenario", "/nonexistent"}, "cannot read /nonexistent"},
      {{"zvp-sim", "--port", "3-1"}, "--port: expected a COM port number from 1 to 255, or a list"},
      {{"zvp-sim", "--port", "1,1"}, "--port: expected a COM port number from 1 to 255, or a list"},
      {{"zvp-sim", "--port", "1-2", "--on", "3", "--baud", "300"}, "--on: all, or one of the ports of --port: 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    CliOptions options;
    std::string error;
    EXPECT_FALSE(ParseCommandLine(static_cast<int>(c.argv.size()), c.argv.data(), options, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace zvpsim::testing
