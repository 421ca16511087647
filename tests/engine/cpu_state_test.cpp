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

const std::string kStopQuestion =
    "The firmware on this CPU cannot be updated\n"
    "unless it is placed in STOP/NOIO mode.\n\n"
    "Do you wish to place this CPU in STOP/NOIO\n"
    "mode and continue the firmware update process?";
const std::string kFaultQuestion =
    "The firmware on this CPU cannot be updated\n"
    "unless it is placed in STOP/NOIO mode.\n\n"
    "Do you wish to CLEAR THE FAULT TABLES,\n"
    "place the CPU in STOP/NOIO mode, and\n"
    "continue with the firmware update process?";
const std::string kPowerCycle =
    "The firmware on this CPU cannot be updated\n"
    "while it is in this mode. Please power-cycle\n"
    "the CPU and restart the firmware update\n"
    "process.\n\n"
    "If this does not correct the problem then a\n"
    "hardware problem might exist.";

std::string Heading(const std::string& stateName) {
  return "CPU STATE MISMATCH\n\nCurrent CPU State: " + stateName + "\n\n";
}

class CpuStateTest : public EngineTest {
 protected:
  // Reads the state through ReturnControlInfo, then runs the check.
  int32_t Check(uint8_t state, uint8_t typeMajor = 0, uint8_t typeMinor = 0) {
    Attached();
    zvp.Reply("ReturnControlInfo", ControlInfo(state, typeMajor, typeMinor));
    EXPECT_EQ(Engine().ReturnControlInfo(), 0);
    journal.Clear();
    zvp.requests.clear();
    return Engine().CheckCpuState();
  }
};

TEST_F(CpuStateTest, StoppedWithoutIoOrAnyStateFamilyPassesSilently) {
  struct Case {
    uint8_t state, major, minor;
  };
  for (const Case& c : {Case{2, 0, 0}, Case{0, 12, 0x5C}, Case{3, 12, 0x18}, Case{4, 12, 0x5C}}) {
    EXPECT_EQ(Check(c.state, c.major, c.minor), 0) << int(c.state);
    EXPECT_TRUE(Steps().empty());
    Engine().CloseLink();
  }
}

TEST_F(CpuStateTest, OtherFamiliesOfMajor12AreChecked) {
  window.answers = {MessageBoxAnswer::No};
  EXPECT_EQ(Check(0, 12, 0x19), 3);
  EXPECT_EQ(window.boxes.size(), 1u);
}

struct StopCase {
  uint8_t state;
  const char* name;
  friend void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }
};

class RunningCpuTest : public CpuStateTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(RunningCpuTest, YesStopsTheCpuAfterAskingFirst) {
  const StopCase& c = GetParam();
  EXPECT_EQ(Check(c.state), 0);
  const MessageBoxRequest expected{Heading(c.name) + kStopQuestion, "Error",
                                   MessageBoxButtons::YesNo, MessageBoxIcon::Exclamation};
  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_EQ(window.boxes[0].text, expected.text);
  EXPECT_TRUE(window.boxes[0] == expected);
  EXPECT_THAT(Steps(), ElementsAre("cursor 0", "box Error", "cursor 2", "Logon",
                                   "ChangePrivilegeLevel(4)", "SetPlcState(2)", "Logoff",
                                   "cursor 2"));
}

TEST_P(RunningCpuTest, NoCancelsWithoutARequest) {
  window.answers = {MessageBoxAnswer::No};
  EXPECT_EQ(Check(GetParam().state), 3);
  EXPECT_THAT(Steps(), ElementsAre("cursor 0", "box Error", "cursor 2"));
}

INSTANTIATE_TEST_SUITE_P(States, RunningCpuTest,
                         ::testing::Values(StopCase{0, "RUN/ENABLED"}, StopCase{1, "RUN/DISABLED"},
                                           StopCase{6, "STOP/ENABLED"}),
                         [](const auto& info) { return "State" + std::to_string(info.param.state); });

TEST_F(CpuStateTest, FaultedCpuYesClearsBothFaultTablesWithoutSettingTheState) {
  EXPECT_EQ(Check(3), 0);
  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_TRUE(window.boxes[0] == (MessageBoxRequest{Heading("STOP/FAULT") + kFaultQuestion, "Error",
                                                    MessageBoxButtons::YesNo,
                                                    MessageBoxIcon::Exclamation}));
  EXPECT_THAT(Steps(), ElementsAre("cursor 0", "box Error", "cursor 2", "Logon",
                                   "ChangePrivilegeLevel(4)", "ClearFaultTable(1)",
                                   "ClearFaultTable(2)", "Logoff", "cursor 2"));
}

