// The CPU state check: its boxes, answers, requests and results.
#include "engine_fixture.h"

namespace engine_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using engine::MessageBoxAnswer;
using engine::MessageBoxButtons;
using engine::MessageBoxIcon;
using engine::MessageBoxRequest;

// This is the question for CPUs in a running or enabled state. Answering Yes leads to the stop
// request sequence.
const std::string kStopQuestion =
    "The firmware on this CPU cannot be updated\n"
    "unless it is placed in STOP/NOIO mode.\n\n"
    "Do you wish to place this CPU in STOP/NOIO\n"
    "mode and continue the firmware update process?";
// This is the question for a faulted CPU. Answering Yes clears the fault tables instead of setting
// the state.
const std::string kFaultQuestion =
    "The firmware on this CPU cannot be updated\n"
    "unless it is placed in STOP/NOIO mode.\n\n"
    "Do you wish to CLEAR THE FAULT TABLES,\n"
    "place the CPU in STOP/NOIO mode, and\n"
    "continue with the firmware update process?";
// This text goes in an Ok-only box for states that the check cannot change.
const std::string kPowerCycle =
    "The firmware on this CPU cannot be updated\n"
    "while it is in this mode. Please power-cycle\n"
    "the CPU and restart the firmware update\n"
    "process.\n\n"
    "If this does not correct the problem then a\n"
    "hardware problem might exist.";

// Every box opens with this heading, and an unnamed state leaves the space after the colon empty.
std::string Heading(const std::string& stateName) {
  return "CPU STATE MISMATCH\n\nCurrent CPU State: " + stateName + "\n\n";
}

class CpuStateTest : public EngineTest {
 protected:
  // Reads the state through ReturnControlInfo, then runs the check.
  engine::UpdateResult Check(uint8_t state, uint8_t typeMajor = 0, uint8_t typeMinor = 0) {
    // Attached leaves the journal empty, and the reply scripted next is what ReturnControlInfo
    // reads.
    Attached();
    zvp.Reply("ReturnControlInfo", ControlInfo(state, typeMajor, typeMinor));
    EXPECT_EQ(Engine().ReturnControlInfo(), engine::ZvpResult::kSuccess);
    // Clearing here after the control info read leaves Steps() and zvp.requests holding only what
    // CheckCpuState itself did.
    journal.Clear();
    zvp.requests.clear();
    return Engine().CheckCpuState();
  }
};

TEST_F(CpuStateTest, StoppedWithoutIoOrAnyStateFamilyPassesSilently) {
  struct Case {
    uint8_t state, major, minor;
  };
  // State 2 passes for any type. Major 12 with minor 0x5C or 0x18 also passes states 0, 3 and 4,
  // which otherwise ask or lock. None of these cases shows a box or logs a step.
  for (const Case& c : {Case{2, 0, 0}, Case{0, 12, 0x5C}, Case{3, 12, 0x18}, Case{4, 12, 0x5C}}) {
    EXPECT_EQ(Check(c.state, c.major, c.minor), engine::UpdateResult::kOk) << int(c.state);
    EXPECT_TRUE(Steps().empty());
    // The loop shares one fixture and engine, so the link is closed before the next iteration's
    // Attached opens it again.
    ASSERT_EQ(Engine().CloseLink(), engine::ZvpResult::kSuccess);
  }
}

TEST_F(CpuStateTest, OtherFamiliesOfMajor12AreChecked) {
  // With major 12 but minor 0x19, state 0 is not exempt. The single box is answered No.
  window.answers = {MessageBoxAnswer::No};
  EXPECT_EQ(Check(0, 12, 0x19), engine::UpdateResult::kCancelled);
  EXPECT_EQ(window.boxes.size(), 1u);
}

struct StopCase {
  uint8_t state;
  const char* name;
  // PrintTo makes gtest print the state name instead of raw bytes when a parameterised test fails.
  friend void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }
};

class RunningCpuTest : public CpuStateTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(RunningCpuTest, YesStopsTheCpuAfterAskingFirst) {
  const StopCase& c = GetParam();
  // No answer is scripted here, and the test expects kOk and the stop sequence that follows Yes.
  EXPECT_EQ(Check(c.state), engine::UpdateResult::kOk);
  const MessageBoxRequest expected{Heading(c.name) + kStopQuestion, "Error",
                                   MessageBoxButtons::YesNo, MessageBoxIcon::Exclamation};
  ASSERT_EQ(window.boxes.size(), 1u);
  // The text is compared on its own first so that a mismatch prints readable strings, which the
  // struct comparison below does not.
  EXPECT_EQ(window.boxes[0].text, expected.text);
  EXPECT_TRUE(window.boxes[0] == expected);
  // The box comes first. After Yes, the engine logs on, raises privilege to 4, sets state 2 (the
  // state that passes silently) and logs off.
  EXPECT_THAT(Steps(), ElementsAre("cursor 0", "box Error", "cursor 2", "Logon",
                                   "ChangePrivilegeLevel(4)", "SetPlcState(2)", "Logoff",
                                   "cursor 2"));
}

TEST_P(RunningCpuTest, NoCancelsWithoutARequest) {
  window.answers = {MessageBoxAnswer::No};
  EXPECT_EQ(Check(GetParam().state), engine::UpdateResult::kCancelled);
  EXPECT_THAT(Steps(), ElementsAre("cursor 0", "box Error", "cursor 2"));
}

INSTANTIATE_TEST_SUITE_P(States, RunningCpuTest,
                         ::testing::Values(StopCase{.state = 0, .name = "RUN/ENABLED"},
                                           StopCase{.state = 1, .name = "RUN/DISABLED"},
                                           StopCase{.state = 6, .name = "STOP/ENABLED"}),
                         [](const auto& info) {
                           // The test names become State0, State1 and State6.
                           return "State" + std::to_string(info.param.state);
                         });

TEST_F(CpuStateTest, FaultedCpuYesClearsBothFaultTablesWithoutSettingTheState) {
  EXPECT_EQ(Check(3), engine::UpdateResult::kOk);
  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_TRUE(window.boxes[0] == (MessageBoxRequest{Heading("STOP/FAULT") + kFaultQuestion, "Error",
                                                    MessageBoxButtons::YesNo,
                                                    MessageBoxIcon::Exclamation}));
  // For the faulted state, tables 1 and 2 are cleared in that order between the privilege change
  // and Logoff, and no SetPlcState is sent.
  EXPECT_THAT(Steps(), ElementsAre("cursor 0", "box Error", "cursor 2", "Logon",
                                   "ChangePrivilegeLevel(4)", "ClearFaultTable(1)",
                                   "ClearFaultTable(2)", "Logoff", "cursor 2"));
}

TEST_F(CpuStateTest, FaultedCpuNoCancelsWithoutARequest) {
  window.answers = {MessageBoxAnswer::No};
  EXPECT_EQ(Check(3), engine::UpdateResult::kCancelled);
  EXPECT_TRUE(zvp.requests.empty());
}

TEST_F(CpuStateTest, StatesThatCannotBeChangedEndWithSeventeenAfterAnOkBox) {
  struct Case {
    uint8_t state;
    const char* name;
  };
  for (const Case& c :
       {Case{.state = 4, .name = "STOP/HALT"}, Case{.state = 5, .name = "STOP/SUSPENDED"},
        Case{.state = 7, .name = ""}, Case{.state = 15, .name = ""}}) {
    SCOPED_TRACE(int(c.state));
    // The window keeps its boxes across loop iterations, so they are emptied before each check to
    // let the count of one hold.
    window.boxes.clear();
    // States 4 and 5 have names, while 7 and 15 get an empty name. All four show only an Ok box,
    // send no request and return kCpuStateLocked.
    EXPECT_EQ(Check(c.state), engine::UpdateResult::kCpuStateLocked);
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_TRUE(window.boxes[0] == (MessageBoxRequest{Heading(c.name) + kPowerCycle, "Error",
                                                      MessageBoxButtons::Ok,
                                                      MessageBoxIcon::Exclamation}));
    EXPECT_THAT(Steps(), ElementsAre("cursor 0", "box Error", "cursor 2"));
    ASSERT_EQ(Engine().CloseLink(), engine::ZvpResult::kSuccess);
  }
}

TEST_F(CpuStateTest, StateSevenBoxReadsExactly) {
  EXPECT_EQ(Check(7), engine::UpdateResult::kCpuStateLocked);
  ASSERT_EQ(window.boxes.size(), 1u);
  // This spells out the full text for an unnamed state so that the blank after "Current CPU State:
  // " is checked literally.
  EXPECT_EQ(window.boxes[0].text,
            "CPU STATE MISMATCH\n\nCurrent CPU State: \n\n"
            "The firmware on this CPU cannot be updated\nwhile it is in this mode. Please "
            "power-cycle\nthe CPU and restart the firmware update\nprocess.\n\nIf this does not "
            "correct the problem then a\nhardware problem might exist.");
}