TEST_F(CpuStateTest, FaultedCpuNoCancelsWithoutARequest) {
  window.answers = {MessageBoxAnswer::No};
  EXPECT_EQ(Check(3), 3);
  EXPECT_TRUE(zvp.requests.empty());
}

TEST_F(CpuStateTest, StatesThatCannotBeChangedEndWithSeventeenAfterAnOkBox) {
  struct Case {
    uint8_t state;
    const char* name;
  };
  for (const Case& c : {Case{4, "STOP/HALT"}, Case{5, "STOP/SUSPENDED"}, Case{7, ""},
                        Case{15, ""}}) {
    SCOPED_TRACE(int(c.state));
    window.boxes.clear();
    EXPECT_EQ(Check(c.state), 17);
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_TRUE(window.boxes[0] == (MessageBoxRequest{Heading(c.name) + kPowerCycle, "Error",
                                                      MessageBoxButtons::Ok,
                                                      MessageBoxIcon::Exclamation}));
    EXPECT_THAT(Steps(), ElementsAre("cursor 0", "box Error", "cursor 2"));
    Engine().CloseLink();
  }
}

TEST_F(CpuStateTest, StateSevenBoxReadsExactly) {
  EXPECT_EQ(Check(7), 17);
  ASSERT_EQ(window.boxes.size(), 1u);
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
  int32_t result;
  std::vector<std::string> sent;
  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class CpuStateFailureTest : public CpuStateTest,
                            public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CpuStateFailureTest, StopsAtTheFirstRefusedRequest) {
  const FailureCase& c = GetParam();
  zvp.Reply(c.failing, Reply::Error(5, 0xFE));
  EXPECT_EQ(Check(c.state), c.result);
  EXPECT_THAT(RequestNames(), ElementsAreArray(c.sent));
  EXPECT_EQ(Steps().back(), "cursor 2");
}

INSTANTIATE_TEST_SUITE_P(
    Failures, CpuStateFailureTest,
    ::testing::Values(
        FailureCase{"StopLogon", 0, "Logon", 13, {"Logon"}},
        FailureCase{"StopPrivilege", 0, "ChangePrivilegeLevel(4)", 14,
                    {"Logon", "ChangePrivilegeLevel(4)"}},
        FailureCase{"StopSetState", 1, "SetPlcState(2)", 15,
                    {"Logon", "ChangePrivilegeLevel(4)", "SetPlcState(2)"}},
        FailureCase{"StopLogoff", 6, "Logoff", 13,
                    {"Logon", "ChangePrivilegeLevel(4)", "SetPlcState(2)", "Logoff"}},
        FailureCase{"FaultLogon", 3, "Logon", 13, {"Logon"}},
        FailureCase{"FaultPrivilege", 3, "ChangePrivilegeLevel(4)", 14,
                    {"Logon", "ChangePrivilegeLevel(4)"}},
        FailureCase{"FaultTable1", 3, "ClearFaultTable(1)", 16,
                    {"Logon", "ChangePrivilegeLevel(4)", "ClearFaultTable(1)"}},
        FailureCase{"FaultTable2", 3, "ClearFaultTable(2)", 16,
                    {"Logon", "ChangePrivilegeLevel(4)", "ClearFaultTable(1)",
                     "ClearFaultTable(2)"}},
        FailureCase{"FaultLogoff", 3, "Logoff", 13,
                    {"Logon", "ChangePrivilegeLevel(4)", "ClearFaultTable(1)",
                     "ClearFaultTable(2)", "Logoff"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CpuStateTest, LogonCarriesTheEmptyProgramNameOfTheNewConnection) {
  EXPECT_EQ(Check(0), 0);
  ASSERT_EQ(zvp.requests.front().name, "Logon");
  EXPECT_EQ(Hex(zvp.requests.front().mailbox).substr(20 * 3, 8 * 3 - 1),
            "00 00 00 00 00 00 00 00");
}

}  // namespace
}  // namespace engine_test