struct FailureCase {
  const char* name;
  uint8_t state;
  const char* failing;
  engine::UpdateResult result;
  std::vector<std::string> sent;
  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class CpuStateFailureTest : public CpuStateTest,
                            public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CpuStateFailureTest, StopsAtTheFirstRefusedRequest) {
  const FailureCase& c = GetParam();
  // The named request gets an error reply with status 5/0xFE. Every request before it succeeds
  // with the fixture's defaults.
  zvp.Reply(c.failing, Reply::Error(5, 0xFE));
  EXPECT_EQ(Check(c.state), c.result);
  // Nothing after the refused request is sent, so a failed Logon is not followed by Logoff.
  EXPECT_THAT(RequestNames(), ElementsAreArray(c.sent));
  // Even after a failure, the journal ends with the same final cursor step as a success.
  EXPECT_EQ(Steps().back(), "cursor 2");
}

INSTANTIATE_TEST_SUITE_P(
    Failures, CpuStateFailureTest,
    ::testing::Values(
        FailureCase{.name = "StopLogon",
                    .state = 0,
                    .failing = "Logon",
                    .result = engine::UpdateResult::kLogonFailed,
                    .sent = {"Logon"}},
        FailureCase{.name = "StopPrivilege",
                    .state = 0,
                    .failing = "ChangePrivilegeLevel(4)",
                    .result = engine::UpdateResult::kPrivilegeFailed,
                    .sent = {"Logon", "ChangePrivilegeLevel(4)"}},
        FailureCase{.name = "StopSetState",
                    .state = 1,
                    .failing = "SetPlcState(2)",
                    .result = engine::UpdateResult::kPlcStateFailed,
                    .sent = {"Logon", "ChangePrivilegeLevel(4)", "SetPlcState(2)"}},
        FailureCase{.name = "StopLogoff",
                    .state = 6,
                    .failing = "Logoff",
                    .result = engine::UpdateResult::kLogonFailed,
                    .sent = {"Logon", "ChangePrivilegeLevel(4)", "SetPlcState(2)", "Logoff"}},
        FailureCase{.name = "FaultLogon",
                    .state = 3,
                    .failing = "Logon",
                    .result = engine::UpdateResult::kLogonFailed,
                    .sent = {"Logon"}},
        FailureCase{.name = "FaultPrivilege",
                    .state = 3,
                    .failing = "ChangePrivilegeLevel(4)",
                    .result = engine::UpdateResult::kPrivilegeFailed,
                    .sent = {"Logon", "ChangePrivilegeLevel(4)"}},
        FailureCase{.name = "FaultTable1",
                    .state = 3,
                    .failing = "ClearFaultTable(1)",
                    .result = engine::UpdateResult::kFaultTableFailed,
                    .sent = {"Logon", "ChangePrivilegeLevel(4)", "ClearFaultTable(1)"}},
        FailureCase{.name = "FaultTable2",
                    .state = 3,
                    .failing = "ClearFaultTable(2)",
                    .result = engine::UpdateResult::kFaultTableFailed,
                    .sent = {"Logon", "ChangePrivilegeLevel(4)", "ClearFaultTable(1)",
                             "ClearFaultTable(2)"}},
        FailureCase{.name = "FaultLogoff",
                    .state = 3,
                    .failing = "Logoff",
                    .result = engine::UpdateResult::kLogonFailed,
                    .sent = {"Logon", "ChangePrivilegeLevel(4)", "ClearFaultTable(1)",
                             "ClearFaultTable(2)", "Logoff"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The engine's first request in the check is Logon.
TEST_F(CpuStateTest, LogonCarriesTheEmptyProgramNameOfTheNewConnection) {
  EXPECT_EQ(Check(0), engine::UpdateResult::kOk);
  ASSERT_EQ(zvp.requests.front().name, "Logon");
  // Hex writes each byte as two digits and a space, so byte 20 starts at character 60. Eight bytes
  // span 23 characters without the trailing space. Those eight bytes of the Logon mailbox are all
  // zero.
  EXPECT_EQ(Hex(zvp.requests.front().mailbox).substr(20 * 3, 8 * 3 - 1),
            "00 00 00 00 00 00 00 00");
}

}  // namespace
}  // namespace engine_test
